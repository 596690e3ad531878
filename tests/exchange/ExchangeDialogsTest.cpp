#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "exchange/ColumnNames.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "platform/Threed.h"
#include "support/CellarWithBottles.h"
#include "support/CountingLockWaitClock.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/ServiceExports.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

const QByteArray kOwnHeadedFile =
    "Name,Grape,Cost,Bought\r\n"
    "Caymus,Zinfandel,12.5,3/14/2019\r\n"
    "Beaulieu,Merlot,cheap,1/2/2020\r\n"
    "Acacia,Pinot Noir,20,12/1/2020\r\n";

template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QString cellText(QTableWidget* table, int row, int column) {
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Picks a field as the user does: the arrow keys through the column's list.
void chooseField(exchange::ImportDialog& dialog, int column, const QString& field) {
    auto* box = child<QComboBox>(&dialog, QStringLiteral("mapping%1").arg(column).toLatin1());
    const int target = box->findText(field);
    ASSERT_GE(target, 0) << field.toStdString();
    box->setFocus();
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
}

// One notch of the mouse wheel down over the middle of a widget, as the window system
// brings it: Qt passes only such a wheel event on to the parent when the widget leaves it.
void wheelDown(QWidget* widget) {
    const QPointF middle = QRectF(widget->rect()).center();
    QWheelEvent notch(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&notch);
    qApp->notify(widget, &notch);
}

// A click on the round button of a choice, where a user clicks.
void clickChoice(QRadioButton* choice) {
    QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
}

// The export and import dialogs on their own, on a cellar made in a temporary folder, as
// the File menu opens them over the cellar's database and the main window's view.
class ExchangeDialogsTest : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }
    void makeCellar(const std::vector<Bottle>& bottles) {
        makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    }
    void openCellar() {
        ASSERT_SUCCEEDED(cellar_.open(folder.filePath(data::kDatabaseFile),
                                      db::Database::OpenMode::ExistingReadWrite));
    }
    QString writeFile(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("bottles.csv", bytes));
        return folder.filePath("bottles.csv");
    }
    db::Database& cellar() { return cellar_; }
    // The value of one SQL query on the cellar.
    QVariant stored(const QString& sql) {
        auto statement = cellar_.prepare(sql);
        EXPECT_TRUE(statement.ok()) << sql.toStdString();
        if (!statement.ok()) return {};
        const auto row = statement.value().step();
        return row.ok() && *row ? statement.value().value(0) : QVariant();
    }
    qint64 bottleCount() {
        return stored(QStringLiteral("SELECT count(*) FROM cabernet")).toLongLong();
    }

    // Records the text of each message over which a progress bar of `dialog` stands, once
    // the bar's delay has passed while the user reads it: every timer of the bar that still
    // runs fires then.
    void recordBarsOverMessages(QWidget* dialog, QStringList& texts) {
        prompter.onShown = [dialog, &texts](const QString& text) {
            for (auto* bar : dialog->findChildren<QProgressDialog*>()) {
                for (QTimer* timer : bar->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
                    if (!timer->isActive()) continue;
                    QTimerEvent delayOver(timer->timerId());
                    QCoreApplication::sendEvent(timer, &delayOver);
                }
                if (bar->isVisible()) texts << text;
            }
        };
    }

    // Runs `step` on the modal dialog once it is shown.
    template <typename T>
    static void runDialog(T& dialog, const std::function<void(T&)>& step) {
        bool ran = false;
        QTimer::singleShot(0, &dialog, [&] {
            ran = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            step(dialog);
            if (dialog.isVisible()) dialog.reject();
        });
        dialog.exec();
        EXPECT_TRUE(ran);
    }
    void withImport(const std::function<void(exchange::ImportDialog&)>& step) {
        exchange::ImportDialog dialog(cellar_, prompter, nullptr);
        runDialog(dialog, step);
    }
    // The export of the default view, by winery.
    void withExport(const std::function<void(exchange::ExportDialog&)>& step) {
        exchange::ExportDialog dialog(cellar_, data::kDefaultView, prompter, nullptr);
        runDialog(dialog, step);
    }

    // Export with the file name typed and the dialog's first choices.
    void exportViewTo(const QString& path) {
        withExport([&](exchange::ExportDialog& dialog) {
            child<QLineEdit>(&dialog, "fileEdit")->setText(path);
            QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
        });
    }

    TempFolder folder;
    ScriptedPrompter prompter;

private:
    db::Database cellar_;
};

TEST_F(ExchangeDialogsTest, MappingChangedByTheUserListsTheProblemsAndAddsTheGoodRows) {
    makeCellar({});
    openCellar();
    const QString path = writeFile(kOwnHeadedFile);
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        auto* preview = child<QTableWidget>(&dialog, "previewTable");
        EXPECT_EQ(preview->rowCount(), 3);
        EXPECT_EQ(cellText(preview, 1, 0), "Beaulieu");
        EXPECT_EQ(child<QLabel>(&dialog, "formatLabel")->text(),
                  "Separated by comma; UTF-8; no quoted fields; some columns this program does "
                  "not know.");
        // Only Cost is found from this header: the user maps the rest.
        EXPECT_FALSE(child<QPushButton>(&dialog, "addButton")->isEnabled() &&
                     child<QComboBox>(&dialog, "mapping0")->currentIndex() != 0);
        chooseField(dialog, 0, "Winery");
        chooseField(dialog, 1, "Type of Wine");
        chooseField(dialog, 3, "Purchase Date");
        EXPECT_EQ(child<QComboBox>(&dialog, "dateOrderBox")->currentText(), "month/day/year");
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "2 bottles can be added; 1 row has problems");
        auto* problems = child<QTableWidget>(&dialog, "problemsTable");
        ASSERT_EQ(problems->rowCount(), 1);
        EXPECT_EQ(QStringList({cellText(problems, 0, 0), cellText(problems, 0, 1),
                               cellText(problems, 0, 2), cellText(problems, 0, 3)}),
                  QStringList({"3", "Cost", "cheap", "is not a number"}));
        // Two columns in one field cannot be added.
        chooseField(dialog, 1, "Winery");
        EXPECT_FALSE(child<QPushButton>(&dialog, "addButton")->isEnabled());
        EXPECT_TRUE(child<QLabel>(&dialog, "summaryLabel")->text().startsWith("The columns"));
        chooseField(dialog, 1, "Winery");  // already there: nothing moves
        auto* grape = child<QComboBox>(&dialog, "mapping1");
        while (grape->currentIndex() > 1) QTest::keyClick(grape, Qt::Key_Up);
        auto* add = child<QPushButton>(&dialog, "addButton");
        ASSERT_TRUE(add->isEnabled());
        EXPECT_EQ(add->text(), "Add the &Good Rows Only");
        QTest::mouseClick(add, Qt::LeftButton);
    });
    EXPECT_EQ(prompter.lastText(), "2 bottles were added to the cellar.");
    EXPECT_EQ(bottleCount(), 2);
    EXPECT_EQ(stored("SELECT PDate FROM cabernet WHERE Winery = 'Caymus'").toString(),
              "2019-03-14");
    EXPECT_EQ(stored("SELECT Type FROM cabernet WHERE Winery = 'Acacia'").toString(), "Pinot Noir");
}

// A file whose headers the program does not know: the dialog says which columns it
// recognised, and Enter adds nothing until the user has mapped what names the bottles.
TEST_F(ExchangeDialogsTest, UnknownHeadersAreSaidAndEnterWaitsForTheMapping) {
    makeCellar({});
    openCellar();
    const QString path = writeFile(
        "Wine;Grape;Year;Price;Qty;Notes\r\n"
        "Caymus;Zinfandel;2019;12;2;good\r\n"
        "Acacia;Merlot;2018;20;1;\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        EXPECT_EQ(child<QLabel>(&dialog, "formatLabel")->text(),
                  "Separated by semicolon; UTF-8; no quoted fields; some columns this program "
                  "does not know.");
        EXPECT_EQ(child<QLabel>(&dialog, "columnsLabel")->text(),
                  "Recognised 1 of 6 columns (Year); 5 will not be imported.");
        auto* add = child<QPushButton>(&dialog, "addButton");
        EXPECT_TRUE(add->isEnabled());
        EXPECT_FALSE(add->isDefault());
        // The boxes name the fields by their captions, not their columns.
        auto* quantity = child<QComboBox>(&dialog, "mapping4");
        EXPECT_GE(quantity->findText("Bottles On Hand"), 0);
        EXPECT_GE(quantity->findText("First Tasted At"), 0);
        EXPECT_EQ(quantity->findText("Stock"), -1);
        auto* wine = child<QComboBox>(&dialog, "mapping0");
        wine->setFocus();
        QTest::keyClick(wine, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(bottleCount(), 0);

        chooseField(dialog, 0, "Winery");
        chooseField(dialog, 4, "Bottles On Hand");
        EXPECT_EQ(child<QLabel>(&dialog, "columnsLabel")->text(),
                  "Importing 3 of 6 columns (Wine, Year, Qty); 3 will not be imported.");
        EXPECT_TRUE(add->isDefault());
        QTest::keyClick(quantity, Qt::Key_Return);
    });
    EXPECT_EQ(prompter.lastText(), "2 bottles were added to the cellar.");
    EXPECT_EQ(stored("SELECT sum(Stock) FROM cabernet").toInt(), 3);
}

// The path can be typed: Enter or leaving the box reads the file, and a path that cannot be
// read leaves no other file in the dialog.
TEST_F(ExchangeDialogsTest, ATypedPathIsReadOnEnterAndOnLeavingTheBox) {
    makeCellar({});
    openCellar();
    ASSERT_TRUE(folder.write("one.csv", "Winery,Cost\r\nA,1\r\n"));
    ASSERT_TRUE(folder.write("two.csv", "Winery,Cost\r\nB,1\r\nC,2\r\n"));
    withImport([&](exchange::ImportDialog& dialog) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* path = child<QLineEdit>(&dialog, "fileEdit");
        auto* summary = child<QLabel>(&dialog, "summaryLabel");
        EXPECT_FALSE(path->isReadOnly());
        path->setFocus();
        QTest::keyClicks(path, folder.filePath("one.csv"));
        QTest::keyClick(path, Qt::Key_Return);
        EXPECT_EQ(summary->text(), "1 bottle can be added; 0 rows have problems");
        EXPECT_TRUE(dialog.isVisible());  // Enter in the box read the file, and added nothing
        EXPECT_EQ(bottleCount(), 0);

        path->selectAll();
        QTest::keyClicks(path, folder.filePath("two.csv"));
        child<QComboBox>(&dialog, "dateOrderBox")->setFocus();
        EXPECT_EQ(summary->text(), "2 bottles can be added; 0 rows have problems");

        // The file mended meanwhile: Enter reads it again.
        ASSERT_TRUE(folder.write("two.csv", "Winery,Cost\r\nB,1\r\nC,2\r\nD,3\r\n"));
        path->setFocus();
        QTest::keyClick(path, Qt::Key_Return);
        EXPECT_EQ(summary->text(), "3 bottles can be added; 0 rows have problems");

        path->setFocus();
        path->selectAll();
        QTest::keyClicks(path, folder.filePath("three.csv"));
        QTest::keyClick(path, Qt::Key_Return);
        EXPECT_EQ(prompter.lastText(),
                  QStringLiteral("The file %1 does not exist.").arg(folder.filePath("three.csv")));
        EXPECT_FALSE(child<QPushButton>(&dialog, "addButton")->isEnabled());
        EXPECT_EQ(child<QTableWidget>(&dialog, "previewTable")->rowCount(), 0);
        EXPECT_TRUE(summary->text().isEmpty());
    });
    EXPECT_EQ(bottleCount(), 0);
}

TEST_F(ExchangeDialogsTest, AddNothingAndACancelledImportLeaveTheCellarAsItWas) {
    makeCellar({{{"Winery", "Kept"}}});
    openCellar();
    const QString path = writeFile("Winery,Cost\r\nA,1\r\nB,2\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "2 bottles can be added; 0 rows have problems");
        QTest::mouseClick(child<QPushButton>(&dialog, "nothingButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(bottleCount(), 1);

    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        dialog.setProgressDelay(0);
        // Cancel on the progress bar as soon as it is there.
        QTimer::singleShot(0, &dialog, [&dialog] {
            auto* progress = dialog.findChild<QProgressDialog*>("workProgress");
            ASSERT_NE(progress, nullptr);
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
        EXPECT_EQ(prompter.lastText(), "The import was cancelled; nothing was added.");
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_EQ(bottleCount(), 1);
}

// Another program in the middle of reading the cellar: the dialog's import waits the one
// lock wait in all, says why nothing was added and stays open, the cellar as it was.
TEST_F(ExchangeDialogsTest, ImportBesideAReadingProgramIsRefusedInWords) {
    makeCellar({{{"Winery", "Kept"}}, {{"Winery", "Also kept"}}});
    openCellar();
    const QString path = writeFile("Winery,Cost\r\nA,1\r\nB,2\r\n");
    db::Database otherProgram;
    ASSERT_SUCCEEDED(otherProgram.open(folder.filePath(data::kDatabaseFile),
                                       db::Database::OpenMode::ExistingReadOnly));
    db::Result<db::Statement> reading = otherProgram.prepare("SELECT * FROM cabernet");
    ASSERT_TRUE(reading.ok());
    ASSERT_TRUE(reading.value().step().value());
    CountingLockWaitClock lockClock;
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
        EXPECT_EQ(prompter.lastText(), "Nothing was added: " + db::failureInWords(SQLITE_BUSY));
        EXPECT_TRUE(dialog.isVisible());
    });
    EXPECT_GT(lockClock.slept, 0);
    EXPECT_LE(lockClock.slept, db::kLockWaitMilliseconds);
    reading.value().reset();
    EXPECT_EQ(bottleCount(), 2);
}

// The wheel over the column list scrolls it; a field box under the pointer keeps its
// choice, unless the user has put the focus in that box.
TEST_F(ExchangeDialogsTest, WheelOverTheMappingScrollsTheListAndChangesOnlyTheFocusedBox) {
    makeCellar({});
    openCellar();
    QByteArray header = "Winery";
    QByteArray row = "Acacia";
    for (int column = 1; column < 40; ++column) {
        header += ",Extra" + QByteArray::number(column);
        row += ",x";
    }
    const QString path = writeFile(header + "\r\n" + row + "\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        auto* list = child<QTableWidget>(&dialog, "mappingTable");
        auto* box = child<QComboBox>(&dialog, "mapping1");
        EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << "the wheel alone gives no focus";
        list->setFocus();
        const int top = list->verticalScrollBar()->value();
        wheelDown(box);
        EXPECT_EQ(box->currentText(), "(not imported)");
        EXPECT_GT(list->verticalScrollBar()->value(), top);

        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        wheelDown(box);
        EXPECT_NE(box->currentText(), "(not imported)");
    });
}

// The progress bar of finished work is gone before the message that tells how the work
// went, shown at once or not yet, and never comes back over that message.
TEST_F(ExchangeDialogsTest, FinishedWorkLeavesNoProgressBarOverItsMessage) {
    makeCellar({{{"Winery", "Kept"}}});
    openCellar();
    const QString path = writeFile("Winery,Stock\r\nA,1\r\nB,2\r\n");
    const QString exported = folder.filePath("out.csv");
    for (const int delay : {0, 1000}) {
        SCOPED_TRACE(delay);
        QStringList barsOverMessages;
        withImport([&](exchange::ImportDialog& dialog) {
            ASSERT_TRUE(dialog.openFile(path));
            dialog.setProgressDelay(delay);
            // The same file each time: its bottles are added again by choice.
            child<QCheckBox>(&dialog, "addAgainBox")->setChecked(true);
            recordBarsOverMessages(&dialog, barsOverMessages);
            QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
            prompter.onShown = nullptr;
        });
        withExport([&](exchange::ExportDialog& dialog) {
            child<QLineEdit>(&dialog, "fileEdit")->setText(exported);
            dialog.setProgressDelay(delay);
            recordBarsOverMessages(&dialog, barsOverMessages);
            if (QFile::exists(exported)) prompter.answer(platform::Answer::Yes);
            QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
            prompter.onShown = nullptr;
        });
        EXPECT_TRUE(barsOverMessages.isEmpty()) << barsOverMessages.join(" | ").toStdString();
        EXPECT_TRUE(prompter.lastText().endsWith("bottles were exported to " + exported + "."));
    }
    EXPECT_EQ(bottleCount(), 5);
}

TEST_F(ExchangeDialogsTest, UnusableFilesAreToldAndTheDialogStays) {
    makeCellar({});
    openCellar();
    const QString path = writeFile("Winery,Cost\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        EXPECT_FALSE(dialog.openFile(path));
        EXPECT_EQ(prompter.lastText(), "The file bottles.csv has only a header and no bottles.");
        EXPECT_FALSE(child<QPushButton>(&dialog, "addButton")->isEnabled());
        // A box for each of a million columns would hold the dialog up for good.
        const QByteArray years = QByteArray("Year,").repeated(1000000);
        ASSERT_TRUE(folder.write("wide.csv", years + "\r\n" + years + "\r\n"));
        EXPECT_FALSE(dialog.openFile(folder.filePath("wide.csv")));
        EXPECT_TRUE(prompter.lastText().startsWith("The file wide.csv has 1000001 columns: "))
            << prompter.lastText().toStdString();
        EXPECT_EQ(child<QTableWidget>(&dialog, "mappingTable")->rowCount(), 0);
    });
    EXPECT_EQ(bottleCount(), 0);
}

// One bottle is "1 bottle" in every text of both dialogs.
TEST_F(ExchangeDialogsTest, OneBottleIsCountedInTheSingular) {
    makeCellar({{{"Winery", "Kept"}}});
    openCellar();
    const QString path = folder.filePath("one.csv");
    exportViewTo(path);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("1 bottle was exported to %1.").arg(path));
    const QString source = writeFile("Winery,Cost\r\nA,1\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(source));
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "1 bottle can be added; 0 rows have problems");
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
    });
    EXPECT_EQ(prompter.lastText(), "1 bottle was added to the cellar.");
    EXPECT_EQ(bottleCount(), 2);
}

// Picks an entry of a box with the arrow keys, as the user does.
void chooseWithKeys(QComboBox* box, const QString& text) {
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    box->setFocus();
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
}

TEST_F(ExchangeDialogsTest, TheEncodingAndTheDecimalSeparatorAreShownAndChangeable) {
    makeCellar({});
    openCellar();
    const QString path = writeFile(
        "Winery;Type;Cost\r\nCh\xC3\xA2teau Margaux;Red;185,00\r\nCh\xE2teau Latour;Red;"
        "1.234,50\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        auto* encoding = child<QComboBox>(&dialog, "encodingBox");
        auto* decimal = child<QComboBox>(&dialog, "decimalBox");
        auto* preview = child<QTableWidget>(&dialog, "previewTable");
        auto* summary = child<QLabel>(&dialog, "summaryLabel");
        auto* problems = child<QTableWidget>(&dialog, "problemsTable");
        EXPECT_EQ(encoding->currentText(), "UTF-8");
        EXPECT_EQ(encoding->count(), 2);
        EXPECT_EQ(child<QLabel>(&dialog, "encodingLabel")->text(),
                  "Some rows are not UTF-8 text: they are listed as problems. If they read right "
                  "in another encoding, choose it.");
        EXPECT_EQ(decimal->currentText(), "comma (1.234,50)");
        EXPECT_EQ(child<QLabel>(&dialog, "decimalLabel")->text(),
                  "Found from the numbers of the file.");
        EXPECT_EQ(summary->text(), "1 bottle can be added; 1 row has problems");
        ASSERT_EQ(problems->rowCount(), 1);
        EXPECT_EQ(QStringList({cellText(problems, 0, 0), cellText(problems, 0, 1),
                               cellText(problems, 0, 3)}),
                  QStringList({"3", "Winery", "does not read cleanly as UTF-8"}));

        // Read as Windows-1252 the spoilt row reads right, and the preview shows what the
        // other one then becomes.
        chooseWithKeys(encoding, "Windows-1252");
        EXPECT_EQ(encoding->currentText(), "Windows-1252");
        EXPECT_EQ(child<QLabel>(&dialog, "encodingLabel")->text(), "As chosen.");
        EXPECT_EQ(cellText(preview, 0, 0), QString::fromUtf8("Ch\xC3\x83\xC2\xA2teau Margaux"));
        EXPECT_EQ(cellText(preview, 1, 0), QString::fromUtf8("Ch\xC3\xA2teau Latour"));
        EXPECT_EQ(summary->text(), "2 bottles can be added; 0 rows have problems");
        chooseWithKeys(encoding, "UTF-8");
        EXPECT_EQ(cellText(preview, 0, 0), QString::fromUtf8("Ch\xC3\xA2teau Margaux"));

        chooseWithKeys(decimal, "point (1234.50)");
        EXPECT_EQ(child<QLabel>(&dialog, "decimalLabel")->text(), "As chosen.");
        EXPECT_EQ(summary->text(), "0 bottles can be added; 2 rows have problems");
        chooseWithKeys(decimal, "comma (1.234,50)");
        auto* add = child<QPushButton>(&dialog, "addButton");
        ASSERT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
    });
    EXPECT_EQ(prompter.lastText(), "1 bottle was added to the cellar.");
    EXPECT_EQ(stored("SELECT Cost FROM cabernet").toDouble(), 185);
}

// Columns of unknown names mapped by the user to a number field: their numbers tell the
// decimal separator then, unless the user has chosen it.
TEST_F(ExchangeDialogsTest, TheDecimalSeparatorFollowsTheNumberColumnsMapped) {
    makeCellar({});
    openCellar();
    const QString path = writeFile("Wine;Price;Qty\r\nCaymus;185,00;2\r\nAcacia;1.234,50;1\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        auto* decimal = child<QComboBox>(&dialog, "decimalBox");
        auto* note = child<QLabel>(&dialog, "decimalLabel");
        EXPECT_EQ(decimal->currentText(), "point (1234.50)");
        EXPECT_EQ(note->text(), "The numbers of the file read either way.");
        chooseField(dialog, 0, "Winery");
        chooseField(dialog, 1, "Cost Per Bottle");
        EXPECT_EQ(decimal->currentText(), "comma (1.234,50)");
        EXPECT_EQ(note->text(), "Found from the numbers of the file.");
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "2 bottles can be added; 0 rows have problems");
        chooseWithKeys(decimal, "point (1234.50)");
        chooseField(dialog, 2, "Bottles On Hand");
        EXPECT_EQ(decimal->currentText(), "point (1234.50)");
        EXPECT_EQ(note->text(), "As chosen.");
    });
}

// A spreadsheet's "Unicode text": UTF-16 with its mark, tab-separated.
TEST_F(ExchangeDialogsTest, UnicodeTextIsShownAsRead) {
    makeCellar({});
    openCellar();
    QByteArray unicode("\xFF\xFE");
    for (QChar c : QString::fromUtf8("Winery\tType\r\nCh\xC3\xA2teau\tS\xC3\xA9millon\r\n")) {
        unicode += char(c.unicode() & 0xFF);
        unicode += char(c.unicode() >> 8);
    }
    const QString unicodePath = writeFile(unicode);
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(unicodePath));
        EXPECT_EQ(child<QComboBox>(&dialog, "encodingBox")->currentText(), "UTF-16 LE");
        EXPECT_EQ(child<QLabel>(&dialog, "encodingLabel")->text(),
                  "Found from the file's byte-order mark.");
        EXPECT_EQ(cellText(child<QTableWidget>(&dialog, "previewTable"), 0, 1),
                  QString::fromUtf8("S\xC3\xA9millon"));
        EXPECT_EQ(child<QLabel>(&dialog, "decimalLabel")->text(),
                  "The numbers of the file read either way.");
    });
}

TEST_F(ExchangeDialogsTest, ExportWritesTheViewOrTheWholeCellarInTheChosenColumns) {
    makeCellar({{{"Winery", "Caymus"}, {"Year", "2001"}},
                {{"Winery", "Acacia"}, {"Cost", 9.5}, {"value", 9.5}}});
    openCellar();
    const QString path = folder.filePath("out.csv");
    exportViewTo(path);
    EXPECT_EQ(prompter.lastText(), QStringLiteral("2 bottles were exported to %1.").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,value,TasteLocation,"
              "Comments,Rating,Mature,Cellar,DrinkBy,Size,Country,Region\r\n"
              ",Acacia,,,,9.5,,,9.5,,,,,,,,,\r\n,Caymus,2001,,,,,,,,,,,,,,,\r\n");
    file.close();

    // A file that is there is replaced only on Yes.
    prompter.expect(QStringLiteral("%1 already exists. Do you want to replace it?").arg(path),
                    platform::Answer::Yes);
    withExport([&](exchange::ExportDialog& dialog) {
        child<QLineEdit>(&dialog, "fileEdit")->setText(path);
        clickChoice(child<QRadioButton>(&dialog, "wholeButton"));
        clickChoice(child<QRadioButton>(&dialog, "serviceButton"));
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
              "Producer,Varietal,Vintage,Appellation,StoreName,Price,Quantity,PurchaseDate,"
              "Valuation,Location,Bin,MY,BeginConsume,BottleNote,EndConsume,Size,Country,"
              "Region\r\nCaymus,,2001,,,,,,,,,,,,,,,\r\nAcacia,,1001,,,9.5,,,9.5,,,,,,,,,\r\n");
}

// With the box ticked the front labels go out as files; the import takes them back through
// the reader it is given, and without one lists each as a problem of its row.
TEST_F(ExchangeDialogsTest, PicturesGoOutWithTheBoxTickedAndComeBackThroughTheReader) {
    makeCellar({{{"Winery", "Kept"}}});
    openCellar();
    const QByteArray label("\x89PNG label", 10);
    ASSERT_TRUE(
        data::insertPicture(cellar(), 1, {data::PictureKind::Front, label, "png", 1, 1, {}}).ok());
    const QString path = folder.filePath("out.csv");
    withExport([&](exchange::ExportDialog& dialog) {
        child<QLineEdit>(&dialog, "fileEdit")->setText(path);
        auto* pictures = child<QCheckBox>(&dialog, "picturesBox");
        EXPECT_FALSE(pictures->isChecked());
        QTest::keyClick(pictures, Qt::Key_Space);
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    QFile written(folder.filePath("out-pictures/1-Kept.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), label);

    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        EXPECT_EQ(child<QComboBox>(&dialog, "mapping14")->currentText(), "Drink By");
        EXPECT_EQ(child<QComboBox>(&dialog, "mapping18")->currentText(), "Picture");
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "0 bottles can be added; 1 row has problems");
        auto* problems = child<QTableWidget>(&dialog, "problemsTable");
        ASSERT_EQ(problems->rowCount(), 1);
        EXPECT_EQ(cellText(problems, 0, 3), "is a picture, which this import does not read");
    });
    const auto readLabel = [](const QByteArray& bytes) -> db::Result<data::NewPicture> {
        return data::NewPicture{data::PictureKind::Other, bytes, "png", 1, 1, {}};
    };
    exchange::ImportDialog dialog(cellar(), prompter, nullptr, readLabel);
    runDialog<exchange::ImportDialog>(dialog, [&](exchange::ImportDialog& shown) {
        ASSERT_TRUE(shown.openFile(path));
        QTest::keyClick(child<QCheckBox>(&shown, "addAgainBox"), Qt::Key_Space);
        QTest::mouseClick(child<QPushButton>(&shown, "addButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(prompter.lastText().startsWith("1 bottle was added to the cellar."))
        << prompter.lastText().toStdString();
    EXPECT_EQ(
        stored("SELECT Kind || ':' || hex(Image) FROM pictures WHERE BottleID = 2").toString(),
        "front:" + label.toHex().toUpper());
}

// The service's inventory: a row per bottle. The summary says how the rows became wines,
// and a second import finds them all in the cellar and adds nothing unless asked.
// The history as the export's second choice: the bottles' choices no longer apply, the file
// offered and the service's columns follow, and the rows are written a bottle a line.
TEST_F(ExchangeDialogsTest, ExportWritesTheDrinkingHistoryWhenChosen) {
    makeCellar({{{"Winery", "Caymus"}, {"Type", "Zinfandel"}, {"Stock", 3}}});
    openCellar();
    ASSERT_SUCCEEDED(data::addHistoryTable(cellar()));
    data::HistoryEntry evening;
    evening.date = QDate(2025, 12, 24);
    evening.bottles = 2;
    evening.note = QStringLiteral("Christmas Eve");
    evening.winery = QStringLiteral("Caymus");
    evening.type = QStringLiteral("Zinfandel");
    evening.cost = QStringLiteral("12");
    ASSERT_TRUE(data::insertHistoryEntry(cellar(), evening).ok());
    const QString path = folder.filePath("History.csv");
    withExport([&](exchange::ExportDialog& dialog) {
        auto* serviceButton = child<QRadioButton>(&dialog, "serviceButton");
        clickChoice(child<QRadioButton>(&dialog, "historyButton"));
        EXPECT_FALSE(child<QRadioButton>(&dialog, "wholeButton")->isEnabled());
        EXPECT_EQ(QFileInfo(child<QLineEdit>(&dialog, "fileEdit")->text()).fileName(),
                  "History.csv");
        EXPECT_EQ(serviceButton->text(),
                  "Cellar-&service columns (Consumed, ConsumptionNote, Vintage, ...)");
        clickChoice(serviceButton);
        child<QLineEdit>(&dialog, "fileEdit")->setText(path);
        QTest::mouseClick(child<QPushButton>(&dialog, "exportButton"), Qt::LeftButton);
    });
    EXPECT_EQ(prompter.lastText(),
              QStringLiteral("2 rows of the drinking history were exported to %1.").arg(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray line = "12/24/2025,,Christmas Eve,1001,Caymus,Zinfandel,,,,12.00,12.00\r\n";
    EXPECT_EQ(file.readAll(),
              "Consumed,ShortType,ConsumptionNote,Vintage,Wine,Varietal,Appellation,Location,"
              "Bin,Value,Price\r\n" +
                  line + line);
}

// A Consumed export is known by its columns: the preview says it goes into the history, and
// the good rows go there with the bottles on hand as they were.
TEST_F(ExchangeDialogsTest, ImportTakesAConsumedExportAsHistory) {
    makeCellar({{{"Winery", "Caymus"}, {"Type", "Zinfandel"}, {"Year", "2019"}, {"Stock", 3}}});
    openCellar();
    const QString path = writeFile(
        "Consumed,ConsumptionNote,Vintage,Wine,Varietal,Price\r\n"
        "5/1/2025,Birthday,2019,Caymus,Zinfandel,40\r\n"
        "5/1/2025,Birthday,2019,Caymus,Zinfandel,40\r\n"
        "5/41/2025,,2019,Caymus,Zinfandel,40\r\n");
    withImport([&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "This file holds a drinking history: 1 row will be added to the history; "
                  "bottles on hand do not change. 1 row has problems.");
        auto* problems = child<QTableWidget>(&dialog, "problemsTable");
        ASSERT_EQ(problems->rowCount(), 1);
        EXPECT_EQ(cellText(problems, 0, 0), "4");
        EXPECT_EQ(cellText(problems, 0, 3), "is not a valid date");
        auto* addButton = child<QPushButton>(&dialog, "addButton");
        EXPECT_EQ(addButton->text(), "Add the &Good Rows Only");
        QTest::mouseClick(addButton, Qt::LeftButton);
        EXPECT_EQ(dialog.historyRowsAdded(), 1);
    });
    EXPECT_EQ(prompter.lastText(),
              "1 row (2 bottles) was added to the history. 1 row with problems was left out.");
    EXPECT_EQ(stored(QStringLiteral("SELECT Stock FROM cabernet")).toInt(), 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT Bottles || ' ' || BottleID || ' ' || Note FROM "
                                    "consumed"))
                  .toString(),
              "2 1 Birthday");
}

}  // namespace
}  // namespace vt::test
