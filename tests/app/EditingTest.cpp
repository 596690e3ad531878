/*
 * Drives the main window through new, save, cancel and delete, with the fixture's prompter
 * answering the questions. Each step checks both the stored rows and the visible layout.
 * layoutSeen flattens the state of frames, buttons, menus and focus into one string. Four static
 * strings give the expected layouts for browsing, for an empty cellar and for new entry from
 * either, so a mismatch shows which controls differ. The test that rebuilds the cellar within one
 * run closes the data control and deletes the window between cases.
 */
#include <QMenu>

#include "MainWindowFixture.h"

namespace vt::test {
namespace {

using app::MainWindow;
using platform::Answer;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";
const QString kEmptyBottle =
    "You have not entered any information to save. Do you really want to save this empty bottle?";
const QString kDelete =
    "Are you sure you want to remove this bottle? If you answer Yes, this record will be "
    "permanently deleted.";

// Two bottles with cost, value and stock; the window opens on Acacia, and cmdForward moves to
// Caymus.
const std::vector<Bottle> kTwoBottles = {
    {{"Winery", "Acacia"}, {"Type", "Pinot Noir"}, {"Cost", 22}, {"value", 25}, {"Stock", 3}},
    {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Cost", 30}, {"value", 45}, {"Stock", 2}},
};

class EditingTest : public MainWindowTest {
protected:
    // What the user sees of the layout: every control the layout table names.
    QString layoutSeen() const {
        // Each control appears as its name plus "+" or "-"; menus add "v" or "h" for visible or
        // hidden before the enabled mark, so "mnuSorth-" is a hidden, disabled Sort menu.
        QStringList seen;
        auto state = [&](const char* name, bool on) { seen << QString(name) + (on ? "+" : "-"); };
        // The frames count as shown only when all three are visible; the value pair below works
        // the same way.
        state("frames", widget("SSFrame5")->isVisible() && widget("SSFrame6")->isVisible() &&
                            widget("SSFrame7")->isVisible());
        state("value", widget("Label9")->isVisible() && widget("Label14")->isVisible());
        for (const char* button :
             {"cmdNew", "cmdSave", "cmdCancel", "cmdExit", "cmdBack", "cmdForward", "cmdFind",
              "cmdRefresh", "cmdPrint", "cmdDelete"}) {
            state(button, widget(button)->isEnabled());
        }
        for (const char* menu : {"mnuSort", "mnuMaintenance"}) {
            QAction* entry = find<QMenu>(menu)->menuAction();
            seen << QString(menu) + (entry->isVisible() ? "v" : "h") +
                        (entry->isEnabled() ? "+" : "-");
        }
        seen << QString("mnuSummary") + (action("mnuSummary")->isVisible() ? "v" : "h") +
                    (action("mnuSummary")->isEnabled() ? "+" : "-");
        state("mnuExit", action("mnuExit")->isEnabled());
        state("mnuAbout", action("mnuAbout")->isEnabled());
        // For mnuCount the mark records visibility, not whether it is enabled.
        state("mnuCount", action("mnuCount")->isVisible());
        state("notice", widget("SSCommand1")->isVisible());
        // Focus is recorded by object name, and left empty when no widget has focus.
        seen << QString("focus:") +
                    (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "");
        return seen.join(' ');
    }

    static QString browsing() {
        return "frames+ value+ cmdNew+ cmdSave- cmdCancel- cmdExit+ cmdBack+ cmdForward+ cmdFind+ "
               "cmdRefresh+ "
               "cmdPrint+ cmdDelete+ mnuSortv+ mnuMaintenancev+ mnuSummaryv+ mnuExit+ mnuAbout+ "
               "mnuCount+ "
               "notice- focus:cmdForward";
    }
    // Unlike browsing, the frames, value, navigation buttons, Sort menu and Summary entry are off,
    // the notice shows and focus sits on cmdNew.
    static QString emptyCellar() {
        return "frames- value- cmdNew+ cmdSave- cmdCancel- cmdExit+ cmdBack- cmdForward- cmdFind- "
               "cmdRefresh- "
               "cmdPrint- cmdDelete- mnuSorth- mnuMaintenancev+ mnuSummaryh- mnuExit+ mnuAbout+ "
               "mnuCount- "
               "notice+ focus:cmdNew";
    }
    static QString newFromBrowsing() {
        return "frames+ value- cmdNew- cmdSave+ cmdCancel+ cmdExit- cmdBack- cmdForward- cmdFind- "
               "cmdRefresh- "
               "cmdPrint- cmdDelete- mnuSortv- mnuMaintenancev- mnuSummaryv- mnuExit- mnuAbout- "
               "mnuCount- "
               "notice- focus:txtType";
    }
    // Differs from newFromBrowsing only in the Sort menu and Summary entry being hidden, as in the
    // empty cellar.
    static QString newFromEmpty() {
        return "frames+ value- cmdNew- cmdSave+ cmdCancel+ cmdExit- cmdBack- cmdForward- cmdFind- "
               "cmdRefresh- "
               "cmdPrint- cmdDelete- mnuSorth- mnuMaintenancev- mnuSummaryh- mnuExit- mnuAbout- "
               "mnuCount- "
               "notice- focus:txtType";
    }
};

// Saving with only a winery typed turns cost, stock and value into 0, both on screen and in the
// stored row.
TEST_F(EditingTest, NewThenSaveStoresTheBottleWithItsFillIns) {
    makeCellar(kTwoBottles);
    openWindow();
    click("cmdForward");
    click("cmdNew");
    EXPECT_EQ(layoutSeen(), newFromBrowsing());
    EXPECT_EQ(text("txtWinery"), "");
    typeInto("txtWinery", "Beringer");
    click("cmdSave");
    EXPECT_EQ(layoutSeen(), browsing());
    EXPECT_EQ(text("txtWinery"), "Beringer");
    EXPECT_EQ(text("txtCost"), "0");
    EXPECT_EQ(text("TxtInventory"), "0");
    EXPECT_EQ(text("txtValue"), "0");
    EXPECT_EQ(
        stored("SELECT Cost || '/' || Stock || '/' || value FROM cabernet WHERE Winery='Beringer'"),
        "0/0/0");
    EXPECT_EQ(bottleCount(), 3);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// A saved cost with no value typed is stored as the value too: 12 gives 12 and 12.
TEST_F(EditingTest, SavedCostFillsTheValue) {
    makeCellar(kTwoBottles);
    openWindow();
    click("cmdNew");
    typeInto("txtCost", "12");
    typeInto("txtWinery", "Beringer");
    click("cmdSave");
    EXPECT_EQ(stored("SELECT value FROM cabernet WHERE Winery='Beringer'").toLongLong(), 12);
    EXPECT_EQ(stored("SELECT Cost FROM cabernet WHERE Winery='Beringer'").toLongLong(), 12);
}

TEST_F(EditingTest, EmptyBottleQuestionWithBothAnswersAndBothCounts) {
    struct Case {
        const char* what;
        std::vector<Bottle> cellar;
        Answer answer;
        qint64 bottlesAfter;
        QString layoutAfter;
        QString wineryAfter;
    };
    // "No" with no bottles returns to the empty layout, and with two returns to Caymus, the bottle
    // left. "Yes" stores an empty bottle, adding one to the count and showing an empty winery.
    const Case cases[] = {
        {"No, count zero", {}, Answer::No, 0, emptyCellar(), ""},
        {"No, count two", kTwoBottles, Answer::No, 2, browsing(), "Caymus"},
        {"Yes, count zero", {}, Answer::Yes, 1, browsing(), ""},
        {"Yes, count two", kTwoBottles, Answer::Yes, 3, browsing(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed so makeCellar builds a fresh file for this case.
        QFile::remove(folder.filePath("Wine.mdb"));
        makeCellar(c.cellar);
        openWindow();
        // Steps to Caymus first, so a "No" answer goes back to the second bottle rather than the
        // first.
        if (!c.cellar.empty()) click("cmdForward");
        click("cmdNew");
        prompter.expect(kEmptyBottle, c.answer);
        click("cmdSave");
        // The last icon belongs to the empty-bottle question just asked.
        EXPECT_EQ(prompter.icons().last(), platform::Icon::Question);
        EXPECT_EQ(bottleCount(), c.bottlesAfter);
        EXPECT_EQ(layoutSeen(), c.layoutAfter);
        EXPECT_EQ(text("txtWinery"), c.wineryAfter);
        if (c.answer == Answer::Yes) {
            EXPECT_EQ(stored("SELECT Cost || '/' || Stock || '/' || value FROM cabernet WHERE "
                             "Winery IS NULL"),
                      "0/0/0");
        }
        // The abandoned or stored bottle is never written again by the moves that follow.
        if (!c.cellar.empty()) click("cmdBack");
        EXPECT_EQ(bottleCount(), c.bottlesAfter);
        // Closes the data connection and deletes the window before the next case removes the file;
        // clear drops this case's recorded prompts.
        window->dataControl().close();
        delete window.data();
        prompter.clear();
    }
}

// No makeCellar here, so the window opens on an empty cellar; a cost of 9.5 is stored and shown as
// the value 9.5.
TEST_F(EditingTest, FirstBottleOfAnEmptyCellarIsShownAndTheMenusComeBack) {
    openWindow();
    click("cmdNew");
    EXPECT_EQ(layoutSeen(), newFromEmpty());
    typeInto("txtWinery", "Acacia");
    typeInto("txtCost", "9.5");
    click("cmdSave");
    EXPECT_EQ(layoutSeen(), browsing());
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(text("txtValue"), "9.5");
    EXPECT_EQ(text("mnuCount"), "     Bin Location:  ");
    EXPECT_EQ(bottleCount(), 1);
    EXPECT_EQ(stored("SELECT value FROM cabernet").toDouble(), 9.5);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Cancel returns to whichever bottle was shown before New, first Acacia and then Caymus, and the
// count stays at two.
TEST_F(EditingTest, CancelReturnsToTheRememberedBottleAndNeverStoresTheNewOne) {
    makeCellar(kTwoBottles);
    openWindow();
    click("cmdNew");
    typeInto("txtWinery", "Abandoned");
    click("cmdCancel");
    EXPECT_EQ(layoutSeen(), browsing());
    EXPECT_EQ(text("txtWinery"), "Acacia");
    click("cmdForward");
    click("cmdNew");
    click("cmdCancel");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    EXPECT_EQ(bottleCount(), 2);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Nothing typed before the cancel carries into the next New; the Rating of 90 is not stored, so
// IFNULL yields 'none'.
TEST_F(EditingTest, CancelInAnEmptyCellarLeavesNothingForTheNextNew) {
    openWindow();
    click("cmdNew");
    typeInto("txtWinery", "Abandoned");
    typeInto("txtRating", "90");
    click("cmdCancel");
    EXPECT_EQ(layoutSeen(), emptyCellar());
    click("cmdNew");
    EXPECT_EQ(text("txtWinery"), "");
    typeInto("txtWinery", "Kept");
    click("cmdSave");
    EXPECT_EQ(bottleCount(), 1);
    EXPECT_EQ(stored("SELECT Winery || '/' || IFNULL(Rating, 'none') FROM cabernet"), "Kept/none");
}

TEST_F(EditingTest, DeleteAsksAndRemovesTheBottle) {
    // A third bottle lets the delete of Caymus leave a neighbour on each side; after it the window
    // shows Acacia.
    makeCellar(
        {kTwoBottles[0], kTwoBottles[1], {{"Winery", "Zaca Mesa"}, {"Cost", 1}, {"value", 1}}});
    openWindow();
    click("cmdForward");
    prompter.expect(kDelete, Answer::No);
    click("cmdDelete");
    EXPECT_EQ(bottleCount(), 3);
    EXPECT_EQ(text("txtWinery"), "Caymus");

    prompter.expect(kDelete, Answer::Yes);
    click("cmdDelete");
    EXPECT_EQ(bottleCount(), 2);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    // The layout stays as it was; the focus stays on the button.
    EXPECT_EQ(layoutSeen(), browsing().replace("focus:cmdForward", "focus:cmdDelete"));
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet WHERE Winery='Caymus'").toLongLong(), 0);
}

// Deleting the only bottle switches to the empty-cellar layout, with the count at zero.
TEST_F(EditingTest, DeletingTheOnlyBottleLaysOutTheEmptyCellar) {
    makeCellar({kTwoBottles[0]});
    openWindow();
    prompter.expect(kDelete, Answer::Yes);
    click("cmdDelete");
    EXPECT_EQ(bottleCount(), 0);
    EXPECT_EQ(layoutSeen(), emptyCellar());
}

TEST_F(EditingTest, NewAsksAboutChangesOfTheBottleItLeaves) {
    makeCellar(kTwoBottles);
    openWindow();
    // The typed text is added after the shown winery, giving "Acacia Estate", which "Yes" saves to
    // ID 1 before New starts.
    typeInto("txtWinery", " Estate");
    prompter.expect(kChanged, Answer::Yes);
    click("cmdNew");
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=1").toString(), "Acacia Estate");
    // Cancel returns to the saved bottle, which now shows the changed winery.
    click("cmdCancel");
    EXPECT_EQ(text("txtWinery"), "Acacia Estate");
}

}  // namespace
}  // namespace vt::test
