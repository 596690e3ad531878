/*
 * Exercises the report dialog the way a user would. Controls are found by object name and driven
 * with real clicks, focus changes and keystrokes. The fixture opens a ReportDialog on a temporary
 * program folder, with a scripted prompter that records message texts in place of showing boxes
 * and a recording engine whose calls are compared line by line. TearDown deletes whatever dialog
 * remains and requires that every scripted answer was used. The last test opens the dialog through
 * openReportDialog on a real cellar view. It checks validation, the record position, modality,
 * centring, and the replacing of a dialog that is already open.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

#include "RecordingReportEngine.h"
#include "data/Cellar.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "platform/Threed.h"
#include "reports/OpenReportDialog.h"
#include "reports/ReportDialog.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"
#include "support/WidgetEvents.h"

namespace vt::reports {
namespace {

// The message each refused key in a number box is expected to raise. Tests compare how many times
// it appears.
const QString kNumeric = QStringLiteral("You must enter a numeric value");
// The six comparison phrases in list order. They are shared by the three comparison lists and by
// the operator lists of the custom number fields.
const QStringList kPhrases{"equal to",
                           "less than",
                           "greater than",
                           "not equal to",
                           "less than or equal to",
                           "greater than or equal to"};

// The report dialog on a temporary program folder, with scripted message boxes and a
// recording report engine.
class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void TearDown() override {
        // If the dialog has already released itself, the QPointer is null and the delete does
        // nothing.
        delete dialog.data();
        // Every scripted answer must have been used, so a test that scripted a prompt that never
        // came fails here.
        EXPECT_EQ(prompter.remainingAnswers(), 0);
    }

    // Built afresh on each call, so a locale changed in a test reaches the next dialog that is
    // opened.
    ReportContext context() {
        return {data::ProgramFolder(folder.path()), &prompter, &engine, locale};
    }
    void open() {
        dialog = new ReportDialog(context());
        dialog->show();
        dialog->activateWindow();
        // The focus-driven behaviour (entering boxes, leaving incomplete years) needs an active
        // window, so the test stops if the dialog never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }

    template <typename T>
    T* find(const char* name) const {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        // A missing name is recorded as a failure with the name attached.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return find<QComboBox>(name); }
    bool checked(const char* name) const { return find<QAbstractButton>(name)->isChecked(); }
    bool enabled(const char* name) const { return find<QWidget>(name)->isEnabled(); }
    QString focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    QStringList entries(const char* name) const {
        QStringList texts;
        for (int i = 0; i < list(name)->count(); ++i) texts << list(name)->itemText(i);
        return texts;
    }

    // Option buttons and check boxes take a click on their mark or caption, not beside it.
    void click(const char* name) {
        QAbstractButton* button = find<QAbstractButton>(name);
        const bool marked = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
        // Radio buttons and check boxes are clicked 6 pixels from their left edge at half their
        // height, over the mark. For a button 20 pixels high that is the point (6, 10). Other
        // buttons are clicked at their centre.
        const QPoint point = marked ? QPoint(6, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, point);
    }
    void focus(const char* name) {
        // TabFocusReason mimics tabbing into the control. processEvents lets the focus changes,
        // and any focus-out checks, run before the test looks.
        find<QWidget>(name)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void type(const char* name, const QString& keys) {
        focus(name);
        QTest::keyClicks(find<QWidget>(name), keys);
    }
    // Picks an entry of a list as the user does.
    void choose(const char* name, const QString& entry) {
        QComboBox* combo = list(name);
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        // setCurrentIndex alone is a change made by code. Emitting activated as well raises the
        // signal a user's pick raises, so the handlers connected to it run.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void preview() {
        // Clearing first means engine.calls holds only this preview's calls. SSCommand2 is the
        // "Preview Report" button.
        engine.calls.clear();
        click("SSCommand2");
    }
    // The path inside the temporary folder that the dialog is expected to pass to SetReportFile.
    QString reportFile(const char* name) const {
        return folder.filePath(QString::fromLatin1(name));
    }

    test::TempFolder folder;
    test::ScriptedPrompter prompter;
    test::RecordingReportEngine engine;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    // The QPointer becomes null once the dialog is deleted, which the closing tests rely on.
    QPointer<ReportDialog> dialog;
};

TEST_F(ReportDialogTest, ShowsEveryControlWithItsCaption) {
    EXPECT_EQ(dialog->windowTitle(), QString("Print Reports"));
    EXPECT_EQ(dialog->objectName(), QString("frmPrint"));
    // Neither minimise nor maximise is offered. With equal minimum and maximum sizes, the dialog
    // cannot be resized either.
    EXPECT_FALSE(dialog->windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const std::pair<const char*, const char*> captions[] = {
        {"Label4", "General Reports"},
        {"Label1", "Report is first sorted by:"},
        {"Label3", "Specific Reports"},
        {"Label7", "Report is first sorted by:"},
        {"Label5", "Bottle Sort Options"},
        {"Option14", "All Wineries"},
        {"Option15", "All Types of Wine"},
        {"Option18", "All Cellar Locations"},
        {"Option16", "All Vintages"},
        {"Option17", "All Ratings"},
        {"Option20", "All bottles maturing this year"},
        {"Option10", "Winery"},
        {"Option9", "Type of Wine"},
        {"Option13", "Cellar Location"},
        {"Option11", "Vintage"},
        {"Option12", "Rating"},
        {"Option21", "Maturity date"},
        {"Option19", "Create Custom Report by:"},
        {"Option22", "Bottles Drunk in a Year"},
        {"Label6", "In"},
        {"Label8", "In"},
        {"Label9", "In"},
        {"Label10", "In"},
        {"Check11", "Then By"},
        {"Check12", "Then By"},
        {"Check13", "Then By"},
        {"SSCommand2", "Preview Report"},
        {"SSCommand1", "Done"},
    };
    for (const auto& [name, caption] : captions) {
        QObject* control = dialog->findChild<QObject*>(name);
        ASSERT_NE(control, nullptr) << name;
        // Each named control is either a label or a button, and its caption is read from whichever
        // it is.
        const QString text = qobject_cast<QLabel*>(control)
                                 ? qobject_cast<QLabel*>(control)->text()
                                 : qobject_cast<QAbstractButton*>(control)->text();
        EXPECT_EQ(text, QString(caption)) << name;
    }
    // Sort level n has its ascending button at Option(2n+1) and its descending button at
    // Option(2n+2): level 0 uses Option1 and Option2, and level 3 uses Option7 and Option8.
    for (int level = 0; level < 4; ++level) {
        const QString ascending = QStringLiteral("Option%1").arg(2 * level + 1);
        const QString descending = QStringLiteral("Option%1").arg(2 * level + 2);
        EXPECT_EQ(find<QRadioButton>(ascending.toLatin1())->text(), QString("Ascending Order"));
        EXPECT_EQ(find<QRadioButton>(descending.toLatin1())->text(), QString("Descending Order"));
    }
    const QStringList fields{"Winery", "Type", "Year", "Rating", "Cellar", "Mature"};
    for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5", "Combo7"}) {
        EXPECT_EQ(entries(name), fields) << name;
        // Each entry's item data is expected to equal its position. The check is made on the last
        // entry, Mature, at 5.
        EXPECT_EQ(list(name)->itemData(5).toInt(), 5) << name;
        EXPECT_FALSE(list(name)->isEditable()) << name;
    }
    for (const char* name : {"Combo10", "Combo11", "Combo12"}) EXPECT_EQ(entries(name), kPhrases);
    EXPECT_EQ(entries("Combo6"), (QStringList{"And", "Or"}));
    // Length limits: cellar location 20, vintage 4, rating 3, and 4 each for the maturity year and
    // the year of bottles drunk.
    const std::pair<const char*, int> lengths[] = {
        {"Text6", 20}, {"Text3", 4}, {"Text4", 3}, {"Text9", 4}, {"Text10", 4}};
    for (const auto& [name, length] : lengths) EXPECT_EQ(box(name)->maxLength(), length) << name;
    for (const char* name : {"SSCommand1", "SSCommand2"}) {
        EXPECT_TRUE(find<platform::SSCommand>(name)->hoverHighlight()) << name;
        EXPECT_TRUE(find<platform::SSCommand>(name)->waveFile().isEmpty()) << name;
    }
}

TEST_F(ReportDialogTest, OpensOnAllWineriesSortedAscendingByWinery) {
    EXPECT_TRUE(checked("Option14"));
    EXPECT_EQ(list("Combo1")->currentText(), QString("Winery"));
    EXPECT_TRUE(checked("Option1"));
    for (const char* name : {"Combo5", "Combo7"})
        EXPECT_EQ(list(name)->currentText(), QString("Winery"));
    // Both custom operator lists hold only "Like" because both custom fields open on Winery.
    for (const char* name : {"Combo8", "Combo9"}) EXPECT_EQ(entries(name), QStringList{"Like"});
    for (const char* name : {"Combo10", "Combo11", "Combo12"}) {
        EXPECT_EQ(list(name)->currentText(), QString("equal to"));
    }
    EXPECT_EQ(list("Combo6")->currentText(), QString("And"));
    // Only the first "Then By" is enabled. Each lower level's controls stay disabled until the
    // cascade reaches them.
    EXPECT_TRUE(enabled("Check11"));
    for (const char* name : {"Combo2", "Option3", "Option4", "Check12", "Combo3", "Option5",
                             "Option6", "Check13", "Combo4", "Option7", "Option8"}) {
        EXPECT_FALSE(enabled(name)) << name;
    }
    // Level 1's field list has no entry selected until its box is ticked.
    EXPECT_EQ(list("Combo2")->currentIndex(), -1);

    preview();
    EXPECT_EQ(engine.calls,
              (QStringList{"DiscardRun", "SetReportFile " + reportFile("winewinery.rpt"),
                           "SetFormula 0 PDB=\"Vintrove Report By  All Wineries \"",
                           "SetSortField 0 +{cabernet.Winery}", "PreviewReport"}));
    // The dialog is handed to the engine as the owner of the preview.
    EXPECT_EQ(engine.previewOwner, dialog.data());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ReportDialogTest, ChoosingAReportSetsTheFirstSortLevelAndFocus) {
    struct Case {
        const char* option;
        const char* firstSort;  // nullptr: left as it was
        const char* focus;      // nullptr: left where the click put it
    };
    const Case cases[] = {
        {"Option14", "Winery", nullptr}, {"Option10", "Winery", "Text2"},
        {"Option15", "Type", nullptr},   {"Option9", "Type", "Text1"},
        {"Option16", "Year", nullptr},   {"Option11", "Year", "Text3"},
        {"Option17", "Rating", nullptr}, {"Option12", "Rating", "Text4"},
        {"Option18", "Cellar", nullptr}, {"Option13", "Cellar", "Text6"},
        {"Option20", "Mature", nullptr}, {"Option21", nullptr, nullptr},
        {"Option19", nullptr, nullptr},  {"Option22", nullptr, "Text10"},
    };
    for (const Case& test : cases) {
        // Combo1 is set to index 3 (Rating) before each click. A report that leaves the first sort
        // level alone is then seen still showing Rating.
        list("Combo1")->setCurrentIndex(3);
        click(test.option);
        EXPECT_TRUE(checked(test.option)) << test.option;
        EXPECT_EQ(list("Combo1")->currentText(),
                  QString(test.firstSort ? test.firstSort : "Rating"))
            << test.option;
        // General reports leave focus on their own button. Most specific reports move it to their
        // value box, for example Option12 to Text4. Maturity date and the custom report keep focus
        // on the button.
        EXPECT_EQ(focused(), QString(test.focus ? test.focus : test.option)) << test.option;
    }
}

TEST_F(ReportDialogTest, EnteringABoxSelectsItsReportButAComparisonListDoesNot) {
    const std::pair<const char*, const char*> cases[] = {
        {"Text2", "Option10"},  {"Text1", "Option9"},   {"Text6", "Option13"},
        {"Text3", "Option11"},  {"Text4", "Option12"},  {"Text9", "Option21"},
        {"Text7", "Option19"},  {"Text8", "Option19"},  {"Combo5", "Option19"},
        {"Combo7", "Option19"}, {"Text10", "Option22"},
    };
    for (const auto& [control, option] : cases) {
        // All Wineries is chosen before each case, so choosing the box's report shows up as a
        // change.
        click("Option14");
        focus(control);
        EXPECT_TRUE(checked(option)) << control;
    }
    EXPECT_EQ(list("Combo1")->currentText(), QString("Winery"));  // the custom report keeps it
    // The comparison, operator and joining lists never change the chosen report.
    for (const char* comparison : {"Combo10", "Combo11", "Combo12", "Combo8", "Combo9", "Combo6"}) {
        click("Option14");
        focus(comparison);
        EXPECT_TRUE(checked("Option14")) << comparison;
    }
}

TEST_F(ReportDialogTest, EnterMovesFromTypeToWineryToVintageToRating) {
    focus("Text1");
    for (const char* next : {"Text2", "Text3", "Text4"}) {
        // Return in one of these boxes moves focus to the next box in the chain, not to a default
        // button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(focused(), QString(next));
    }
    // Arriving in the rating box by Enter chooses the rating report, as entering any value box
    // does.
    EXPECT_TRUE(checked("Option12"));
    EXPECT_TRUE(engine.calls.isEmpty()) << "Enter pressed no button";
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ReportDialogTest, NumberBoxesRefuseWhatIsNoNumber) {
    struct Case {
        const char* box;
        const char* customField;  // the box's field list, for the custom values
        const char* keys;
        const char* shown;
        int refusals;
    };
    // Each refused key raises one numeric message and is dropped, while accepted keys stay: "9x5"
    // shows "95" after one refusal. A custom value is judged by its field. Rating and Mature
    // refuse letters, Winery and Cellar take anything, and a Year value takes the first '.' but
    // refuses the second.
    const Case cases[] = {
        {"Text4", nullptr, "x", "", 1},         {"Text4", nullptr, "9x5", "95", 1},
        {"Text9", nullptr, "20a0", "200", 1},   {"Text1", nullptr, "x\"1", "x\"1", 0},
        {"Text2", nullptr, "Ch", "Ch", 0},      {"Text6", nullptr, "A-12", "A-12", 0},
        {"Text7", "Winery", "Mond", "Mond", 0}, {"Text7", "Rating", "9x", "9", 1},
        {"Text8", "Cellar", "A-12", "A-12", 0}, {"Text8", "Mature", "2o", "2", 1},
        {"Text8", "Year", "19.5.", "19.5", 1},
    };
    for (const Case& test : cases) {
        // The box's field is chosen first, which also empties its value.
        if (test.customField)
            choose(test.box == QString("Text7") ? "Combo5" : "Combo7", test.customField);
        box(test.box)->clear();
        // Earlier prompts are forgotten, so each case counts only its own refusals.
        prompter.clear();
        type(test.box, test.keys);
        EXPECT_EQ(box(test.box)->text(), QString(test.shown)) << test.box << " " << test.keys;
        EXPECT_EQ(prompter.texts(), QStringList(test.refusals, kNumeric))
            << test.box << " " << test.keys;
    }
    // Text4 still holds "95" from an earlier case. The refused "x" leaves it so, and End then
    // Backspace removes the 5.
    type("Text4", "x");
    QTest::keyClick(box("Text4"), Qt::Key_End);
    QTest::keyClick(box("Text4"), Qt::Key_Backspace);  // always taken
    EXPECT_EQ(box("Text4")->text(), QString("9"));
}

TEST_F(ReportDialogTest, VintageTakesAnyFirstCharacterAndARefusedKeyEmptiesTheBox) {
    // The first character of the vintage box is taken even when it is a letter.
    type("Text3", "a");
    EXPECT_EQ(box("Text3")->text(), QString("a"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // A refused key in the vintage box empties the whole box rather than only dropping the key,
    // and focus stays in it.
    QTest::keyClicks(box("Text3"), "1");
    EXPECT_EQ(box("Text3")->text(), QString());
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});
    EXPECT_EQ(focused(), QString("Text3"));

    prompter.clear();
    QTest::keyClicks(box("Text3"), "19x");
    EXPECT_EQ(box("Text3")->text(), QString());
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});
    QTest::keyClicks(box("Text3"), "19925");  // the fifth digit is refused by the length
    EXPECT_EQ(box("Text3")->text(), QString("1992"));
}

TEST_F(ReportDialogTest, LeavingAnIncompleteVintageKeepsTheFocusThere) {
    type("Text3", "199");
    // Leaving with three digits prompts for the complete year and sends focus back, with the text
    // kept.
    focus("Text9");
    EXPECT_EQ(prompter.texts(), QStringList{" You must enter the complete year such as 1992"});
    EXPECT_EQ(focused(), QString("Text3"));
    EXPECT_EQ(box("Text3")->text(), QString("199"));

    prompter.clear();
    // With four digits the box may be left, and once emptied it may be left again without any
    // prompt.
    QTest::keyClicks(box("Text3"), "2");
    focus("Text9");
    box("Text3")->clear();
    focus("Text3");
    focus("Text9");
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(focused(), QString("Text9"));
}

TEST_F(ReportDialogTest, LeavingTheRatingRoundsItToAWholeNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"090", "90"}, {"9.5", "10"}, {"8.5", "8"}, {"75", "75"}, {"", ""}};
    for (const auto& [typed, whole] : cases) {
        box("Text4")->clear();
        type("Text4", typed);
        focus("Text9");
        EXPECT_EQ(box("Text4")->text(), QString(whole)) << typed;
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ReportDialogTest, NumberBoxesTakeTheDecimalSeparatorOfTheLocale) {
    // The dialog is reopened with a German locale, because a dialog takes its locale from the
    // context when it is built.
    delete dialog.data();
    locale = QLocale(QLocale::German, QLocale::Germany);
    open();
    type("Text4", "9,5");
    focus("Text9");
    EXPECT_EQ(box("Text4")->text(), QString("10"));
    choose("Combo5", "Rating");
    type("Text7", "8,5");
    // A custom value is not rounded as it is typed. "8,5" stays as typed.
    EXPECT_EQ(box("Text7")->text(), QString("8,5"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // A '.' separates thousands here: refused as the main window's number boxes refuse it.
    box("Text4")->clear();
    // The '.' is refused and dropped, leaving "9", with one numeric message.
    type("Text4", "9.");
    EXPECT_EQ(box("Text4")->text(), QString("9"));
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});
}

TEST_F(ReportDialogTest, ACustomFieldChoosesItsOperatorsAndLengthAndEmptiesItsValue) {
    struct Case {
        const char* field;
        QStringList operators;
        int maxLength;
    };
    // Text fields get only "Like" and no limit (32767 is QLineEdit's default maximum length).
    // Number fields get the six phrases, with limits of 3 for Rating, 4 for Year and 20 for
    // Mature.
    const Case cases[] = {
        {"Cellar", {"Like"}, 32767}, {"Rating", kPhrases, 3},   {"Year", kPhrases, 4},
        {"Mature", kPhrases, 20},    {"Type", {"Like"}, 32767},
    };
    // The same cases run over both criteria, each with its field list, its operator list and its
    // value box.
    for (const auto& [fieldList, operatorList, value] :
         {std::tuple{"Combo5", "Combo8", "Text7"}, std::tuple{"Combo7", "Combo9", "Text8"}}) {
        for (const Case& test : cases) {
            // A value is seeded so that the emptying on a field change can be seen.
            box(value)->setText(QStringLiteral("12"));
            choose(fieldList, test.field);
            EXPECT_EQ(box(value)->text(), QString()) << fieldList << " " << test.field;
            EXPECT_EQ(entries(operatorList), test.operators) << fieldList << " " << test.field;
            EXPECT_EQ(list(operatorList)->currentIndex(), 0);
            EXPECT_EQ(box(value)->maxLength(), test.maxLength) << fieldList << " " << test.field;
        }
    }
    choose("Combo5", "Rating");
    // Rating's limit of 3 cuts "1234" to "123".
    type("Text7", "1234");
    EXPECT_EQ(box("Text7")->text(), QString("123"));

    // A field picked by its first letter on the keyboard changes the criterion too.
    type("Combo5", "W");
    EXPECT_EQ(list("Combo5")->currentText(), QString("Winery"));
    EXPECT_EQ(box("Text7")->text(), QString());
    EXPECT_EQ(entries("Combo8"), QStringList{"Like"});
}

TEST_F(ReportDialogTest, ThenByCascadeEnablesOneLevelAtATimeAndClearsTheLevelsBelow) {
    // Ticking a level sets its field to Winery and its direction to ascending, and enables the
    // next "Then By".
    click("Check11");
    EXPECT_EQ(list("Combo2")->currentText(), QString("Winery"));
    EXPECT_TRUE(checked("Option3"));
    for (const char* name : {"Combo2", "Option3", "Option4", "Check12"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(enabled("Check13"));
    click("Check12");
    click("Check13");
    EXPECT_TRUE(checked("Option5") && checked("Option7"));
    EXPECT_EQ(list("Combo4")->currentText(), QString("Winery"));

    click("Check12");  // level 3 off takes level 4 with it
    EXPECT_FALSE(checked("Check13"));
    EXPECT_FALSE(enabled("Check13"));
    EXPECT_EQ(list("Combo4")->currentIndex(), -1);
    EXPECT_TRUE(enabled("Combo2"));

    click("Check12");
    click("Check13");
    // Unticking the first "Then By" clears every level below it, including ticks, directions and
    // field choices, and disables their "In" labels as well.
    click("Check11");
    for (const char* name :
         {"Check12", "Check13", "Option3", "Option4", "Option5", "Option6", "Option7", "Option8"}) {
        EXPECT_FALSE(checked(name)) << name;
    }
    for (const char* name : {"Combo2", "Combo3", "Combo4"})
        EXPECT_EQ(list(name)->currentIndex(), -1);
    for (const char* name :
         {"Combo2", "Option3", "Option4", "Check12", "Combo3", "Option5", "Option6", "Check13",
          "Combo4", "Option7", "Option8", "Label8", "Label9", "Label10"}) {
        EXPECT_FALSE(enabled(name)) << name;
    }
    EXPECT_TRUE(enabled("Check11"));
}

TEST_F(ReportDialogTest, PreviewSortsByEveryLevelInUse) {
    // Rating report for ">= 90". Level 0 is made descending with Option2, level 1 keeps ascending
    // by Year, and level 2 is made descending by Cellar with Option6. Each level in use becomes
    // one SetSortField, in level order.
    click("Option12");
    type("Text4", "90");
    choose("Combo10", "greater than or equal to");
    click("Option2");
    click("Check11");
    choose("Combo2", "Year");
    click("Check12");
    click("Option6");
    choose("Combo3", "Cellar");
    preview();
    EXPECT_EQ(
        engine.calls,
        (QStringList{"DiscardRun", "SetReportFile " + reportFile("winerate.rpt"),
                     "SetFormula 0 PDB=\"Vintrove Report By Rating  greater than or equal to 90\"",
                     "SetFormula 1 norecords=\"There are no bottles with a rating  greater than "
                     "or equal to90\"",
                     "SetSelectionFormula {cabernet.rating}>=90",
                     "SetSortField 0 -{cabernet.Rating}", "SetSortField 1 +{cabernet.Year}",
                     "SetSortField 2 -{cabernet.Cellar}", "PreviewReport"}));
}

TEST_F(ReportDialogTest, ClickingRatingPutsTheCursorInTheRatingBoxWhichRefusesALetter) {
    click("Option12");
    // The keys go to whatever has focus, which the click on the rating button moved to Text4.
    QTest::keyClicks(QApplication::focusWidget(), "x9");
    EXPECT_EQ(box("Text4")->text(), QString("9"));
    EXPECT_EQ(prompter.texts(), QStringList{kNumeric});
    EXPECT_EQ(list("Combo1")->currentText(), QString("Rating"));
}

TEST_F(ReportDialogTest, AnEmptyRatingIsToldAndNothingPreviews) {
    click("Option12");
    preview();
    EXPECT_EQ(prompter.texts(),
              QStringList{"You must enter a  rating. If you want to see all ratings, click on "
                          "'Report by All Ratings' in the general report section"});
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
}

TEST_F(ReportDialogTest, CustomReportWithAMissingValueSendsTheFocusToTheBoxToFill) {
    click("Option19");
    // An empty custom report sends focus to the first value box, Text7. After it is filled, the
    // next preview sends focus to Text8.
    preview();
    EXPECT_EQ(focused(), QString("Text7"));
    type("Text7", "Mond");
    preview();
    EXPECT_EQ(focused(), QString("Text8"));
    choose("Combo7", "Rating");
    choose("Combo9", "greater than");
    type("Text8", "90");
    choose("Combo6", "Or");
    preview();
    // Two prompts, one for each refused preview. The third preview runs.
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_EQ(
        engine.calls,
        (QStringList{"DiscardRun", "SetReportFile " + reportFile("custm.rpt"),
                     "SetFormula 0 PDB=\"Vintrove Report By Winery Like Mond Or Rating "
                     "greater than 90 \"",
                     "SetSelectionFormula {Cabernet.Winery}like\"Mond*\"Or{Cabernet.Rating}>90",
                     "SetSortField 0 +{cabernet.Winery}", "PreviewReport"}));
}

TEST_F(ReportDialogTest, TheBottlesDrunkInAYearComeLastAndAskForTheirYear) {
    // The other reports are Option9 to Option21; it stands below them all.
    const int drunkTop = find<QRadioButton>("Option22")->geometry().top();
    for (int number = 9; number <= 21; ++number) {
        const QByteArray name = "Option" + QByteArray::number(number);
        EXPECT_LT(find<QRadioButton>(name.constData())->geometry().top(), drunkTop) << name.data();
    }
    click("Option22");
    EXPECT_EQ(focused(), QString("Text10"));
    preview();
    EXPECT_EQ(prompter.texts(),
              QStringList{"You must enter the year of the bottles drunk, such as 2024"});
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    EXPECT_EQ(focused(), QString("Text10"));

    // The "x" is refused with a numeric message. "202" is an incomplete year, so leaving is
    // refused and focus returns to Text10.
    QTest::keyClicks(QApplication::focusWidget(), "x202");
    focus("Text2");
    EXPECT_EQ(focused(), QString("Text10")) << "an incomplete year keeps the focus";
    QTest::keyClicks(QApplication::focusWidget(), "4");
    // mid(1) skips the first prompt, the one for the empty year.
    EXPECT_EQ(prompter.texts().mid(1),
              (QStringList{kNumeric, " You must enter the complete year such as 1992"}));
    preview();
    // This report sends no sort fields. Its selection spans 1 January to 31 December of the typed
    // year.
    EXPECT_EQ(engine.calls,
              (QStringList{"DiscardRun", "SetReportFile " + reportFile("winedrunk.rpt"),
                           "SetFormula 0 PDB=\"Vintrove Report of Bottles Drunk in 2024\"",
                           "SetFormula 1 norecords=\"There are no bottles drunk in 2024\"",
                           "SetSelectionFormula {consumed.Date}>=\"2024-01-01\" And "
                           "{consumed.Date}<=\"2024-12-31\"",
                           "PreviewReport"}));
}

TEST_F(ReportDialogTest, AFaultOfTheEngineIsShownInWords) {
    engine.failure = db::Error{0, QStringLiteral("The report file winewinery.rpt is missing.")};
    preview();
    EXPECT_EQ(prompter.texts(), QStringList{"The report file winewinery.rpt is missing."});
    // The fault is shown as a message, and the dialog stays open.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ReportDialogTest, DoneAndTheCloseBoxDiscardTheRunAndReleaseTheDialog) {
    preview();
    engine.calls.clear();
    // Done discards the run and schedules the dialog's deletion. Posted deferred deletes are
    // delivered so that the QPointer can be checked.
    click("SSCommand1");
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());

    open();
    engine.calls.clear();
    // Closing the window takes the same path as Done.
    dialog->close();
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

// ---- Opening from the main window -------------------------------------------------------

TEST_F(ReportDialogTest, OpeningMovesTheViewOntoItsBottleAndReplacesAnOpenDialog) {
    // The fixture's dialog is removed, so only dialogs opened through openReportDialog exist.
    delete dialog.data();
    const QString cellar = folder.filePath(data::kDatabaseFile);
    ASSERT_SUCCEEDED(data::createCellar(cellar));
    db::DataControl view(data::cellarCatalog());
    view.setDatabaseName(cellar);
    view.setRecordSource(data::kDefaultView);
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar));
        // Two rows, so that the view has a second record to stand on.
        ASSERT_SUCCEEDED(
            db.exec(QStringLiteral("INSERT INTO cabernet (Winery) VALUES ('A'), ('B')")));
    }
    ASSERT_SUCCEEDED(view.refresh());
    // The view now sits on the second row. Opening the dialog is expected to run validation once
    // and to leave the view at absolute position 1.
    ASSERT_SUCCEEDED(view.moveNext());
    int validations = 0;
    view.onValidate = [&validations] { ++validations; };

    QWidget mainWindow;
    mainWindow.setGeometry(40, 30, 720, 540);  // within the offscreen screen
    mainWindow.show();
    QPointer<ReportDialog> first = openReportDialog(view, context(), &mainWindow);
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(view.absolutePosition(), 1);
    EXPECT_TRUE(first->isModal());
    EXPECT_EQ(first->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(first->parentWidget(), &mainWindow);
    const QPoint offCentre = first->frameGeometry().center() - mainWindow.frameGeometry().center();
    // The dialog is centred on the main window to within two pixels in total.
    EXPECT_LE(offCentre.manhattanLength(), 2);

    engine.calls.clear();
    // Opening again while a dialog is open discards the first dialog's run and deletes it. The new
    // dialog opens on All Wineries.
    dialog = openReportDialog(view, context(), &mainWindow);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(checked("Option14"));
    view.close();
}

}  // namespace
}  // namespace vt::reports
