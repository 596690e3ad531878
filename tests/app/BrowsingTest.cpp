/*
 * Tests of browsing in the main window without the list. They cover Back and Forward with their
 * end messages, and the status line, maturity advice and amount labels following the bottle. They
 * also check that leaving a changed bottle asks to save, that totals are written whatever the
 * answer, and that data control errors become one message. The last tests cover stored values
 * longer than a box's limit and Ctrl+End and Ctrl+Home from the boxes and the Notes. The prompter
 * records every message and answers the expected ones.
 */
#include "MainWindowFixture.h"

namespace vt::test {
namespace {

using platform::Answer;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";

// The third bottle has no Year, Cellar or Stock, so the empty-field display is tested.
const std::vector<Bottle> kThreeBottles = {
    {{"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cellar", "B3"},
     {"Cost", 22},
     {"value", 1234.5},
     {"Stock", 2},
     {"Mature", "2025"}},
    {{"Winery", "Beaulieu"},
     {"Type", "Merlot"},
     {"Year", "1990"},
     {"Cellar", "A12"},
     {"Cost", 12.5},
     {"value", 20},
     {"Stock", 0},
     {"Mature", "2019"}},
    {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Cost", 30}, {"value", 45}, {"Mature", "2030"}},
};

class BrowsingTest : public MainWindowTest {};

TEST_F(BrowsingTest, PreviousAndNextStopAtBothEndsWithTheirMessages) {
    makeCellar(kThreeBottles);
    openWindow();
    click("cmdBack");
    // Back on the first bottle shows the message and stays put.
    EXPECT_EQ(prompter.texts(), QStringList{"This is the first bottle!"});
    EXPECT_EQ(text("txtWinery"), "Acacia");
    click("cmdForward");
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    click("cmdForward");
    EXPECT_EQ(prompter.lastText(), "This is your last bottle!");
    EXPECT_EQ(prompter.buttons().last(), platform::Buttons::Ok);
    EXPECT_EQ(prompter.icons().last(), platform::Icon::None);
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_EQ(sounds.played().size(), 4);
}

TEST_F(BrowsingTest, StatusLineAdviceAmountAndTotalsFollowTheBottle) {
    makeCellar(kThreeBottles);
    openWindow();
    EXPECT_EQ(text("mnuCount"), "1995 Pinot Noir    Bin Location:  B3");
    EXPECT_EQ(text("lblAge"),
              "This bottle matures this year. Now is the best time to enjoy this bottle");
    // Label14 is value 1234.5 times Stock 2; Label17 is Cost 22 times 2 = 44; Label18 is 2469,
    // with no decimals.
    EXPECT_EQ(text("Label14"), "2,469.00");
    EXPECT_EQ(text("Label17"), "44");
    EXPECT_EQ(text("Label18"), "2469");

    click("cmdForward");
    EXPECT_EQ(text("mnuCount"), "1990 Merlot    Bin Location:  A12");
    EXPECT_EQ(
        text("lblAge"),
        "This bottle matured in 2019 and may be over the top. You should  enjoy this bottle ASAP");
    EXPECT_EQ(text("Label14"), "0.00");

    click("cmdForward");  // no stock: the amount of the bottle before stays
    // With no year and no bin, the separators stay around empty parts, and Mature 2030 gives no
    // advice.
    EXPECT_EQ(text("mnuCount"), " Cabernet    Bin Location:  ");
    EXPECT_EQ(text("lblAge"), "");
    EXPECT_EQ(text("Label14"), "0.00");
}

TEST_F(BrowsingTest, MaturityIsComparedAsTextWithTheCurrentYear) {
    // Compared as text, "30" sorts after any year beginning with 1 or 2, and "203" after any year
    // beginning "202", so neither gets advice; "1" sorts before every such year and counts as
    // matured.
    const std::pair<const char*, const char*> cases[] = {
        {"2025", "This bottle matures this year. Now is the best time to enjoy this bottle"},
        {"2030", ""},
        {"2019",
         "This bottle matured in 2019 and may be over the top. You should  enjoy this bottle ASAP"},
        {"30", ""},
        {"203", ""},
        {"1",
         "This bottle matured in 1 and may be over the top. You should  enjoy this bottle ASAP"},
    };
    std::vector<Bottle> bottles;
    for (const auto& [mature, advice] : cases) {
        // Single-digit names "0" to "5" keep the view in the order of the cases.
        const QString winery = QString::number(bottles.size());  // keeps the view in this order
        bottles.push_back({{"Winery", winery}, {"Mature", mature}, {"Cost", 1}, {"value", 1}});
    }
    makeCellar(bottles);
    openWindow();
    for (const auto& [mature, advice] : cases) {
        // ASSERT stops the loop if the view order ever differs from the cases.
        ASSERT_EQ(text("TxtMature"), mature);
        EXPECT_EQ(text("lblAge"), advice) << mature;
        QTest::mouseClick(widget("cmdForward"), Qt::LeftButton);
    }
}

TEST_F(BrowsingTest, ValueTakesTheCostAndLeavingAsksAboutTheChange) {
    makeCellar({{{"Winery", "Acacia"}, {"Cost", 12}, {"Stock", 3}},
                {{"Winery", "Beringer"}, {"Cost", 9}, {"value", 10}, {"Stock", 1}}});
    // Acacia has no value, so the value box takes the cost 12, which counts as a change; the first
    // question therefore comes while the window opens.
    prompter.expect(kChanged, Answer::No);  // activation moves to the last bottle and back
    openWindow();
    EXPECT_EQ(text("txtValue"), "12");
    // 12 times Stock 3 gives 36.00.
    EXPECT_EQ(text("Label14"), "36.00");

    prompter.expect(kChanged, Answer::Yes);
    click("cmdForward");
    // Yes stores the value taken from the cost and its total, 12 times 3 = 36.
    EXPECT_EQ(stored("SELECT value FROM cabernet WHERE Winery='Acacia'").toLongLong(), 12);
    EXPECT_EQ(stored("SELECT TotalValue FROM cabernet WHERE Winery='Acacia'").toLongLong(), 36);
}

TEST_F(BrowsingTest, TotalsAreWrittenWhateverTheAnswerAndEditsOnlyOnYes) {
    makeCellar(kThreeBottles);
    openWindow();
    typeInto("txtWinery", " Estate");
    prompter.expect(kChanged, Answer::No);
    click("cmdForward");
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=1").toString(), "Acacia");
    // No drops the winery edit, but TotalCost 22 times 2 = 44 and TotalValue 2469 are still
    // written.
    EXPECT_EQ(stored("SELECT TotalCost FROM cabernet WHERE ID=1").toLongLong(), 44);
    EXPECT_EQ(stored("SELECT TotalValue FROM cabernet WHERE ID=1").toLongLong(), 2469);

    typeInto("txtWinery", " Vineyard");
    prompter.expect(kChanged, Answer::Yes);
    click("cmdBack");
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=2").toString(), "Beaulieu Vineyard");
    EXPECT_EQ(text("txtWinery"), "Acacia");
}

TEST_F(BrowsingTest, EmptiedRatingBecomesZeroOnYesAndUnchangedBottlesAskNothing) {
    makeCellar({{{"Winery", "Acacia"}, {"Rating", 91}, {"Cost", 1}, {"value", 1}},
                {{"Winery", "Beringer"}, {"Rating", 80}, {"Cost", 1}, {"value", 1}}});
    openWindow();
    click("cmdForward");
    click("cmdBack");
    EXPECT_TRUE(prompter.texts().isEmpty());

    focus("txtRating");
    // Selecting all and deleting empties the rating; Yes then stores 0.
    edit("txtRating")->selectAll();
    QTest::keyClick(edit("txtRating"), Qt::Key_Backspace);
    ASSERT_EQ(text("txtRating"), "");
    prompter.expect(kChanged, Answer::Yes);
    click("cmdForward");
    EXPECT_EQ(stored("SELECT Rating FROM cabernet WHERE Winery='Acacia'").toLongLong(), 0);
}

TEST_F(BrowsingTest, TotalsWithoutACostAreEmptied) {
    // Without a Cost, Label17 stays empty and the stored TotalCost of 99 becomes NULL when the
    // window closes. TotalValue is value 10 times Stock 2 = 20.
    makeCellar({{{"Winery", "Acacia"}, {"value", 10}, {"Stock", 2}, {"TotalCost", 99}}});
    openWindow();
    EXPECT_EQ(text("Label17"), "");
    EXPECT_EQ(text("Label18"), "20");
    EXPECT_EQ(text("Label14"), "20.00");
    window->close();
    EXPECT_FALSE(stored("SELECT TotalCost FROM cabernet").isValid());
    EXPECT_EQ(stored("SELECT TotalValue FROM cabernet").toLongLong(), 20);
}

TEST_F(BrowsingTest, AmountIsZeroUntilABottleWithStockAndValueIsShown) {
    // No Stock, so the amount stays 0.00.
    makeCellar({{{"Winery", "Acacia"}, {"Cost", 10}, {"value", 10}}});
    openWindow();
    EXPECT_EQ(text("Label14"), "0.00");
    EXPECT_EQ(text("Label17"), "");
}

TEST_F(BrowsingTest, FailuresOfTheDataControlEndInOneMessage) {
    makeCellar(kThreeBottles);
    openWindow();
    window->dataControl().setRecordSource("SELECT * FROM cabernet ORDER BY Colour");
    (void)window->dataControl().refresh();
    // The error position is 1-based: "SELECT * FROM cabernet ORDER BY " is 32 characters, so
    // Colour starts at 33.
    EXPECT_EQ(prompter.texts(),
              QStringList{"Data error event hit err:Unknown column \"Colour\" at position 33"});
}

// A box's length limit is for typing: a longer stored value is shown whole, so an edit of
// the bottle stores nothing cut.
TEST_F(BrowsingTest, OverLongStoredValuesAreShownWholeAndKeptByEdits) {
    makeCellar({{{"Winery", "Acacia"},
                 {"Year", "19901"},
                 {"Rating", 92.5},
                 {"Mature", "20301"},
                 {"Cellar", "Rack 12, row 3, bin 7, left"}},
                {{"Winery", "Caymus"}}});
    openWindow();
    EXPECT_EQ(text("TxtVintage"), "19901");
    EXPECT_EQ(text("txtRating"), "92.5");
    EXPECT_EQ(text("TxtMature"), "20301");
    EXPECT_EQ(text("txtBin"), "Rack 12, row 3, bin 7, left");

    typeInto("txtWinery", " Estate");
    // Backspace removes the last character: 92.5 becomes 92.5's "92." shown and stored as 92.
    typeInto("txtRating", "\b");  // the rating, one digit shorter, is stored as shown
    prompter.expect(kChanged, Answer::Yes);
    click("cmdForward");
    EXPECT_EQ(stored("SELECT Year || '|' || Rating || '|' || Mature || '|' || Cellar || '|' || "
                     "Winery FROM cabernet WHERE ID=1"),
              "19901|92|20301|Rack 12, row 3, bin 7, left|Acacia Estate");

    // Deleting one digit leaves "1990", already at the box's limit, so the typed "7" is refused.
    click("cmdBack");  // a year shortened to the limit takes no fifth digit again
    QLineEdit* vintage = edit("TxtVintage");
    focus("TxtVintage");
    vintage->end(false);
    QTest::keyClick(vintage, Qt::Key_Backspace);
    QTest::keyClicks(vintage, "7");
    EXPECT_EQ(vintage->text(), "1990");
}

// Ctrl+End and Ctrl+Home show the last and the first bottle of the view from any box of
// the window, the box that has the focus after start-up included; in the Notes they move
// through the text, as in any text, and the bottle stays.
TEST_F(BrowsingTest, CtrlEndAndCtrlHomeGoToTheEndsOfTheViewFromTheBoxes) {
    std::vector<Bottle> bottles = kThreeBottles;
    // Two-line notes give Ctrl+End and Ctrl+Home somewhere to move inside the text.
    bottles[0][QStringLiteral("Comments")] = QStringLiteral("First line\nsecond line");
    makeCellar(bottles);
    openWindow();
    for (const char* box : {"txtType", "txtWinery", "txtCost", "txtRating", "txtBin"}) {
        SCOPED_TRACE(box);
        focus(box);
        // Sent to whichever widget has focus, as a user's key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(text("txtWinery"), "Caymus");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(text("txtWinery"), "Acacia");
    }

    auto* notes = find<QPlainTextEdit>("txtNotes");
    focus("txtNotes");
    QTextCursor cursor = notes->textCursor();
    // The cursor starts mid-text so that both moves are visible.
    cursor.setPosition(3);
    notes->setTextCursor(cursor);
    QTest::keyClick(notes, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(notes->textCursor().position(), notes->toPlainText().size());
    QTest::keyClick(notes, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(notes->textCursor().position(), 0);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

}  // namespace
}  // namespace vt::test
