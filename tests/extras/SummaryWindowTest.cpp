/*
 * Checks the cellar summary window on its own. Each test builds a cellar in a temporary folder,
 * opens a data control on the default view, and asks loadCellarSummary for the window. That call
 * either returns the window, shown centred on the owner, or returns nothing after telling the user
 * why through the scripted prompter. The tests read the four figures and their colour from the
 * labels, click on parts of the window, and change the stored queries behind the totals.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "TransientWindowTesting.h"
#include "data/Cellar.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "extras/SummaryWindow.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

const QString kEmptyCellar = "Your cellar is empty so no summary is available at this time";
// Each bottle gets a TotalCost and a TotalValue equal to its amount times its stock.
const auto bottle = summaryBottle;

// The summary on its own, over a data control that shows the cellar's default view as the
// main window's does, in a cellar made in a temporary program folder. A plain window stands
// for the main window it is centred on.
class SummaryWindowTest : public TransientWindowTest {
protected:
    void TearDown() override {
        closeCellar();
        // Every scripted answer must have been used.
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }
    void makeCellar(const std::vector<Bottle>& bottles) {
        makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    }
    // The summary as the File menu loads it, shown; nothing when it was not loaded.
    QWidget* openSummary() {
        // The control is opened once and then reused. After closeCellar it is opened again, on the
        // file made anew.
        if (!data.isOpen()) {
            data.setDatabaseName(folder.filePath(data::kDatabaseFile));
            data.setRecordSource(data::kDefaultView);
            const db::Status shown = data.refresh();
            EXPECT_SUCCEEDED(shown);
        }
        // Null when the user was told something instead of being shown the window.
        extras::SummaryWindow* loaded =
            extras::loadCellarSummary(data, {&prompter, locale}, &owner);
        if (loaded) loaded->showCentred();
        return loaded;
    }
    void closeCellar() {
        // Deleting null does nothing, so this also works when no summary opened. The next case
        // then finds no frmSummary under the owner.
        delete summary();
        data.close();
    }
    QWidget* summary() const { return owner.findChild<QWidget*>("frmSummary"); }
    QLabel* label(const char* name) const {
        return summary() ? summary()->findChild<QLabel*>(name) : nullptr;
    }
    // Only called once a summary is open, because it dereferences it.
    QString figures() const { return summaryFigures(*summary()); }
    static void settle() { settleClosingWindows(); }
    // The cellar with one of its stored queries changed by another tool.
    void changeStoredQuery(const char* sql) {
        // A second connection to the same file, changing it as another tool would.
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile),
                                 db::Database::OpenMode::ExistingReadWrite));
        ASSERT_SUCCEEDED(db.exec(QString::fromLatin1(sql)));
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    db::DataControl data{data::cellarCatalog()};
};

TEST_F(SummaryWindowTest, FiguresOfTheCellar) {
    struct Case {
        const char* what;
        std::vector<Bottle> bottles;
        const char* figures;
    };
    // In the first case the cost is 22×3 + 30×2 = 126 and the value 25×3 + 45×2 = 165, so 5
    // bottles show $39.00. In the third case 92.25 against 72.25 gives -$20.00, in red. Without
    // totals the bottle figure is empty.
    const std::vector<Case> cases = {
        {"value above cost",
         {bottle("Acacia", 22, 25, 3), bottle("Caymus", 30, 45, 2)},
         "5 | $126.00 | $165.00 | $39.00"},
        {"value equal to cost",
         {bottle("Acacia", 1000, 1000, 2), bottle("Caymus", 250.5, 250.5, 1)},
         "3 | $2,250.50 | $2,250.50 | $0.00"},
        {"value below cost",
         {bottle("Acacia", 40, 30, 2), bottle("Caymus", 12.25, 12.25, 1)},
         "3 | $92.25 | $72.25 | -$20.00 red"},
        {"no totals", {{{"Winery", "Acacia"}}, {{"Winery", "Caymus"}}}, " | $0.00 | $0.00 | $0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeCellar(c.bottles);
        ASSERT_NE(openSummary(), nullptr);
        EXPECT_EQ(figures(), QString::fromLatin1(c.figures));
        EXPECT_EQ(summary()->windowTitle(), "Cellar Summary");
        const Qt::WindowFlags flags = summary()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        // A title bar, but no close, minimise or maximise buttons.
        EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
        EXPECT_TRUE(summary()->isVisible());
        closeCellar();
        // The file is removed so the next case makes its cellar from nothing.
        QFile::remove(folder.filePath(data::kDatabaseFile));
    }
    // No notice appears for any cellar that holds bottles.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
}

TEST_F(SummaryWindowTest, EmptyCellarGetsTheNoticeAndNoWindow) {
    makeCellar({});
    EXPECT_EQ(openSummary(), nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{kEmptyCellar});
    EXPECT_EQ(prompter.buttons(), QList{platform::Buttons::Ok});
    EXPECT_EQ(prompter.icons(), QList{platform::Icon::None});
    EXPECT_EQ(summary(), nullptr);
}

TEST_F(SummaryWindowTest, ClicksOnTheWindowTheInvestmentCaptionAndTheFiguresClose) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    struct Case {
        const char* clicked;  // nullptr: the window itself, away from every label
        bool closes;
    };
    // The bare window and Label1 to Label5 close it; Label6 to Label8 do not.
    for (const Case& c : {Case{nullptr, true}, Case{"Label1", true}, Case{"Label2", true},
                          Case{"Label3", true}, Case{"Label4", true}, Case{"Label5", true},
                          Case{"Label6", false}, Case{"Label7", false}, Case{"Label8", false}}) {
        SCOPED_TRACE(c.clicked ? c.clicked : "window");
        QPointer<QWidget> opened = openSummary();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
        if (c.clicked) {
            QLabel* target = label(c.clicked);
            QTest::mouseClick(opened, Qt::LeftButton, {},
                              target->mapTo(opened.data(), target->rect().center()));
        } else {
            // Three pixels in from the top right corner, away from every label.
            QTest::mouseClick(opened, Qt::LeftButton, {}, QPoint(opened->width() - 3, 3));
        }
        settle();
        EXPECT_EQ(opened.isNull(), c.closes);
        if (opened) {
            // Escape closes whatever a click left open.
            QTest::keyClick(opened, Qt::Key_Escape);
            settle();
            EXPECT_TRUE(opened.isNull()) << "Escape leaves it";
        }
    }
}

TEST_F(SummaryWindowTest, UnreadableTotalsAreToldAndNoWindowOpens) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    // With the view gone the totals cannot be read. Only the fixed opening sentence of the notice
    // is checked.
    changeStoredQuery("DROP VIEW totalcost");
    EXPECT_EQ(openSummary(), nullptr);
    EXPECT_EQ(summary(), nullptr);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(
        "The totals of your cellar could not be read, so no summary is available at this time. "))
        << prompter.lastText().toStdString();
}

// A stored query that another tool changed could run without end: it is not run.
TEST_F(SummaryWindowTest, AStoredQueryThatIsNotTheProgramsOwnIsNotRun) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    // This recursive query never ends, so it must be refused by its text before it runs. The
    // notice names the query and the repair.
    changeStoredQuery(
        "DROP VIEW TotalStock; CREATE VIEW TotalStock AS WITH RECURSIVE n(i) AS "
        "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT sum(i) AS \"Total Stock\" FROM n");
    EXPECT_EQ(openSummary(), nullptr);
    EXPECT_EQ(summary(), nullptr);
    EXPECT_EQ(prompter.texts(),
              QStringList{"The totals of your cellar could not be read, so no summary is "
                          "available at this time. The stored query 'TotalStock' is not the "
                          "program's own. Repair Database, in Maintenance, puts the program's "
                          "own back."});
}

}  // namespace
}  // namespace vt::test
