/*
 * Tests finding a bottle, refreshing the view, the saved default-view preference and the sort
 * options, driving each through the main window's buttons and menu actions. Results are checked on
 * the window's data control (its record source and record count), on the winery shown and on the
 * prompter's texts and sounds played. The search and sort dialogs are found as named children of
 * the window. Every test starts a cellar of three bottles whose order differs by winery and by
 * rating.
 */
#include <QAbstractButton>
#include <QFile>
#include <QPointer>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "data/Settings.h"

namespace vt::test {
namespace {

using platform::Answer;

// Acacia comes first both by winery and by rating (91), so a view's first bottle alone cannot tell
// the two orders apart; the second bottle does: Beaulieu by winery, Caymus (88) by rating.
const std::vector<Bottle> kThreeBottles = {
    {{"Winery", "Beaulieu"}, {"Type", "Merlot"}, {"Year", "1990"}, {"Rating", 85}},
    {{"Winery", "Acacia"}, {"Type", "Pinot Noir"}, {"Year", "1995"}, {"Rating", 91}},
    {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Year", "1992"}, {"Rating", 88}},
};

// The record source of the rating order, as written after Sort= in the settings and as the sort
// options produce it.
const QString kByRating = QStringLiteral("SELECT * FROM cabernet ORDER BY Rating Desc");

class FindAndViewTest : public MainWindowTest {
protected:
    // Gives null when the window has no child of that name, for instance after the dialog has been
    // deleted.
    QWidget* dialog(const char* name) const {
        return window->findChild<QWidget*>(QString::fromLatin1(name));
    }
    QLineEdit* dialogBox(const char* dialogName, const char* box) const {
        return dialog(dialogName)->findChild<QLineEdit*>(QString::fromLatin1(box));
    }
    void clickIn(const char* dialogName, const char* button) {
        auto target = dialog(dialogName)->findChild<QAbstractButton*>(QString::fromLatin1(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    }
    // Opens the search dialog, types the winery into its text box and presses its search button.
    void searchForWinery(const QString& winery) {
        click("cmdFind");
        dialogBox("frmFind", "Text1")->setText(winery);
        clickIn("frmFind", "SSCommand1");
    }
    // Closed dialogs are deleted only when pending deferred deletes are delivered, so QPointer
    // checks see them gone only after this call.
    static void releaseClosedWindows() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// A second press shows the open dialog as the user left it; after "Done" it opens afresh.
TEST_F(FindAndViewTest, FindOpensOneSearchDialogThatStartsEmptyAfterDone) {
    makeCellar(kThreeBottles);
    openWindow();
    click("cmdFind");
    QPointer<QWidget> first = dialog("frmFind");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The button's sound is played from the cellar's folder.
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath("butpush.wav")});
    dialogBox("frmFind", "Text1")->setText("Acacia");
    // A second press brings back the same dialog with its text as left, not a new one.
    click("cmdFind");
    EXPECT_EQ(dialog("frmFind"), first);
    EXPECT_EQ(dialogBox("frmFind", "Text1")->text(), "Acacia");

    // The search leaves one record in view and reports it. The count item shows that bottle's year
    // and type with an empty bin location.
    clickIn("frmFind", "SSCommand1");
    EXPECT_EQ(prompter.texts(), QStringList{" You have found 1 match to your search "});
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(text("mnuCount"), "1995 Pinot Noir    Bin Location:  ");

    // "Done" closes the dialog. After deletion, the next press builds a new, empty one, while the
    // data control keeps the search's single record.
    clickIn("frmFind", "SSCommand2");
    releaseClosedWindows();
    EXPECT_TRUE(first.isNull());
    click("cmdFind");
    EXPECT_EQ(dialogBox("frmFind", "Text1")->text(), QString());
    EXPECT_EQ(window->dataControl().recordCount(), 1);  // the search's view stays
}

// One start-up setting to refresh under: the settings file's text (null for none), whether the
// view preference is checked, the record source Refresh then gives, its first winery and the
// starts of any messages.
struct RefreshCase {
    const char* what;
    QByteArray ini;
    bool checked;
    QString view;
    QString first;
    QStringList messages;
};

// "Refresh Data" applies the same rule as start-up, whatever a search or "&Sort" left.
TEST_F(FindAndViewTest, RefreshBringsBackTheDefaultView) {
    // The hand-edited Sort stops after ORDER, so the query fails: Refresh reports the syntax error
    // and falls back to the default view, though the preference stays checked.
    const RefreshCase cases[] = {
        {"no settings", {}, false, data::kDefaultView, "Acacia", {}},
        {"a saved view, checked",
         "[DefaultView]\nYesNo=True\nSort=" + kByRating.toLatin1(),
         true,
         kByRating,
         "Acacia",
         {}},
        {"a saved view, unchecked",
         "[DefaultView]\nYesNo=False\nSort=" + kByRating.toLatin1(),
         false,
         data::kDefaultView,
         "Acacia",
         {}},
        {"a hand-edited view",
         "[DefaultView]\nYesNo=True\nSort=SELECT * FROM cabernet ORDER\n",
         true,
         data::kDefaultView,
         "Acacia",
         {"Data error event hit err:Syntax error"}},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed so each case builds its cellar and settings from nothing.
        QFile::remove(folder.filePath("Wine.ini"));
        QFile::remove(folder.filePath("Wine.mdb"));
        makeCellar(kThreeBottles);
        if (!c.ini.isNull()) {
            writeSettings(c.ini);
        }
        openWindow();
        EXPECT_EQ(action("mnuViewPref")->isChecked(), c.checked);
        searchForWinery("Caymus");
        EXPECT_EQ(text("txtWinery"), "Caymus");
        prompter.clear();
        sounds.clear();
        click("cmdRefresh");
        EXPECT_EQ(sounds.played(), QStringList{folder.filePath("butpush.wav")});
        EXPECT_EQ(window->dataControl().recordSource(), c.view);
        EXPECT_EQ(window->dataControl().recordCount(), 3);
        EXPECT_EQ(text("txtWinery"), c.first);
        ASSERT_EQ(prompter.texts().size(), c.messages.size())
            << prompter.texts().join('|').toStdString();
        for (int i = 0; i < c.messages.size(); ++i) {
            EXPECT_TRUE(prompter.texts()[i].startsWith(c.messages[i]));
        }
        // The data control is closed and the window deleted, so the next case's openWindow builds
        // a window of its own.
        window->dataControl().close();
        delete window.data();
    }
}

// Unchecking writes YesNo=False at once but keeps the rating order on show until Refresh brings
// the default. Checking again writes True without changing the view.
TEST_F(FindAndViewTest, TheViewPreferenceIsWrittenAtOnceAndTheViewStays) {
    makeCellar(kThreeBottles);
    writeSettings("[DefaultView]\nYesNo=True\nSort=" + kByRating.toLatin1() + "\n");
    openWindow();
    EXPECT_EQ(text("txtWinery"), "Acacia");
    const QString settings = folder.filePath("Wine.ini");
    action("mnuViewPref")->trigger();
    EXPECT_FALSE(action("mnuViewPref")->isChecked());
    EXPECT_EQ(data::ReadIniValue(settings, "DefaultView", "YesNo"), "False");
    EXPECT_EQ(window->dataControl().recordSource(), kByRating);
    click("cmdRefresh");
    EXPECT_EQ(window->dataControl().recordSource(), data::kDefaultView);
    action("mnuViewPref")->trigger();
    EXPECT_EQ(data::ReadIniValue(settings, "DefaultView", "YesNo"), "True");
    EXPECT_EQ(window->dataControl().recordSource(), data::kDefaultView);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// An order chosen in the view options is the one the next start shows.
TEST_F(FindAndViewTest, ViewOptionsSortTheCellarAndTheOrderLastsToTheNextStart) {
    makeCellar(kThreeBottles);
    openWindow();
    // The preference is checked first so that the order chosen becomes the saved view read at the
    // next start.
    action("mnuViewPref")->trigger();
    action("mnuView")->trigger();
    QWidget* options = dialog("frmSort");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->isVisible());
    // Rating with the second option gives the rating order, descending. Applying it plays no
    // sound, unlike the window's buttons.
    options->findChild<QComboBox*>("Combo1")->setCurrentText("Rating");
    QTest::mouseClick(options->findChild<QAbstractButton*>("Option2"), Qt::LeftButton);
    clickIn("frmSort", "SSCommand1");
    EXPECT_EQ(window->dataControl().recordSource(), kByRating);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_TRUE(sounds.played().isEmpty());

    click("cmdFind");
    QPointer<QWidget> search = dialog("frmFind");
    QPointer<QWidget> sort = options;
    // Closing the window deletes both dialogs with it once deferred deletes are delivered.
    window->close();
    releaseClosedWindows();
    EXPECT_TRUE(search.isNull());
    EXPECT_TRUE(sort.isNull());
    EXPECT_TRUE(window.isNull());

    openWindow();
    EXPECT_EQ(window->dataControl().recordSource(), kByRating);
    EXPECT_EQ(text("txtWinery"), "Acacia");
    // Caymus second confirms the rating order, not the winery order.
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
}

// Changes to the bottle on show are offered for saving before a search or a refresh
// replaces it, as before any move.
TEST_F(FindAndViewTest, ChangesOnShowAreOfferedForSavingBeforeTheViewChanges) {
    makeCellar(kThreeBottles);
    openWindow();
    // The unsaved appellation prompts the save question before the search's view replaces Acacia,
    // and Yes stores it first.
    typeInto("txtAppelation", "Carneros");
    prompter.expect(
        "You have changed information about this bottle.Would you like to save change(s)??",
        Answer::Yes);
    searchForWinery("Caymus");
    EXPECT_EQ(stored("SELECT Appelation FROM cabernet WHERE Winery = 'Acacia'").toString(),
              "Carneros");
    EXPECT_EQ(text("txtWinery"), "Caymus");
}

}  // namespace
}  // namespace vt::test
