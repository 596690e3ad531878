/*
 * Tests the history window opened from the main window's menu on a two-bottle cellar with one
 * history entry, for Caymus. Taking bottles out through the drink dialog adds a row at once, and
 * choosing a row shows its bottle in the main window. Removing a row and putting its bottles back
 * restores the stock and the amount. The fixture writes the history table and its entry through a
 * connection of its own before the window opens. `drink` answers the modal dialog from a
 * zero-interval timer.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "find/ViewOrder.h"
#include "history/DrinkDialog.h"
#include "history/HistoryWindow.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using platform::Answer;

// Acacia's totals agree with its cost, value and stock: 22 × 3 = 66 and 25 × 3 = 75. Caymus has no
// stock left.
const std::vector<Bottle> kCellar = {
    {{"ID", 1},
     {"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cost", 22},
     {"value", 25},
     {"Stock", 3},
     {"TotalCost", 66},
     {"TotalValue", 75}},
    {{"ID", 2},
     {"Winery", "Caymus"},
     {"Type", "Cabernet"},
     {"Cost", 30},
     {"value", 45},
     {"Stock", 0}},
};

// The history window over the main window: it hears of the bottles taken out, shows the
// bottle of a row chosen, and the main window hears of bottles put back.
class HistoryFromMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar(kCellar);
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(folder.filePath(data::kDatabaseFile)));
        // The table must exist before the entry is inserted.
        ASSERT_SUCCEEDED(data::addHistoryTable(cellar));
        data::HistoryEntry caymus;
        caymus.bottleId = 2;
        caymus.date = QDate(2020, 5, 1);
        caymus.winery = QStringLiteral("Caymus");
        caymus.note = QStringLiteral("the last one");
        ASSERT_TRUE(data::insertHistoryEntry(cellar, caymus).ok());
        openWindow();
    }
    void TearDown() override {
        // Stopped before the base teardown deletes the window.
        watch_.stop();
        MainWindowTest::TearDown();
    }

    history::HistoryWindow* openHistory() {
        action("mnuHistory")->trigger();
        return find<history::HistoryWindow>("frmHistory");
    }
    QTableView* rows() const { return find<QTableView>("lstHistory"); }
    void clickRow(int row) {
        // `visualRect` gives viewport coordinates, so the click goes to the viewport, at the
        // centre of the row's first cell.
        const QRect cell = rows()->visualRect(rows()->model()->index(row, 0));
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Takes `bottles` out through the dialog, answered within its own loop.
    void drink(int bottles) {
        // Connected anew for each call. The `disconnect` below drops it, so connections do not
        // pile up across calls.
        QObject::connect(&watch_, &QTimer::timeout, [bottles] {
            auto* dialog = qobject_cast<history::DrinkDialog*>(QApplication::activeModalWidget());
            // The timer ticks before the dialog opens too; those ticks do nothing.
            if (!dialog) return;
            dialog->findChild<QSpinBox*>("spnBottles")->setValue(bottles);
            QTest::mouseClick(dialog->findChild<QAbstractButton*>("okButton"), Qt::LeftButton);
        });
        // Interval 0 fires on each pass of any event loop, including the dialog's exec loop, while
        // `trigger` blocks until the dialog closes.
        watch_.start(0);
        action("mnuDrink")->trigger();
        watch_.stop();
        watch_.disconnect();
    }

    QTimer watch_;
};

TEST_F(HistoryFromMainWindowTest, ShowsATakeOutAtOnceAndTheBottleOfARowChosen) {
    openHistory();
    ASSERT_EQ(rows()->model()->rowCount(), 1);
    drink(2);
    // 3 bottles in stock minus the 2 taken out.
    EXPECT_EQ(text("TxtInventory"), "1");
    ASSERT_EQ(rows()->model()->rowCount(), 2);
    // The new take-out is row 0, captioned from Year, Winery and Type.
    EXPECT_EQ(rows()->model()->index(0, 1).data().toString(), "1995 Acacia Pinot Noir");

    // Row 1 is the Caymus entry written in SetUp.
    clickRow(1);
    QTRY_COMPARE(text("txtWinery"), QStringLiteral("Caymus"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(HistoryFromMainWindowTest, BottlesPutBackShowInTheMainWindow) {
    drink(2);
    openHistory();
    clickRow(0);
    QTRY_COMPARE(text("txtWinery"), QStringLiteral("Acacia"));
    // Answers are used in order: first to remove the row, then to put its bottles back.
    prompter.answer(Answer::Yes);  // remove the row
    prompter.answer(Answer::Yes);  // and put its bottles back
    find<QPushButton>("cmdRemove")->click();
    EXPECT_EQ(text("TxtInventory"), "3");
    // The amount is stock times value: 3 × 25 = 75.00.
    EXPECT_EQ(text("Label14"), "75.00");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 3);
    EXPECT_EQ(rows()->model()->rowCount(), 1);
}

// A bottle that the main window's view leaves out is shown in the view of the whole cellar.
TEST_F(HistoryFromMainWindowTest, ARowOfABottleOutsideTheViewShowsItInTheWholeCellar) {
    // The view keeps only Acacia, so Caymus, the only history row, lies outside it.
    ASSERT_SUCCEEDED(
        find::showView(window->dataControl(), "SELECT * FROM cabernet WHERE Winery = 'Acacia'"));
    openHistory();
    clickRow(0);
    QTRY_COMPARE(text("txtWinery"), QStringLiteral("Caymus"));
    // Showing the bottle put the main window back on the default view.
    EXPECT_EQ(window->dataControl().recordSource(), data::kDefaultView);
}

}  // namespace
}  // namespace vt::test
