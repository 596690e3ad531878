#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <set>

#include "BottleListFixture.h"
#include "browse/BottleListTesting.h"
#include "data/HistoryTable.h"
#include "history/DrinkDialog.h"
#include "history/TakeOut.h"

namespace vt::test {
namespace {

using platform::Answer;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";

const std::vector<Bottle> kCellar = {
    {{"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cost", 22},
     {"value", 25},
     {"Stock", 3},
     {"TotalCost", 66},
     {"TotalValue", 75}},
    {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Cost", 30}, {"value", 45}, {"Stock", 0}},
};

constexpr int kStockColumn = 5;

// What the user does in the "Drink a Bottle" dialog once it is open.
struct InDialog {
    int bottles = 1;
    bool ok = true;
};

class DrinkingFromMainWindowTest : public BottleListTest {
protected:
    void TearDown() override {
        watch_.stop();
        BottleListTest::TearDown();
    }

    // Answers the dialog when it opens, within its own loop, and notes what it offered.
    void whenDialogOpens(InDialog doing) {
        arm([this, doing] {
            auto* dialog = qobject_cast<history::DrinkDialog*>(QApplication::activeModalWidget());
            if (!dialog) return false;
            wine_ = dialog->findChild<QLabel*>("lblWine")->text();
            auto* count = dialog->findChild<QSpinBox*>("spnBottles");
            mostOffered_ = count->maximum();
            count->setValue(doing.bottles);
            const char* button = doing.ok ? "okButton" : "cancelButton";
            QTest::mouseClick(dialog->findChild<QAbstractButton*>(button), Qt::LeftButton);
            ++dialogsOpened_;
            return true;
        });
    }
    // Runs `step` at each turn of the event loop until it has done its part.
    void arm(std::function<bool()> step) {
        watch_.disconnect();
        watch_.setInterval(0);
        QObject::connect(&watch_, &QTimer::timeout, [this, step] {
            if (step()) watch_.stop();
        });
        watch_.start();
    }
    void pressCtrlD() { keyInMainWindow(Qt::Key_D, Qt::ControlModifier); }
    qint64 historyRows() const { return stored("SELECT count(*) FROM consumed").toLongLong(); }

    QTimer watch_;
    int dialogsOpened_ = 0;
    QString wine_;
    int mostOffered_ = 0;
};

TEST_F(DrinkingFromMainWindowTest, TheDrinkingMenuStandsAfterSortWithAccessKeysOfItsOwn) {
    makeCellar(kCellar);
    openWindow();
    QStringList menus;
    for (QAction* entry : window->menuBar()->actions()) menus << entry->text();
    EXPECT_EQ(menus.mid(0, 5),
              (QStringList{"&File", "&Sort", "&Drinking", "Maintenance", "&Help"}));
    EXPECT_EQ(action("mnuDrink")->text(), "&Drink a Bottle...");
    EXPECT_EQ(action("mnuDrink")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    EXPECT_EQ(action("mnuHistory")->text(), "Drinking &History...");

    // Within the menu bar and within each menu, no two entries share an access key.
    std::vector<QList<QAction*>> levels = {window->menuBar()->actions()};
    for (QMenu* menu : window->findChildren<QMenu*>()) levels.push_back(menu->actions());
    for (const QList<QAction*>& entries : levels) {
        std::set<QChar> keys;
        for (QAction* entry : entries) {
            const qsizetype amp = entry->text().indexOf('&');
            if (amp < 0 || amp + 1 >= entry->text().size()) continue;
            const QChar key = entry->text().at(amp + 1).toLower();
            EXPECT_TRUE(keys.insert(key).second) << entry->text().toStdString();
        }
    }
}

// Bottles are drunk only from a bottle on show; the history stays within reach of an empty
// cellar, and the whole menu waits while a new bottle is typed in.
TEST_F(DrinkingFromMainWindowTest, TheDrinkingMenuFollowsTheWindowsLayout) {
    makeCellar({});
    openWindow();
    EXPECT_TRUE(find<QMenu>("mnuDrinking")->menuAction()->isEnabled());
    EXPECT_FALSE(action("mnuDrink")->isEnabled());
    EXPECT_TRUE(action("mnuHistory")->isEnabled());

    click("cmdNew");
    EXPECT_FALSE(find<QMenu>("mnuDrinking")->menuAction()->isEnabled());
    whenDialogOpens({});
    pressCtrlD();
    EXPECT_EQ(dialogsOpened_, 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(DrinkingFromMainWindowTest, CtrlDTakesBottlesOutAndTheWindowShowsTheNewFigures) {
    makeCellar(kCellar);
    openWindow();
    EXPECT_EQ(text("TxtInventory"), "3");
    EXPECT_EQ(text("Label14"), "75.00");
    whenDialogOpens({2, true});
    pressCtrlD();
    EXPECT_EQ(dialogsOpened_, 1);
    EXPECT_EQ(wine_, "1995 Acacia Pinot Noir");
    EXPECT_EQ(mostOffered_, 3);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(text("TxtInventory"), "1");
    EXPECT_EQ(text("Label14"), "25.00");
    EXPECT_EQ(stored("SELECT Stock || '/' || TotalCost || '/' || TotalValue FROM cabernet "
                     "WHERE Winery = 'Acacia'"),
              "1/22/25");
    EXPECT_EQ(stored("SELECT Bottles || ' ' || Winery FROM consumed"), "2 Acacia");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(DrinkingFromMainWindowTest, CancelTakesNothingOut) {
    makeCellar(kCellar);
    openWindow();
    whenDialogOpens({2, false});
    action("mnuDrink")->trigger();
    EXPECT_EQ(dialogsOpened_, 1);
    EXPECT_EQ(text("TxtInventory"), "3");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery = 'Acacia'"), 3);
    EXPECT_EQ(historyRows(), 0);
}

struct ChangedCase {
    const char* what;
    Answer answer;
    int mostOffered;  // the bottles on hand the dialog starts from
    QString onHandAfter;
};

class DrinkingAChangedBottleTest : public DrinkingFromMainWindowTest,
                                   public ::testing::WithParamInterface<ChangedCase> {};

// The change question comes first, as for a move to another bottle; the dialog then counts
// from what the file holds, and the window shows it.
TEST_P(DrinkingAChangedBottleTest, AsksTheChangeQuestionFirst) {
    const ChangedCase& c = GetParam();
    makeCellar(kCellar);
    openWindow();
    focus("TxtInventory");
    edit("TxtInventory")->selectAll();
    QTest::keyClicks(edit("TxtInventory"), "5");
    prompter.expect(kChanged, c.answer);
    whenDialogOpens({1, true});
    pressCtrlD();
    EXPECT_EQ(dialogsOpened_, 1);
    EXPECT_EQ(mostOffered_, c.mostOffered);
    EXPECT_EQ(text("TxtInventory"), c.onHandAfter);
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery = 'Acacia'").toString(),
              c.onHandAfter);
}

INSTANTIATE_TEST_SUITE_P(Answers, DrinkingAChangedBottleTest,
                         ::testing::Values(ChangedCase{"kept", Answer::Yes, 5, "4"},
                                           ChangedCase{"dropped", Answer::No, 3, "2"}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(DrinkingFromMainWindowTest, ABottleWithNoneOnHandSaysSoAndOpensNothing) {
    makeCellar(kCellar);
    openWindow();
    click("cmdForward");
    ASSERT_EQ(text("txtWinery"), "Caymus");
    whenDialogOpens({});
    pressCtrlD();
    EXPECT_EQ(dialogsOpened_, 0);
    EXPECT_EQ(prompter.texts(), QStringList{QString(history::kNoBottlesOnHand)});
    EXPECT_EQ(historyRows(), 0);
}

// Ctrl+D in the list and its row menu make the row the main window's bottle, then drink it;
// the list shows the new figures at once.
TEST_F(DrinkingFromMainWindowTest, TheListsEntryDrinksTheChosenRow) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    keyInList(Qt::Key_Down);
    whenDialogOpens({2, true});
    keyInList(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dialogsOpened_, 1);
    EXPECT_EQ(wine_, "1990 Beaulieu Merlot");
    EXPECT_EQ(text("txtWinery"), "Beaulieu");
    EXPECT_EQ(text("TxtInventory"), "10");
    EXPECT_EQ(cell(1, kStockColumn), "10");
    waitForTotal();
    EXPECT_EQ(countLine(), "3 bottles in this view      Total value: $12,571.50");

    // The row's menu, from a right-click on the last row.
    clickRow(2);
    arm([this] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return false;
        EXPECT_EQ(menu->actions().first()->text(), "&Drink a Bottle...");
        whenDialogOpens({1, true});
        QTest::keyClick(menu, Qt::Key_D);
        return true;
    });
    const QRect row = table()->visualRect(table()->model()->index(2, 0));
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row.center(),
                                 table()->viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(table()->viewport(), &rightClick);
    EXPECT_EQ(dialogsOpened_, 2);
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_EQ(text("TxtInventory"), "2");
    EXPECT_EQ(cell(2, kStockColumn), "2");
    EXPECT_EQ(historyRows(), 2);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

}  // namespace
}  // namespace vt::test
