#include <sqlite3.h>

#include <QApplication>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/CountingLockWaitClock.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using platform::Answer;
using platform::Icon;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";
const QString kLeave = "Are you sure you want to leave your cellar?";
const QString kReadOnly =
    "This cellar can only be read: the file Wine.mdb is read-only. You can look through your "
    "bottles, but changes to them cannot be saved. To change your cellar, leave Vintrove, make "
    "Wine.mdb writable and start Vintrove again.";
const QString kNotSaved = "The changes to this bottle could not be saved. ";
const QString kInUse = db::failureInWords(SQLITE_BUSY);
const QString kMoveAnyway =
    "\n\nGo on anyway and lose your unsaved changes to this bottle? Choose No to stay on this "
    "bottle with your changes.";
const QString kCloseAnyway =
    "\n\nClose Vintrove anyway and lose your unsaved changes to this bottle? Choose No to keep "
    "the window open with your changes.";

// Totals as the display works them out, so that browsing has nothing to write.
const std::vector<Bottle> kKeptTotals = {
    {{"Winery", "Acacia"},
     {"Cost", 22},
     {"value", 30},
     {"Stock", 2},
     {"TotalCost", 44},
     {"TotalValue", 60}},
    {{"Winery", "Caymus"},
     {"Cost", 10},
     {"value", 10},
     {"Stock", 1},
     {"TotalCost", 10},
     {"TotalValue", 10}},
};
// Totals never worked out: showing each bottle makes them due.
const std::vector<Bottle> kDueTotals = {
    {{"Winery", "Acacia"}, {"Cost", 22}, {"value", 30}, {"Stock", 2}},
    {{"Winery", "Caymus"}, {"Cost", 10}, {"value", 10}, {"Stock", 1}},
};

class FailedWriteTest : public MainWindowTest {
protected:
    // A second connection to the cellar, as another program would hold it.
    db::Database& otherProgram() {
        if (!other_.isOpen()) {
            EXPECT_SUCCEEDED(other_.open(folder.filePath(data::kDatabaseFile)));
        }
        return other_;
    }
    // Every later write of a bottle fails: another program holds the cellar's write lock.
    // (A trigger in the file cannot stand in for it: the program runs none.)
    void refuseUpdates() { ASSERT_SUCCEEDED(otherProgram().exec("BEGIN IMMEDIATE")); }
    bool closeWindow() {
        const bool closed = window->close();
        QApplication::processEvents();
        return closed;
    }

private:
    db::Database other_;
};

TEST_F(FailedWriteTest, ReadOnlyCellarIsBrowsedAndLeftWithoutAWrite) {
    // Due totals, and a value that showing the bottle fills in: no edits of the user's.
    makeCellar({kDueTotals[0], {{"Winery", "Caymus"}, {"Cost", 10}, {"Stock", 1}}});
    readOnlyCellar = true;
    openWindow();
    click("cmdForward");
    click("cmdBack");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(text("Label14"), "60.00");

    typeInto("txtWinery", " Estate");  // the first edit says once that it cannot be kept
    typeInto("txtRating", "90");
    EXPECT_EQ(prompter.texts(), QStringList{kReadOnly});
    EXPECT_EQ(prompter.buttons().last(), platform::Buttons::Ok);
    click("cmdForward");  // no question: nothing can be saved
    EXPECT_EQ(text("txtWinery"), "Caymus");
    click("cmdNew");
    click("cmdDelete");
    EXPECT_EQ(prompter.texts(), QStringList({kReadOnly, kReadOnly, kReadOnly}));
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::Browsing);

    prompter.expect(kLeave, Answer::Yes);
    click("cmdExit");
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet WHERE TotalCost IS NULL AND Rating IS NULL "
                     "AND Winery IN ('Acacia', 'Caymus')"),
              2);
}

TEST_F(FailedWriteTest, LockedCellarAtStartIsToldInWordsAndTheWindowCanBeLeft) {
    makeCellar(kKeptTotals);
    ASSERT_SUCCEEDED(otherProgram().exec("BEGIN EXCLUSIVE"));
    prompter.answer(Answer::Cancel);
    openWindow();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.buttons().value(0), platform::Buttons::RetryCancel);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Data error event hit err:Couldn't read"));
    EXPECT_TRUE(prompter.texts()[0].endsWith(db::failureInWords(SQLITE_BUSY)));
    EXPECT_FALSE(widget("cmdNew")->isEnabled());
    prompter.expect(kLeave, Answer::Yes);
    click("cmdExit");
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
}

// Answers as the scripted prompter does, and lets the other program go when the user is
// offered Retry, as one who closed it meanwhile.
class ClosingOtherProgram : public platform::Prompter {
public:
    ClosingOtherProgram(ScriptedPrompter& script, db::Database& other)
        : script_(script), other_(other) {}
    Answer ask(const QString& text, platform::Buttons buttons, Icon icon) override {
        if (buttons == platform::Buttons::RetryCancel) other_.close();
        return script_.ask(text, buttons, icon);
    }

private:
    ScriptedPrompter& script_;
    db::Database& other_;
};

TEST_F(FailedWriteTest, CellarLockedAtStartOffersRetryAndOpensOnceFree) {
    makeCellar(kKeptTotals);
    ASSERT_SUCCEEDED(otherProgram().exec("BEGIN EXCLUSIVE"));
    const QString locked = "Data error event hit err:Couldn't read";
    prompter.answer(Answer::Retry);
    ClosingOtherProgram closing(prompter, otherProgram());
    app::AppContext context = makeContext();
    context.prompter = &closing;
    window = new app::MainWindow(context, &host);
    window->load();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(locked));
    EXPECT_TRUE(prompter.texts()[0].endsWith(db::failureInWords(SQLITE_BUSY)));
    EXPECT_EQ(prompter.buttons().value(0), platform::Buttons::RetryCancel);
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::Browsing);
    EXPECT_EQ(bottleCount(), 2);
    EXPECT_TRUE(widget("cmdNew")->isEnabled());
}

TEST_F(FailedWriteTest, RefusedWriteOnAMoveOffersToGoOnOrToStay) {
    makeCellar(kKeptTotals);
    openWindow();
    ASSERT_SUCCEEDED(otherProgram().exec("BEGIN IMMEDIATE"));  // held past the wait
    typeInto("txtWinery", " Estate");
    const QString reason = kNotSaved + db::failureInWords(SQLITE_BUSY);

    prompter.expect(kChanged, Answer::Yes);
    prompter.expect(reason + kMoveAnyway, Answer::No);
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Acacia Estate");  // stays, with the edit
    EXPECT_EQ(prompter.icons().last(), Icon::Exclamation);

    prompter.expect(kChanged, Answer::Yes);
    prompter.expect(reason + kMoveAnyway, Answer::Yes);
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    ASSERT_SUCCEEDED(otherProgram().exec("ROLLBACK"));
    click("cmdBack");  // the dropped edit is not written later
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=1"), "Acacia");
}

// Another program in the middle of reading lets the write begin but not commit: the save
// waits the one lock wait in all, then is refused in words and changes nothing.
TEST_F(FailedWriteTest, SaveBesideAReadingProgramWaitsOnceAndIsRefused) {
    makeCellar(kKeptTotals);
    openWindow();
    db::Result<db::Statement> reading = otherProgram().prepare("SELECT * FROM cabernet");
    ASSERT_TRUE(reading.ok());
    ASSERT_TRUE(reading.value().step().value());
    CountingLockWaitClock lockClock;
    typeInto("txtWinery", " Estate");

    prompter.expect(kChanged, Answer::Yes);
    prompter.expect(kNotSaved + kInUse + kMoveAnyway, Answer::Yes);
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_GT(lockClock.slept, 0);
    EXPECT_LE(lockClock.slept, db::kLockWaitMilliseconds);
    reading.value().reset();
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=1"), "Acacia");
}

TEST_F(FailedWriteTest, RefusedWriteOnCloseOffersToCloseAnyway) {
    makeCellar(kKeptTotals);
    openWindow();
    refuseUpdates();
    typeInto("txtWinery", " Estate");

    prompter.expect(kChanged, Answer::Yes);
    prompter.expect(kNotSaved + kInUse + kCloseAnyway, Answer::No);
    EXPECT_FALSE(closeWindow());
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(text("txtWinery"), "Acacia Estate");
    // Yes loses the edits, so Enter alone must not choose it.
    EXPECT_EQ(prompter.buttons().last(), platform::Buttons::YesNoDefaultNo);

    prompter.expect(kChanged, Answer::Yes);
    prompter.expect(kNotSaved + kInUse + kCloseAnyway, Answer::Yes);
    EXPECT_TRUE(closeWindow());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=1"), "Acacia");
}

// Totals that cannot be written are let go without a word: they are worked out again
// whenever the bottle is shown, and nothing the user typed is lost with them.
TEST_F(FailedWriteTest, DueTotalsThatCannotBeWrittenNeverStopTheUser) {
    makeCellar(kDueTotals);
    refuseUpdates();
    openWindow();  // the first bottle is left and shown again as the window activates
    EXPECT_TRUE(prompter.texts().isEmpty());
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    typeInto("txtWinery", " Vineyards");
    prompter.expect(kChanged, Answer::No);  // No leaves only the totals due
    click("cmdBack");
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    EXPECT_TRUE(closeWindow());
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet WHERE TotalCost IS NULL"), 2);
}

TEST_F(FailedWriteTest, NewBottleThatCannotBeAddedStaysToBeSavedAgainOrCancelled) {
    makeCellar(kKeptTotals);
    openWindow();
    refuseUpdates();
    click("cmdNew");
    typeInto("txtWinery", "Opus One");
    click("cmdSave");
    EXPECT_EQ(prompter.texts(), QStringList{"Data error event hit err:The new bottle could not "
                                            "be added. " +
                                            kInUse});
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::NewBottle);
    EXPECT_EQ(text("txtWinery"), "Opus One");
    click("cmdCancel");
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::Browsing);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(bottleCount(), 2);
}

}  // namespace
}  // namespace vt::test
