#include "MainWindowFixture.h"
#include "extras/SummaryWindow.h"
#include "extras/TransientWindowTesting.h"

namespace vt::test {
namespace {

using platform::Answer;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";

const auto bottle = summaryBottle;

// The summary as the main window's File menu opens it (the window on its own is tested
// beside it).
class SummaryFromMainWindowTest : public MainWindowTest {
protected:
    QWidget* openSummary() {
        action("mnuSummary")->trigger();
        return summary();
    }
    QWidget* summary() const { return window->findChild<QWidget*>("frmSummary"); }
    QString figures() const { return summaryFigures(*summary()); }
    static void settle() { settleClosingWindows(); }
};

// Storing the bottle on show moves the main window, which comes back to it.
TEST_F(SummaryFromMainWindowTest, TheBottleOnShowStaysOnShow) {
    makeCellar({bottle("Acacia", 22, 25, 3), bottle("Caymus", 30, 45, 2)});
    openWindow();
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "5 | $126.00 | $165.00 | $39.00");
    EXPECT_TRUE(summary()->isVisible());
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
}

// An empty cellar has no summary to offer.
TEST_F(SummaryFromMainWindowTest, EmptyCellarHidesTheEntry) {
    makeCellar({});
    openWindow();
    EXPECT_FALSE(action("mnuSummary")->isVisible());
}

// The bottle in the middle of the view is changed: leaving it stores the change, and its
// totals, worked out again when it is shown again, are stored before the figures are read.
TEST_F(SummaryFromMainWindowTest, ChangedBottleIsStoredWithItsTotalsBeforeTheFiguresAreRead) {
    makeCellar(
        {bottle("Acacia", 10, 20, 1), bottle("Beringer", 10, 15, 2), bottle("Caymus", 10, 10, 1)});
    openWindow();
    click("cmdForward");
    ASSERT_EQ(text("txtWinery"), "Beringer");
    typeInto("TxtInventory", "0");  // 2 becomes 20
    prompter.expect(kChanged, Answer::Yes);
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "22 | $220.00 | $330.00 | $110.00");
    EXPECT_EQ(stored("SELECT TotalValue FROM cabernet WHERE Winery='Beringer'").toDouble(), 300);
    EXPECT_EQ(text("txtWinery"), "Beringer");
    EXPECT_EQ(text("TxtInventory"), "20");
}

TEST_F(SummaryFromMainWindowTest, AnsweringNoLeavesTheChangeOutOfTheFigures) {
    makeCellar({bottle("Acacia", 10, 20, 1), bottle("Caymus", 10, 10, 1)});
    openWindow();
    typeInto("TxtInventory", "0");
    prompter.expect(kChanged, Answer::No);
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "2 | $20.00 | $30.00 | $10.00");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery='Acacia'").toInt(), 1);
}

TEST_F(SummaryFromMainWindowTest, ClosesWhenTheMainWindowTakesTheFocusWhichShowsItsFirstBottle) {
    makeCellar({bottle("Acacia", 22, 25, 3), bottle("Caymus", 30, 45, 2)});
    openWindow();
    click("cmdForward");
    QPointer<QWidget> opened = openSummary();
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
    EXPECT_EQ(text("txtWinery"), "Caymus");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(text("txtWinery"), "Acacia");
    // Opened again, it is a new window with the totals read again.
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "5 | $126.00 | $165.00 | $39.00");
}

}  // namespace
}  // namespace vt::test
