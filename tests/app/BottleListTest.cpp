/*
 * Tests of the bottle list window working with the main window. They cover opening it from the
 * Sort menu or with Ctrl+L, and the current row following in both directions. They also cover the
 * save question when a changed bottle is left, and search, new and delete reshaping the list. The
 * rest check header ordering, Ctrl+End and Ctrl+Home, empty views, the scroll range, column fit,
 * reopening with the main window, and paged reading of a large view. Each test builds a cellar
 * file, opens the window, and scripts the prompter's answers before the action that raises a
 * question.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>

#include "BottleListFixture.h"
#include "app/MainWindowHost.h"
#include "browse/BottleListTesting.h"
#include "data/Cellar.h"
#include "data/LocaleDates.h"
#include "data/Settings.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using platform::Answer;

// Kept character for character as the program shows it, since prompter.expect compares the whole
// text.
const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";
const QString kDeleteQuestion =
    "Are you sure you want to remove this bottle? If you answer Yes, this record will be "
    "permanently deleted.";
const QString kLeave = "Are you sure you want to leave your cellar?";

// Header section used by the ordering tests; clicking it produces "ORDER BY Rating".
constexpr int kRatingColumn = 8;

// The list opens from the main window's Sort menu, as a window of its own that the main
// window owns, on the screen beside it.
TEST_F(BottleListTest, OpensFromTheSortMenuBesideTheMainWindow) {
    makeCellar(kListBottles);
    openWindow();
    const QList<QAction*> sortEntries = find<QMenu>("mnuSort")->actions();
    // The list entry sits third and the details entry fourth, after the two entries before them.
    ASSERT_EQ(sortEntries.size(), 4);
    EXPECT_EQ(sortEntries[2]->text(), "&Bottle List");  // below the entries there were
    EXPECT_EQ(sortEntries[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    EXPECT_EQ(sortEntries[3]->text(), "Bottle &Details");

    browse::BottleListWindow* opened = openList();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "Bottle List");
    EXPECT_TRUE(opened->isWindow());
    EXPECT_EQ(opened->parentWidget(), window.data());  // owned by the main window
    EXPECT_FALSE(opened->property(app::kProgramFormProperty).toBool());
    // The failure message prints the list's geometry, so an off-screen placement shows where it
    // went.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(opened->geometry()))
        << opened->geometry().x() << "," << opened->geometry().y() << " "
        << opened->geometry().width() << "x" << opened->geometry().height();
    EXPECT_EQ(column(0), kByWinery);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(BottleListTest, FollowsTheMainWindowAndMovesItBothWays) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    // The main window's Forward button moves the list's current row too.
    click("cmdForward");
    EXPECT_EQ(currentRow(), 1);

    clickRow(2);
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_EQ(currentRow(), 2);
    keyInList(Qt::Key_Up);
    EXPECT_EQ(text("txtWinery"), "Beaulieu");
    keyInList(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    // The status line changed as well, so reaching a row through the list runs the same display
    // code as the buttons.
    EXPECT_EQ(text("mnuCount"), "1995 Pinot Noir    Bin Location:  A1");  // the display ran

    // Enter shows the chosen bottle in the main window, ready to work on.
    keyInList(Qt::Key_Down);
    // Return sends the user back to the main window, which must become active again.
    keyInList(Qt::Key_Return);
    EXPECT_EQ(text("txtWinery"), "Beaulieu");
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// answers[0] is the reply to the changed-bottle question; any further answers go to follow-up
// prompts, in order.
struct LeavingCase {
    const char* what;
    std::vector<Answer> answers;
    bool refuseWrites;
    QString shownAfter;    // the main window's winery after the row is chosen
    int rowAfter;          // the list's row
    QString storedWinery;  // of the bottle that was changed
};

class LeavingForARowTest : public BottleListTest,
                           public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(LeavingForARowTest, ChangedBottleIsCheckedBeforeTheChosenRowIsShown) {
    const LeavingCase& c = GetParam();
    makeCellar(kListBottles);
    openWindow();
    openList();
    typeInMainWindow("txtWinery", " Estate");
    // When refuseWrites is set, this second connection takes the SQLite write lock with BEGIN
    // IMMEDIATE, so the program's save fails; otherwise the connection is never opened.
    db::Database other;  // another program, holding the cellar's write lock
    if (c.refuseWrites) {
        ASSERT_SUCCEEDED(other.open(folder.filePath(data::kDatabaseFile)));
        ASSERT_SUCCEEDED(other.exec("BEGIN IMMEDIATE"));
    }
    prompter.expect(kChanged, c.answers[0]);
    // Queued without a text check, so they reply to whatever prompt follows a failed save.
    for (size_t i = 1; i < c.answers.size(); ++i) prompter.answer(c.answers[i]);
    clickRow(2);
    EXPECT_EQ(text("txtWinery"), c.shownAfter);
    EXPECT_EQ(currentRow(), c.rowAfter);
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE Type = 'Pinot Noir'"), c.storedWinery);
    if (c.refuseWrites) {
        // After a failed save, the last prompt offers to go on without saving.
        EXPECT_TRUE(prompter.lastText().contains("Go on anyway"));
    }
    // The list shows the bottle as the file holds it.
    EXPECT_EQ(cell(0, 0), c.storedWinery);
}

// Traced cases: Yes saves "Acacia Estate" and shows Caymus on row 2; No drops the edit and moves.
// Under the lock, Yes then No stays on the edited bottle at row 0 with the file unchanged. Yes
// then Yes moves to row 2 and loses the edit. Each case is named by its what field.
INSTANTIATE_TEST_SUITE_P(
    Answers, LeavingForARowTest,
    ::testing::Values(
        LeavingCase{"yes", {Answer::Yes}, false, "Caymus", 2, "Acacia Estate"},
        LeavingCase{"no", {Answer::No}, false, "Caymus", 2, "Acacia"},
        LeavingCase{
            "failedWriteStay", {Answer::Yes, Answer::No}, true, "Acacia Estate", 0, "Acacia"},
        LeavingCase{"failedWriteGoOn", {Answer::Yes, Answer::Yes}, true, "Caymus", 2, "Acacia"}),
    [](const auto& test) { return std::string(test.param.what); });

TEST_F(BottleListTest, SearchNewBottleAndDeleteUpdateTheList) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    click("cmdFind");
    QWidget* search = window->findChild<QWidget*>("frmFind");
    search->findChild<QLineEdit*>("Text1")->setText("Cay");
    // SSCommand1 runs the search with the typed text; the search window is closed afterwards.
    QTest::mouseClick(search->findChild<QAbstractButton*>("SSCommand1"), Qt::LeftButton);
    search->close();
    QApplication::processEvents();
    EXPECT_EQ(column(0), QStringList{"Caymus"});
    EXPECT_EQ(currentRow(), 0);
    waitForTotal();
    // The count line appears only after the total finishes, hence the wait above.
    EXPECT_EQ(countLine(), "1 bottle in this view      Total value: $166.50");

    click("cmdRefresh");
    EXPECT_EQ(column(0), kByWinery);

    click("cmdNew");  // the list waits while a bottle is new
    // While adding, the list is disabled and has no current row.
    EXPECT_FALSE(list()->isEnabled());
    EXPECT_EQ(currentRow(), -1);
    typeInMainWindow("txtWinery", "Zinfandel House");
    click("cmdSave");
    EXPECT_TRUE(list()->isEnabled());
    // The saved bottle joins the end rather than its winery place and becomes current as row 3.
    EXPECT_EQ(column(0), QStringList(kByWinery) << "Zinfandel House");  // joins the end
    EXPECT_EQ(currentRow(), 3);

    clickRow(0);
    // The answer is set up before the click, because the question is asked inside it.
    prompter.expect(kDeleteQuestion, Answer::Yes);
    click("cmdDelete");
    EXPECT_EQ(column(0), QStringList({"Beaulieu", "Caymus", "Zinfandel House"}));
    // After row 0 is deleted, the next bottle takes row 0 and becomes current.
    EXPECT_EQ(currentRow(), 0);
    waitForTotal();
    EXPECT_EQ(countLine(), "3 bottles in this view      Total value: $14,980.50");
}

TEST_F(BottleListTest, HeaderOrdersTheViewWithoutSavingItAndRefreshGoesBack) {
    makeCellar(kListBottles);
    // The ini file starts with a DefaultView section, so the check further down shows that header
    // ordering writes no Sort key into it.
    writeSettings("[DefaultView]\r\nYesNo=True\r\n");
    openWindow();
    openList();
    clickHeader(kRatingColumn);
    // A header click rewrites the data control's record source SQL itself.
    EXPECT_EQ(recordSource(), "SELECT * FROM cabernet ORDER BY Rating Asc");
    EXPECT_EQ(column(0), QStringList({"Beaulieu", "Caymus", "Acacia"}));
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(text("txtWinery"), "Beaulieu");
    QHeaderView* header = table()->horizontalHeader();
    EXPECT_EQ(header->sortIndicatorSection(), kRatingColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

    clickHeader(kRatingColumn);  // a second click reverses it
    EXPECT_EQ(recordSource(), "SELECT * FROM cabernet ORDER BY Rating Desc");
    EXPECT_EQ(column(0), QStringList({"Acacia", "Caymus", "Beaulieu"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Section 10 orders by PDate; a different column starts again from ascending.
    clickHeader(10);
    EXPECT_EQ(recordSource(), "SELECT * FROM cabernet ORDER BY PDate Asc");
    EXPECT_EQ(data::ReadIniValue(folder.filePath(data::kSettingsFile), "DefaultView", "Sort"),
              QString());  // not the saved view

    click("cmdRefresh");
    // Refresh restores the default view and clears the sort indicator to -1.
    EXPECT_EQ(recordSource(), data::kDefaultView);
    EXPECT_EQ(column(0), kByWinery);
    EXPECT_EQ(header->sortIndicatorSection(), -1);
    clickHeader(kRatingColumn);  // starts again from ascending
    EXPECT_EQ(recordSource(), "SELECT * FROM cabernet ORDER BY Rating Asc");
}

TEST_F(BottleListTest, HeaderOrderAsksAboutAChangedBottleFirst) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    typeInMainWindow("txtWinery", " Estate");
    prompter.expect(kChanged, Answer::Yes);
    clickHeader(kRatingColumn);
    // The save comes before the reordering, so the edited winery is what the list shows, last by
    // rating.
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE Type = 'Pinot Noir'"), "Acacia Estate");
    EXPECT_EQ(column(0), QStringList({"Beaulieu", "Caymus", "Acacia Estate"}));
}

// changed says whether the winery is edited first; answer replies to the changed question;
// storedWinery is the winery expected in the file afterwards.
struct EndKeyCase {
    const char* what;
    bool changed;
    Answer answer;
    QString storedWinery;
};

class EndKeysTest : public BottleListTest, public ::testing::WithParamInterface<EndKeyCase> {};

TEST_P(EndKeysTest, CtrlEndAndCtrlHomeGoToTheLastAndTheFirstBottle) {
    const EndKeyCase& c = GetParam();
    makeCellar(kListBottles);
    openWindow();
    openList();
    if (c.changed) {
        typeInMainWindow("txtWinery", " Estate");
        prompter.expect(kChanged, c.answer);
        // Ctrl+End then goes to this button, not to the edited box.
        focus("cmdForward");
    }
    keyInMainWindow(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_EQ(text("mnuCount"), "1992 Cabernet    Bin Location:  B2");
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE Type = 'Pinot Noir'"), c.storedWinery);
    keyInMainWindow(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(text("txtWinery"), c.storedWinery);
    EXPECT_EQ(currentRow(), 0);
    // Only the changed question appears; the ends give none of the first/last messages that Back
    // and Forward give.
    EXPECT_EQ(prompter.texts().size(), c.changed ? 1 : 0);  // no notice at the ends
}

INSTANTIATE_TEST_SUITE_P(Changes, EndKeysTest,
                         ::testing::Values(EndKeyCase{"unchanged", false, Answer::No, "Acacia"},
                                           EndKeyCase{"savedYes", true, Answer::Yes,
                                                      "Acacia Estate"},
                                           EndKeyCase{"droppedNo", true, Answer::No, "Acacia"}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST_F(BottleListTest, EndKeysAndTheListWaitWhileABottleIsNew) {
    makeCellar(kListBottles);
    openWindow();
    click("cmdNew");
    // During an add, Ctrl+Home, Ctrl+End and Ctrl+L all do nothing: the layout stays NewBottle and
    // no list opens.
    keyInMainWindow(Qt::Key_Home, Qt::ControlModifier);
    keyInMainWindow(Qt::Key_End, Qt::ControlModifier);
    keyInMainWindow(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::NewBottle);
    EXPECT_TRUE(window->dataControl().isAdding());
    EXPECT_EQ(list(), nullptr);
    click("cmdCancel");
    // Cancel brings back the first bottle with no prompt.
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(BottleListTest, EmptyViewHasNoEndsToGoTo) {
    makeCellar({});
    openWindow();
    keyInMainWindow(Qt::Key_End, Qt::ControlModifier);
    // On an empty cellar Ctrl+L opens no list, and Ctrl+End shows nothing.
    keyInMainWindow(Qt::Key_L, Qt::ControlModifier);  // like the hidden "&Sort" menu
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::EmptyCellar);
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(BottleListTest, DeletingTheLastBottleEmptiesTheList) {
    makeCellar({kListBottles[0]});
    openWindow();
    openList();
    prompter.expect(kDeleteQuestion, Answer::Yes);
    click("cmdDelete");
    // Deleting the only bottle leaves zero rows, current row -1 and a zero total.
    EXPECT_EQ(table()->model()->rowCount(), 0);
    EXPECT_EQ(currentRow(), -1);
    waitForTotal();
    EXPECT_EQ(countLine(), "0 bottles in this view      Total value: $0.00");
}

// A search that leaves a few rows takes the scroll bar's range with it at once, so no thumb
// of the longer view is left to drag into rows that are gone.
TEST_F(BottleListTest, TheScrollRangeFollowsASearchAtOnce) {
    makeCellar({});
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        // A recursive CTE inserts 300 Merlots, "Winery 001" through "Winery 300".
        ASSERT_SUCCEEDED(
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                    "INSERT INTO cabernet (Winery, Type, Stock) "
                    "SELECT printf('Winery %03d', i), 'Merlot', 1 FROM n"));
    }
    openWindow();
    openList();
    QApplication::processEvents();
    QScrollBar* scroll = table()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    keyInList(Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(scroll->value(), scroll->maximum());
    const int longMaximum = scroll->maximum();
    click("cmdFind");
    QWidget* search = window->findChild<QWidget*>("frmFind");
    search->findChild<QLineEdit*>("Text1")->setText("Winery 2");
    QTest::mouseClick(search->findChild<QAbstractButton*>("SSCommand1"), Qt::LeftButton);
    // "Winery 2" matches only Winery 200 to Winery 299: 100 rows.
    ASSERT_EQ(table()->model()->rowCount(), 100);
    EXPECT_GT(scroll->maximum(), 0);
    EXPECT_LT(scroll->maximum(), longMaximum);
    // The range shrinks and the view goes back to the top.
    EXPECT_EQ(scroll->value(), 0) << "the view starts at its first bottle";
    search->close();
}

// With nothing kept in Wine.ini the list opens with every column it shows in sight, whatever
// room the screen leaves beside the main window.
TEST_F(BottleListTest, FirstOpeningShowsEveryColumn) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    QApplication::processEvents();
    const int seen = table()->viewport()->width();
    ASSERT_GT(seen, 0);
    for (int i = 0; i < table()->model()->columnCount(); ++i) {
        SCOPED_TRACE(i);
        // Hidden columns are skipped; every shown column must lie wholly inside the viewport's
        // width.
        if (table()->isColumnHidden(i)) continue;  // the details' columns, until chosen
        EXPECT_GE(table()->columnViewportPosition(i), 0);
        EXPECT_GT(table()->columnWidth(i), 0);
        EXPECT_LE(table()->columnViewportPosition(i) + table()->columnWidth(i), seen);
    }
}

// The maintenance window closes the main window and loads it again; so does a new start.
TEST_F(BottleListTest, ListLeftOpenComesBackWithTheMainWindow) {
    makeCellar(kListBottles);
    openWindow();
    openList();
    clickRow(2);
    // Leaving asks once; Yes closes the main window, which takes the list with it and records
    // BottleList Open=True in the settings.
    prompter.expect(kLeave, Answer::Yes);
    click("cmdExit");
    QApplication::processEvents();
    ASSERT_TRUE(window.isNull());
    EXPECT_EQ(data::ReadIniValue(folder.filePath(data::kSettingsFile), "BottleList", "Open"),
              "True");

    openWindow();
    ASSERT_NE(list(), nullptr);
    EXPECT_TRUE(list()->isVisible());
    EXPECT_EQ(column(0), kByWinery);
    // Reopening restores the list, but on the view's first bottle, not on row 2 where it was.
    EXPECT_EQ(currentRow(), 0);  // the view opens on its first bottle, as always
}

// A list of a large view reads the rows in sight, never the whole view, and reaches its
// last row at once.
TEST_F(BottleListTest, LargeCellarIsReadByWindow) {
    constexpr int kBottleCount = 100'000;
    makeCellar({});
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        const QString count = QString::number(kBottleCount);
        // Wineries come from (i * 7919) % count, so winery order differs from insert order. For
        // example, i = 1 gives "Winery 007919" with Stock 1, value 1 and TotalValue 1. The totals
        // are stock times cost or value.
        ASSERT_SUCCEEDED(db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + count +
            ") INSERT INTO cabernet (Winery, Type, Stock, Cost, value, TotalCost, TotalValue) "
            "SELECT printf('Winery %06d', (i * 7919) % " +
            count + "), 'Merlot', i % 5, 10, i % 90, 10 * (i % 5), (i % 90) * (i % 5) FROM n"));
    }
    openWindow();
    openList();
    EXPECT_EQ(table()->model()->rowCount(), kBottleCount);
    const qint64 onOpening = list()->rowsRead();
    EXPECT_GT(onOpening, 0);
    // Opening reads at most two pages, not the 100,000 rows.
    EXPECT_LE(onOpening, 2 * browse::BottleListModel::kPageRows);

    keyInList(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(currentRow(), kBottleCount - 1);
    EXPECT_EQ(window->dataControl().absolutePosition(), kBottleCount - 1);
    EXPECT_EQ(cell(kBottleCount - 1, 0), text("txtWinery"));
    // Jumping to the last row reads at most two more pages.
    EXPECT_LE(list()->rowsRead(), onOpening + 2 * browse::BottleListModel::kPageRows);

    const double worth = stored("SELECT total(TotalValue) FROM cabernet").toDouble();
    // The expected total comes from SQL total() formatted with the test locale to two decimals;
    // the count shows a thousands separator.
    EXPECT_EQ(countLine(), QString("100,000 bottles in this view      Total value: $") +
                               locale.toString(worth, 'f', 2));
}

}  // namespace
}  // namespace vt::test
