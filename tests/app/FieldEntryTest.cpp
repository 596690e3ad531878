/*
 * Tests how the main window's entry boxes handle typed, pasted and dropped text: numeric boxes
 * refuse keys that would stop the text reading as a number, the vintage and purchase date are
 * checked when left, an empty value takes the cost, the full bin box warns, and the wine type
 * completes as it is typed. Every test starts from SetUp, which builds a two-bottle cellar, opens
 * the window and presses New, so each box is typed into on a blank bottle. TearDown presses Cancel
 * before the base fixture's teardown. Refusals are counted through the texts the scripted prompter
 * records.
 */
#include <QClipboard>

#include "MainWindowFixture.h"
#include "platform/Threed.h"
#include "support/WidgetEvents.h"

namespace vt::test {
namespace {

// The prompter records this text once for each key a numeric box refuses, so a case's refusal
// count is the number of copies expected.
const QString kNumeric = "You must enter a numeric value";

class FieldEntryTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar({{{"Winery", "Acacia"}, {"Cost", 5}, {"value", 5}, {"Stock", 1}},
                    {{"Winery", "Caymus"}, {"Cost", 7}, {"value", 7}, {"Stock", 1}}});
        openWindow();
        // New gives a blank bottle, so a box's text after typing is only what that test typed.
        click("cmdNew");  // a blank bottle to type into
    }
    void TearDown() override {
        // Cancel leaves the new bottle unsaved, returning the window to browsing before the base
        // fixture tears it down.
        click("cmdCancel");
        MainWindowTest::TearDown();
    }
    platform::SSPanel* caption(const char* name) const { return find<platform::SSPanel>(name); }
};

TEST_F(FieldEntryTest, NumericBoxesTakeOnlyKeysThatKeepANumber) {
    // One row of the key rule: the box, the keys typed one at a time, the text the box then shows
    // and how many keys were refused with the numeric message.
    struct Case {
        const char* box;
        QString keys;
        QString shown;
        int refused;
    };
    // Each key is judged on the text it would make. For "1e5" in txtValue, "1" passes, "1e" is not
    // a number and is refused, and "15" passes: the box shows "15" with one refusal.
    const Case cases[] = {
        {"txtCost", "a", "", 1},
        {"txtCost", "12.5", "12.5", 0},
        {"txtCost", "12.5.", "12.5", 1},
        {"txtCost", "-3", "3", 1},  // a sign alone does not read as a number
        {"txtValue", "1e5", "15", 1},
        {"TxtInventory", "4x8", "48", 1},
        {"txtRating", "9 5", "9 ", 1},    // a blank may end a number, not stand inside one
        {"txtRating", "1005", "100", 0},  // the fourth digit passes and the box refuses it
        {"TxtMature", "20301", "2030", 0},
        {"TxtVintage", "x", "x", 0},   // the first character is free
        {"TxtVintage", "x1", "x", 1},  // ...and then nothing reads as a number
        {"TxtVintage", "1992", "1992", 0},
    };
    // The box and the prompter are cleared for each case, so one case's text or messages never
    // count toward the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " <- " + c.keys.toStdString());
        edit(c.box)->clear();
        prompter.clear();
        typeInto(c.box, c.keys);
        EXPECT_EQ(text(c.box), c.shown);
        // QStringList(n, text) holds n copies of text, so a case with no refusal expects an empty
        // list.
        EXPECT_EQ(prompter.texts(), QStringList(c.refused, kNumeric));
    }
    edit("TxtVintage")->clear();
}

// Backspace passes even where the result reads as nothing. A key is judged as if added at the end:
// "." typed before "5" is judged as "5.", a number, so it is taken and the box shows ".5" without
// a message.
TEST_F(FieldEntryTest, BackspaceIsAlwaysTakenAndKeysAreTestedAsIfAppended) {
    typeInto("TxtVintage", "x");
    QTest::keyClick(edit("TxtVintage"), Qt::Key_Backspace);
    EXPECT_EQ(text("TxtVintage"), "");

    typeInto("txtCost", "5");
    edit("txtCost")->setCursorPosition(0);
    QTest::keyClicks(edit("txtCost"), ".");
    EXPECT_EQ(text("txtCost"), ".5");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// A paste is judged as a whole: "$12.50" is refused with one message and nothing of it is kept,
// while "12.50" goes in unchanged.
TEST_F(FieldEntryTest, PastesIntoNumberBoxesFollowTheKeyRule) {
    QApplication::clipboard()->setText("$12.50");
    focus("txtCost");
    QTest::keyClick(widget("txtCost"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text("txtCost"), "");
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});

    QApplication::clipboard()->setText("12.50");
    QTest::keyClick(widget("txtCost"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text("txtCost"), "12.50");
}

// The drop reports a copy even when its text is refused. Dropped at the front of "5", "abc" leaves
// "5" with one message, and "1" is inserted there to give "15".
TEST_F(FieldEntryTest, TextDroppedOnNumberBoxesFollowsTheKeyRule) {
    typeInto("txtCost", "5");
    QLineEdit* cost = edit("txtCost");
    const QPoint front(1, cost->height() / 2);
    EXPECT_EQ(sendTextDrop(cost, "abc", front), Qt::CopyAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("txtCost"), "5");
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});

    EXPECT_EQ(sendTextDrop(cost, "1", front), Qt::CopyAction);
    QCoreApplication::processEvents();
    EXPECT_EQ(text("txtCost"), "15");
}

// Leaving the vintage box with "199" is refused: the message shows, focus stays in the box and its
// caption stays red. An empty box is left without a word.
TEST_F(FieldEntryTest, VintageMustBeCompleteWhenLeft) {
    typeInto("TxtVintage", "199");
    focus("txtWinery");
    EXPECT_EQ(prompter.texts(), QStringList{" You must enter the complete year such as 1992"});
    EXPECT_TRUE(edit("TxtVintage")->hasFocus());
    EXPECT_EQ(text("TxtVintage"), "199");
    EXPECT_EQ(caption("Label3")->captionColor(), QColor(255, 0, 0)) << "back in the box";

    prompter.clear();
    edit("TxtVintage")->clear();
    focus("txtWinery");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// A date that reads is rewritten in the short form on leaving ("1-1-97" becomes "1/1/97"); one
// that does not is named in the message, emptied, and keeps the focus.
TEST_F(FieldEntryTest, PurchaseDateIsRewrittenInTheShortFormOrRefused) {
    typeInto("txtPDate", "1-1-97");
    focus("txtWinery");
    EXPECT_EQ(text("txtPDate"), "1/1/97");
    EXPECT_TRUE(prompter.texts().isEmpty());

    edit("txtPDate")->clear();
    typeInto("txtPDate", "tomorrow");
    focus("txtWinery");
    EXPECT_EQ(
        prompter.texts(),
        QStringList{"tomorrow is not a valid date format. Please use format such as 1-1-97. "});
    EXPECT_EQ(text("txtPDate"), "");
    EXPECT_TRUE(edit("txtPDate")->hasFocus());
}

// "12-31-29" is stored as 2029-12-31 while the box shows it as "12/31/29".
TEST_F(FieldEntryTest, PurchaseDateIsStoredAsAnIsoDate) {
    typeInto("txtWinery", "Dated");
    typeInto("txtPDate", "12-31-29");
    click("cmdSave");
    EXPECT_EQ(stored("SELECT PDate FROM cabernet WHERE Winery='Dated'").toString(), "2029-12-31");
    EXPECT_EQ(text("txtPDate"), "12/31/29");
    // Saving ends the new bottle, so New is pressed again for TearDown's Cancel to leave.
    click("cmdNew");
}

// Focus passes through the empty value box and out of it; on leaving, the box takes the cost,
// 14.25.
TEST_F(FieldEntryTest, EmptyValueTakesTheCostWhenLeft) {
    typeInto("txtCost", "14.25");
    focus("txtValue");
    focus("txtWinery");
    EXPECT_EQ(text("txtValue"), "14.25");
}

// The bin box holds 20 characters. At the limit, any further key shows the warning and changes
// nothing, and Backspace warns too, making two messages, yet still deletes the last character.
TEST_F(FieldEntryTest, FullBinBoxWarnsOnEveryKeyAndBackspaceStillDeletes) {
    typeInto("txtBin", "Rack 12, row 3, bin7");
    ASSERT_EQ(text("txtBin").size(), 20);
    EXPECT_TRUE(prompter.texts().isEmpty());
    QTest::keyClicks(widget("txtBin"), "x");
    EXPECT_EQ(prompter.texts(), QStringList{" you must shorten your bin location description"});
    EXPECT_EQ(text("txtBin"), "Rack 12, row 3, bin7");
    QTest::keyClick(widget("txtBin"), Qt::Key_Backspace);
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(text("txtBin"), "Rack 12, row 3, bin");
}

// Tab and Shift+Tab move focus out of the full box with no warning, and its text is kept whole.
TEST_F(FieldEntryTest, TabAndShiftTabLeaveAFullBinBoxWithoutAWarning) {
    typeInto("txtBin", "Rack 12, row 3, bin7");
    QTest::keyClick(widget("txtBin"), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), widget("txtBin"));
    focus("txtBin");
    QTest::keyClick(widget("txtBin"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), widget("txtBin"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(text("txtBin"), "Rack 12, row 3, bin7");
}

// Each key completes the text to the first wine in the list starting with what was typed,
// selecting the completed part so the next key replaces it. "p" gives "Petite Syrah" and "po"
// gives "Poilly Vinzelles". "pot" matches no wine and stays as typed, and Backspace removes one
// typed character.
TEST_F(FieldEntryTest, TypeAheadCompletesFromTheListOfWines) {
    focus("txtType");
    QWidget* box = QApplication::focusWidget();
    auto line = find<QComboBox>("txtType")->lineEdit();
    QTest::keyClicks(box, "p");
    EXPECT_EQ(text("txtType"), "Petite Syrah");
    EXPECT_EQ(line->selectedText(), "etite Syrah");
    QTest::keyClicks(QApplication::focusWidget(), "o");
    EXPECT_EQ(text("txtType"), "Poilly Vinzelles");
    EXPECT_EQ(line->selectedText(), "illy Vinzelles");
    QTest::keyClicks(QApplication::focusWidget(), "t");
    EXPECT_EQ(text("txtType"), "Pot");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(text("txtType"), "Po");
}

// While a box has the focus, its caption panel is red with emphasis 1. Moving focus to Save turns
// it back to black with emphasis 0.
TEST_F(FieldEntryTest, CaptionOfTheBoxInFocusTurnsRed) {
    const std::pair<const char*, const char*> boxes[] = {
        {"txtType", "label1"},       {"txtWinery", "Label2"},    {"TxtVintage", "Label3"},
        {"txtAppelation", "Label4"}, {"txtPOP", "LABEL7"},       {"txtCost", "Label6"},
        {"txtValue", "label15"},     {"TxtInventory", "Label8"}, {"txtPDate", "Label5"},
        {"txtLocation", "Label11"},  {"txtNotes", "Label13"},    {"txtRating", "label12"},
        {"TxtMature", "Label10"},    {"txtBin", "label16"},
    };
    for (const auto& [box, panel] : boxes) {
        focus(box);
        EXPECT_EQ(caption(panel)->captionColor(), QColor(255, 0, 0)) << box;
        EXPECT_EQ(caption(panel)->emphasis(), 1) << box;
        focus("cmdSave");
        EXPECT_EQ(caption(panel)->captionColor(), QColor(Qt::black)) << box;
        EXPECT_EQ(caption(panel)->emphasis(), 0) << box;
    }
    EXPECT_EQ(caption("Label2")->caption(), "Winery");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

}  // namespace
}  // namespace vt::test
