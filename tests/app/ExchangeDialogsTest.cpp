#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "exchange/ColumnNames.h"
#include "exchange/ImportDialog.h"
#include "platform/Threed.h"
#include "support/ServiceExports.h"

namespace vt::test {
namespace {

template <typename T>
T* child(QWidget* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The export and import as the File menu opens them (the dialogs on their own are tested
// beside them).
class ExchangeFromMainWindowTest : public MainWindowTest {
protected:
    QString writeFile(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("bottles.csv", bytes));
        return folder.filePath("bottles.csv");
    }
    // Runs `step` on the modal dialog of type T once the menu entry has opened it.
    template <typename T>
    void withDialog(const char* entry, std::function<void(T&)> step) {
        bool ran = false;
        QTimer::singleShot(0, window, [&] {
            T* dialog = window->findChild<T*>();
            ASSERT_NE(dialog, nullptr);
            ran = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            step(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        action(entry)->trigger();
        EXPECT_TRUE(ran) << entry;
    }
};

TEST_F(ExchangeFromMainWindowTest, FileMenuHoldsTheEntriesBeforeExitWithKeysOfTheirOwn) {
    makeCellar({{{"Winery", "Caymus"}}});
    openWindow();
    QStringList captions;
    QStringList keys;
    for (QAction* entry : find<QMenu>("mnuFile")->actions()) {
        captions << entry->text();
        const qsizetype amp = entry->text().indexOf(u'&');
        keys << entry->text().mid(amp + 1, 1).toLower();
    }
    EXPECT_EQ(captions.first(), "&Cellar Summary");
    EXPECT_EQ(captions.last(), "&Exit");
    EXPECT_LT(captions.indexOf("Ex&port Bottles..."), captions.indexOf("&Import Bottles..."));
    EXPECT_LT(captions.indexOf("&Cellar Summary"), captions.indexOf("Ex&port Bottles..."));
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size())
        << keys.join(' ').toStdString();
}

// Bottles added by the import are in the main window's view at once, by winery; an empty
// cellar offers the import and nothing to export.
TEST_F(ExchangeFromMainWindowTest, TheViewShowsTheImportedBottles) {
    makeCellar({});
    openWindow();
    EXPECT_FALSE(action("mnuExport")->isEnabled());  // an empty cellar has nothing to export
    ASSERT_TRUE(action("mnuImport")->isEnabled());
    const QString path = writeFile("Winery,Cost\r\nCaymus,12.5\r\nAcacia,20\r\n");
    withDialog<exchange::ImportDialog>("mnuImport", [&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
    });
    EXPECT_EQ(prompter.lastText(), "2 bottles were added to the cellar.");
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::Browsing);
    EXPECT_EQ(text("txtWinery"), "Acacia");  // the view shows the new bottles, by winery
}

// The mapping names each field as the caption over its box in the main window reads.
TEST_F(ExchangeFromMainWindowTest, TheMappingsFieldsAreTheMainWindowsCaptions) {
    makeCellar({});
    openWindow();
    const std::pair<const char*, const char*> panels[] = {
        {"Type", "label1"},           {"Winery", "Label2"},        {"Year", "Label3"},
        {"Appelation", "Label4"},     {"PurchasePlace", "LABEL7"}, {"Cost", "Label6"},
        {"Stock", "Label8"},          {"PDate", "Label5"},         {"value", "label15"},
        {"TasteLocation", "Label11"}, {"Comments", "Label13"},     {"Rating", "label12"},
        {"Mature", "Label10"},        {"Cellar", "label16"}};
    ASSERT_EQ(std::size(panels), size_t(exchange::bottleFields().size()));
    for (const auto& [field, panel] : panels) {
        QString caption = find<platform::SSPanel>(panel)->caption();
        if (caption.endsWith(" :")) caption.chop(2);
        EXPECT_EQ(exchange::fieldCaption(field), caption) << field;
    }
}

// The import as the main window goes on after it: the bottle it then shows, Acacia, has no
// cost, which the window shows in place of the empty value and takes as a change.
TEST_F(ExchangeFromMainWindowTest,
       InventoryComesInOncePerWineAndASecondImportAddsNothingUnlessAsked) {
    makeCellar({{{"Winery", "Kept"}}});
    openWindow();
    // Acacia, the bottle the window shows after the import, without a cost: the window
    // shows a bottle's cost in place of an empty value, and takes that as a change.
    const QString path = writeFile(serviceInventoryFile(
        {{"7", "Ridge", "Zinfandel", "2018", "35.50", "5/6/2021", "Rack 1", "4", "92.5", 5},
         {"8", "Acacia", "Pinot Noir", "2020", "", "", "", "", "", 1}}));
    withDialog<exchange::ImportDialog>("mnuImport", [&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        EXPECT_FALSE(child<QCheckBox>(&dialog, "addAgainBox")->isChecked());
        EXPECT_EQ(child<QLabel>(&dialog, "summaryLabel")->text(),
                  "2 bottles can be added; 0 rows have problems. 6 rows, 2 wines: each wine "
                  "comes in once, its rows counted as its bottles on hand. 5 ratings were "
                  "rounded to whole points.");
        QTest::mouseClick(child<QPushButton>(&dialog, "addButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(
        prompter.lastText().startsWith("2 bottles were added to the cellar. 6 rows, 2 "
                                       "wines"))
        << prompter.lastText().toStdString();
    EXPECT_EQ(bottleCount(), 3);
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery = 'Ridge'").toInt(), 5);

    withDialog<exchange::ImportDialog>("mnuImport", [&](exchange::ImportDialog& dialog) {
        ASSERT_TRUE(dialog.openFile(path));
        auto* summary = child<QLabel>(&dialog, "summaryLabel");
        auto* add = child<QPushButton>(&dialog, "addButton");
        EXPECT_TRUE(summary->text().startsWith("0 bottles can be added; 0 rows have problems."));
        EXPECT_TRUE(summary->text().contains("2 bottles are already in the cellar and left out."))
            << summary->text().toStdString();
        EXPECT_FALSE(add->isEnabled());
        auto* again = child<QCheckBox>(&dialog, "addAgainBox");
        QTest::mouseClick(again, Qt::LeftButton, {}, QPoint(6, again->height() / 2));
        ASSERT_TRUE(again->isChecked());
        EXPECT_TRUE(summary->text().startsWith("2 bottles can be added;"));
        EXPECT_TRUE(
            summary->text().contains("2 bottles are already in the cellar and added again."));
        ASSERT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
    });
    EXPECT_EQ(bottleCount(), 5);
}

}  // namespace
}  // namespace vt::test
