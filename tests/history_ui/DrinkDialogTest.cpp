/*
 * Drives the take-out dialog with real key presses and clicks against a one-bottle cellar file.
 * The tests cover what the dialog shows on opening, the limits of its bottle-count and rating
 * boxes, and what OK, Cancel and Escape write. Messages go to a ScriptedPrompter instead of
 * message boxes, so each test can read the text shown, and TearDown fails any test that leaves a
 * scripted answer unused. Results are read back through new read-only connections, so they show
 * what the dialog actually wrote to the file.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "history/DrinkDialog.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

using history::DrinkDialog;

// The message shown each time a key would leave no number in the rating box.
const QString kNumeric = "You must enter a numeric value";
// Appended after a blank line to every refusal shown when OK is pressed.
const QString kNothingTakenOut =
    "Nothing was taken out of the cellar. Correct what is wrong and press OK again, or press "
    "Cancel to leave the bottle as it is.";
// A fixed today makes the opening date and its US-format text predictable.
const QDate kToday(2025, 6, 1);

// The dialog on the first bottle of a small cellar, shown as the main window shows it.
class DrinkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.filePath(data::kDatabaseFile);
        // Three bottles at a cost of 20 and a value of 30, with totals of 60 and 90 to match, so
        // changes to the totals can be checked.
        makeCellarWithBottles(path_, {{{"ID", 1},
                                       {"Type", "Cabernet Sauvignon"},
                                       {"Winery", "Beaulieu"},
                                       {"Year", "1994"},
                                       {"Cost", 20},
                                       {"value", 30},
                                       {"Stock", 3},
                                       {"TotalCost", 60},
                                       {"TotalValue", 90}}});
    }
    void TearDown() override {
        EXPECT_EQ(prompter_.remainingAnswers(), 0) << "scripted answers left unused";
    }

    // Replaces any earlier dialog, so a loop can call it once per case. onHand is what the dialog
    // is told, not the stock in the file, which lets a test give it an out-of-date count.
    void open(qint64 onHand = 3) {
        dialog_ = std::make_unique<DrinkDialog>(
            history::DrinkContext{&prompter_, path_, 1, "1994 Beaulieu Cabernet Sauvignon", onHand,
                                  kToday, QLocale(QLocale::English, QLocale::UnitedStates)});
        dialog_->show();
        // Waits until the window is active so keyboard input reaches it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    }
    template <typename T>
    T* find(const char* name) const {
        T* widget = dialog_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Focuses the widget first so the simulated keys pass through its validation like real typing.
    void typeInto(const char* name, const QString& keys) {
        QWidget* box = find<QWidget>(name);
        box->setFocus();
        QTest::keyClicks(box, keys);
    }
    void pressOk() { QTest::mouseClick(find<QAbstractButton>("okButton"), Qt::LeftButton); }
    // A new read-only connection per query; returns the first value of the first row, or an empty
    // QVariant when there is no row.
    QVariant stored(const QString& sql) const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(path_, db::Database::OpenMode::ExistingReadOnly));
        auto statement = db.prepare(sql);
        if (!statement || !statement.value().step().value_or(false)) return {};
        return statement.value().value(0);
    }
    std::vector<data::HistoryEntry> history() const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(path_, db::Database::OpenMode::ExistingReadOnly));
        // An unreadable history gives an empty list, which the tests count as no rows.
        return data::readHistory(db).value_or({});
    }

    TempFolder folder_;
    QString path_;
    ScriptedPrompter prompter_;
    std::unique_ptr<DrinkDialog> dialog_;
};

TEST_F(DrinkDialogTest, OpensOnTheWineWithOneBottleDrunkToday) {
    open();
    EXPECT_EQ(dialog_->windowTitle(), "Drink a Bottle");
    EXPECT_EQ(find<QLabel>("lblWine")->text(), "1994 Beaulieu Cabernet Sauvignon");
    EXPECT_EQ(find<QDateEdit>("dtpDate")->date(), kToday);
    EXPECT_TRUE(find<QDateEdit>("dtpDate")->calendarPopup());
    // The date shows in the US short form, month/day/year.
    EXPECT_EQ(find<QDateEdit>("dtpDate")->text(), "6/1/2025");
    EXPECT_EQ(find<QSpinBox>("spnBottles")->value(), 1);
    QStringList reasons;
    for (int i = 0; i < find<QComboBox>("cboReason")->count(); ++i) {
        reasons << find<QComboBox>("cboReason")->itemText(i);
    }
    // The reasons come in a fixed order, with Drunk chosen first.
    EXPECT_EQ(reasons, (QStringList{"Drunk", "Given away", "Sold", "Broken or spoilt", "Other"}));
    EXPECT_EQ(find<QComboBox>("cboReason")->currentText(), "Drunk");
    EXPECT_EQ(find<QLineEdit>("txtRating")->text(), "");
}

// The arrows and typing stop at the bottles on hand, and never go below one.
TEST_F(DrinkDialogTest, HowManyGoesFromOneToTheBottlesOnHand) {
    // With one bottle on hand the box cannot move at all; with three it stops at three.
    for (const qint64 onHand : {1, 3}) {
        open(onHand);
        QSpinBox* count = find<QSpinBox>("spnBottles");
        count->setFocus();
        for (int i = 0; i < 5; ++i) QTest::keyClick(count, Qt::Key_Up);
        EXPECT_EQ(count->value(), onHand);
        for (int i = 0; i < 5; ++i) QTest::keyClick(count, Qt::Key_Down);
        EXPECT_EQ(count->value(), 1);
        count->selectAll();
        // Typing 9 over the whole value is clamped to at most the bottles on hand.
        QTest::keyClicks(count, "9");
        count->interpretText();
        EXPECT_LE(count->value(), onHand);
    }
}

// The rating box takes keys as the main window's Rating box does: a key that would not
// leave a number is refused with its message, and three characters at most.
TEST_F(DrinkDialogTest, RatingBoxTakesWhatTheRatingFieldTakes) {
    struct Case {
        const char* keys;
        const char* shown;
        int refusals;
    };
    // Each case lists the keys typed, the text left and the number of refusals. '1000' stops at
    // three characters, and a letter before or after a digit is dropped with one message.
    const Case cases[] = {{"92", "92", 0}, {"1000", "100", 0}, {"9a", "9", 1}, {"x5", "5", 1}};
    for (const Case& c : cases) {
        open();
        // The prompter outlives each dialog, so earlier texts are cleared before this case's
        // refusals are counted.
        prompter_.clear();
        typeInto("txtRating", c.keys);
        EXPECT_EQ(find<QLineEdit>("txtRating")->text(), c.shown) << c.keys;
        EXPECT_EQ(prompter_.texts(), QStringList(c.refusals, kNumeric)) << c.keys;
    }
}

// OK takes the bottles out only with a rating from 1 to 100, or none; otherwise it says why
// and stays open with nothing written.
TEST_F(DrinkDialogTest, OkTakesARatingFromOneToAHundredOrNone) {
    struct Case {
        const char* typed;
        bool taken;
        QVariant storedRating;
    };
    // An empty box stores NULL, and 1 and 100 are the ends of the range. 0, 101 and 2.5 get into
    // the box but are refused at OK.
    const Case cases[] = {{"", true, QVariant()}, {"1", true, 1},     {"100", true, 100},
                          {"0", false, {}},       {"101", false, {}}, {"2.5", false, {}}};
    const QString refusal =
        "The rating must be a whole number from 1 to 100.\n\n" + kNothingTakenOut;
    for (const Case& c : cases) {
        open();
        prompter_.clear();
        typeInto("txtRating", c.typed);
        pressOk();
        // The dialog closes when bottles are taken out and stays visible when it refuses.
        EXPECT_EQ(dialog_->isVisible(), !c.taken) << c.typed;
        EXPECT_EQ(prompter_.texts(), c.taken ? QStringList{} : QStringList{refusal}) << c.typed;
        // Stock goes from 3 to 2 on success and stays at 3 on refusal.
        EXPECT_EQ(stored("SELECT Stock FROM cabernet"), c.taken ? 2 : 3) << c.typed;
        EXPECT_EQ(history().size(), c.taken ? 1u : 0u) << c.typed;
        if (c.taken) {
            EXPECT_EQ(stored("SELECT Rating FROM consumed"), c.storedRating) << c.typed;
        }
        // Resets stock and clears the history through a writable connection, because each case
        // expects three bottles and an empty history.
        db::Database db;  // as it was, for the next case
        ASSERT_SUCCEEDED(db.open(path_));
        ASSERT_SUCCEEDED(db.exec("UPDATE cabernet SET Stock = 3; DELETE FROM consumed"));
    }
}

TEST_F(DrinkDialogTest, OkLowersTheStockAndWritesTheEvening) {
    open();
    // Set directly, since the date and count need no typing checks here.
    find<QDateEdit>("dtpDate")->setDate(QDate(2025, 5, 30));
    find<QSpinBox>("spnBottles")->setValue(2);
    find<QComboBox>("cboReason")->setCurrentText("Given away");
    typeInto("txtOccasion", "Anna's birthday");
    typeInto("txtNote", "Cassis, still firm.");
    // Return in the note adds a line break rather than pressing OK, as the stored note shows.
    QTest::keyClick(find<QWidget>("txtNote"), Qt::Key_Return);
    QTest::keyClicks(find<QWidget>("txtNote"), "Decant an hour.");
    typeInto("txtRating", "92");
    pressOk();
    EXPECT_EQ(dialog_->result(), QDialog::Accepted);
    EXPECT_EQ(dialog_->bottlesTakenOut(), 2);
    EXPECT_TRUE(prompter_.texts().isEmpty()) << prompter_.texts().join('|').toStdString();
    // Stock is 3 - 2 = 1, and the totals drop to 1 × 20 and 1 × 30.
    EXPECT_EQ(stored("SELECT Stock || '/' || TotalCost || '/' || TotalValue FROM cabernet"),
              "1/20/30");
    const std::vector<data::HistoryEntry> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, QDate(2025, 5, 30));
    EXPECT_EQ(rows[0].bottles, 2);
    // The caption Given away is stored as the Gift reason.
    EXPECT_EQ(rows[0].reason, data::TakeOutReason::Gift);
    EXPECT_EQ(rows[0].occasion, "Anna's birthday");
    EXPECT_EQ(rows[0].note, "Cassis, still firm.\nDecant an hour.");
    EXPECT_EQ(rows[0].rating, 92);
    // The history row keeps its own copy of the winery.
    EXPECT_EQ(rows[0].winery, "Beaulieu");
}

TEST_F(DrinkDialogTest, CancelAndEscapeChangeNothing) {
    for (const bool escape : {false, true}) {
        open();
        typeInto("txtNote", "never mind");
        if (escape) {
            // Escape goes to a different field from the one typed in, so it closes the dialog
            // whichever field has focus.
            QTest::keyClick(find<QWidget>("txtOccasion"), Qt::Key_Escape);
        } else {
            QTest::mouseClick(find<QAbstractButton>("cancelButton"), Qt::LeftButton);
        }
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog_->isVisible());
        // Nothing typed before closing reaches the file.
        EXPECT_EQ(stored("SELECT Stock FROM cabernet"), 3);
        EXPECT_TRUE(history().empty());
    }
}

// Another program took bottles out while the dialog was open: OK is refused with the
// bottles there are, and the dialog stays with what was typed.
TEST_F(DrinkDialogTest, RefusedTakeOutLeavesTheDialogOpenAndTheFileAsItWas) {
    open();
    {
        // A separate connection lowers the file's stock to 1 while the dialog still counts 3. It
        // is scoped so it goes away before OK is pressed.
        db::Database other;
        ASSERT_SUCCEEDED(other.open(path_));
        ASSERT_SUCCEEDED(other.exec("UPDATE cabernet SET Stock = 1"));
    }
    // Two is within the dialog's limit of 3 but more than the file now holds.
    find<QSpinBox>("spnBottles")->setValue(2);
    typeInto("txtNote", "a fine evening");
    pressOk();
    EXPECT_TRUE(dialog_->isVisible());
    // The refusal counts the bottles in the file, not the number the dialog was opened with.
    EXPECT_EQ(prompter_.texts(),
              QStringList{"There is only 1 bottle of this wine on hand.\n\n" + kNothingTakenOut});
    // The typed note is kept, so OK can be pressed again after a correction.
    EXPECT_EQ(find<QPlainTextEdit>("txtNote")->toPlainText(), "a fine evening");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet"), 1);
    EXPECT_TRUE(history().empty());
}

}  // namespace
}  // namespace vt::test
