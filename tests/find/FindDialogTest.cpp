/*
 * Drives the find dialog over the seven-bottle cellar. Each test types or sets criteria in the
 * boxes and comparison lists, clicks Find, and then checks four things: the message the prompter
 * recorded, the record source the dialog gave Data1, the bottle on show, and where the focus went.
 * Text1 is the winery, Text2 the type, Text7 the cellar, Text3 the vintage, Text8 the maturity
 * year and Text4 the rating. Combo3, Combo2 and Combo1 set the comparisons for the last three.
 */
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "CellarFixture.h"
#include "find/FindDialog.h"
#include "find/ViewOrder.h"
#include "platform/Threed.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

class FindDialogTest : public CellarTest {
protected:
    void SetUp() override {
        CellarTest::SetUp();
        dialog = new find::FindDialog(Data1, context(), owner.get());
        dialog->show();
        dialog->activateWindow();
        // Made active so key clicks and focus checks reach it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    void TearDown() override {
        // The pointer is null when the dialog has already deleted itself, and deleting null does
        // nothing.
        delete dialog.data();
        CellarTest::TearDown();
    }

    template <typename T>
    T* child(const char* name) const {
        return childOf<T>(dialog, name);
    }
    QLineEdit* box(const char* name) const { return child<QLineEdit>(name); }
    QComboBox* list(const char* name) const { return child<QComboBox>(name); }
    // Sends real key presses, so the box's key filtering runs; setText would bypass it.
    void type(const char* name, const QString& keys) {
        box(name)->setFocus();
        QTest::keyClicks(box(name), keys);
    }
    void clickFind() { QTest::mouseClick(child<QPushButton>("SSCommand1"), Qt::LeftButton); }
    QString focused() const {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    QPointer<find::FindDialog> dialog;
};

TEST_F(FindDialogTest, OpensEmptyOnTopCentredOverItsOwner) {
    EXPECT_EQ(dialog->windowTitle(), "Search For A Bottle");
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_NEAR(dialog->frameGeometry().center().x(), owner->frameGeometry().center().x(), 2);
    EXPECT_NEAR(dialog->frameGeometry().center().y(), owner->frameGeometry().center().y(), 2);
    EXPECT_EQ(child<platform::SSFrame>("SSFrame1")->caption(), "  Find a bottle in your cellar");
    EXPECT_TRUE(child<QLabel>("Label1")->text().startsWith(
        "Please fill in your search criteria. You do not have to fill in each box"));
    QStringList captions;
    for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7"}) {
        captions << child<QLabel>(name)->text();
    }
    EXPECT_EQ(captions, (QStringList{"Winery", "Type ", "Cellar Location", "Vintage",
                                     "Maturity Year", "Rating"}));
    // Winery and type take the widget's largest length, the years take four digits and the rating
    // three.
    const std::pair<const char*, int> lengths[] = {{"Text1", 32767}, {"Text2", 32767},
                                                   {"Text7", 20},    {"Text3", 4},
                                                   {"Text8", 4},     {"Text4", 3}};
    for (const auto& [name, length] : lengths) {
        EXPECT_EQ(box(name)->maxLength(), length) << name;
        EXPECT_TRUE(box(name)->text().isEmpty()) << name;
    }
    for (const char* name : {"Combo1", "Combo2", "Combo3"}) {
        EXPECT_FALSE(list(name)->isEditable());
        EXPECT_EQ(list(name)->currentText(), "Equal to");
        QStringList phrases;
        for (int i = 0; i < list(name)->count(); ++i) phrases << list(name)->itemText(i);
        EXPECT_EQ(phrases, (QStringList{"Equal to", "Less than", "Greater than", "Not equal to",
                                        "Less than or equal to", "Greater than or equal to"}));
    }
    EXPECT_EQ(child<QPushButton>("SSCommand1")->text(), "Find");
    EXPECT_EQ(child<QPushButton>("SSCommand2")->text(), "Done");
}

struct CountCase {
    const char* what;
    const char* winery;
    QString message;
    QString recordSource;
    QString shown;
};

// The three count messages; none closes the dialog or changes what was typed.
TEST_F(FindDialogTest, FindTellsHowManyBottlesItFound) {
    // "Beau" matches Beaulieu Vineyard, Beau Rivage and beauregard, so the like ignores case, and
    // Beau Rivage is first in winery order. When nothing matches, the whole cellar comes back
    // ordered by winery, with Acacia first. The spacing of the messages is part of their text.
    const CountCase cases[] = {
        {"several", "Beau", " Your search has found  3  matches!",
         R"(select * from cabernet where winery like "Beau*"order by winery)", "Beau Rivage"},
        {"one", "Cay", " You have found 1 match to your search ",
         R"(select * from cabernet where winery like "Cay*"order by winery)", "Caymus"},
        {"none: the whole cellar by winery", "Nobody",
         "There were no matches with the criteria you selected.  Please change your criteria and "
         "try again. ",
         "SELECT * FROM cabernet ORDER BY Winery", "Acacia"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        box("Text1")->setText(c.winery);
        // Focus starts on Find, so the check below shows where the dialog moves it.
        child<QPushButton>("SSCommand1")->setFocus();
        clickFind();
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(prompter.buttons().value(0), platform::Buttons::Ok);
        EXPECT_EQ(prompter.icons().value(0), platform::Icon::None);
        EXPECT_EQ(Data1.recordSource(), c.recordSource);
        EXPECT_EQ(winery.text(), c.shown);
        // Focus goes back to the winery box only when nothing was found.
        EXPECT_EQ(focused(), c.shown == "Acacia" ? "Text1" : "SSCommand1");
        EXPECT_EQ(box("Text1")->text(), c.winery);
        EXPECT_TRUE(dialog->isVisible());
    }
}

TEST_F(FindDialogTest, WithoutCriteriaOrWithASetItDoesNotHoldTheViewStays) {
    // A view the dialog did not make, set directly.
    Data1.setRecordSource(R"(select * from cabernet where type like "Pinot*"order by winery asc)");
    ASSERT_SUCCEEDED(Data1.refresh());
    const QString pinots = Data1.recordSource();
    child<QPushButton>("SSCommand1")->setFocus();
    clickFind();
    // With no criteria nothing is searched, and the focus goes to the winery box.
    EXPECT_EQ(prompter.texts(), QStringList{" You have not entered any search parameters"});
    EXPECT_EQ(focused(), "Text1");
    EXPECT_EQ(Data1.recordSource(), pinots);

    prompter.clear();
    box("Text7")->setText("A");
    box("Text4")->setText("90");
    clickFind();
    // The cellar and rating pair gets a count, yet the view keeps the Pinot source.
    EXPECT_EQ(prompter.texts(), QStringList{" Your search has found  3  matches!"});
    EXPECT_EQ(Data1.recordSource(), pinots);
}

TEST_F(FindDialogTest, TheComparisonListsChooseTheOperators) {
    box("Text3")->setText("1992");
    // Index 3 is "Not equal to"; on Combo2 below, index 1 is "Less than".
    list("Combo3")->setCurrentIndex(3);
    box("Text8")->setText("2000");
    list("Combo2")->setCurrentIndex(1);
    list("Combo1")->setCurrentIndex(5);  // counts for nothing: the rating box is empty
    clickFind();
    // Excluding vintage 1992 leaves 1995, 1990 and 1998. Of these only 1990 matures before 2000
    // (in 1996), and the bottle with no vintage is not counted, so there is one match: Joe "Big"
    // Wines. Years compare as quoted text.
    EXPECT_EQ(
        Data1.recordSource(),
        R"(select * from cabernet where year<>"1992" and mature <"2000" order by winery asc)");
    EXPECT_EQ(prompter.texts(), QStringList{" You have found 1 match to your search "});
    EXPECT_EQ(winery.text(), "Joe \"Big\" Wines");
}

// Enter walks winery, type, vintage, rating; the other boxes take it as nothing special.
TEST_F(FindDialogTest, EnterMovesThroughTheChainAndPassesOverTwoBoxes) {
    box("Text1")->setFocus();
    QStringList visited{focused()};
    for (int i = 0; i < 3; ++i) {
        // Return in each of the first three boxes of the chain moves one step along it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        visited << focused();
    }
    EXPECT_EQ(visited, (QStringList{"Text1", "Text2", "Text3", "Text4"}));
    for (const char* name : {"Text7", "Text8", "Text4"}) {
        box(name)->setFocus();
        // The keypad Enter key. In each of these boxes the focus stays put; Text4 is the last box
        // of the chain.
        QTest::keyClick(box(name), Qt::Key_Enter);
        EXPECT_EQ(focused(), name);
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
}

TEST_F(FindDialogTest, TheRatingBoxTakesNumbersOnly) {
    // The letter is refused with one message, and the digits stay.
    type("Text4", "9x0");
    EXPECT_EQ(box("Text4")->text(), "90");
    EXPECT_EQ(prompter.texts(), QStringList{"You must enter a numeric value"});
    type("Text4", "55");
    // Only one more digit fits, so the second 5 is dropped without a message.
    EXPECT_EQ(box("Text4")->text(), "905");  // the third digit fills the box
    type("Text3", "19x2");
    EXPECT_EQ(box("Text3")->text(), "19x2");  // the vintage box takes any key
    EXPECT_EQ(prompter.texts().size(), 1);
}

// The rating is typed as the main window's number boxes take it, and searched as a number.
TEST_F(FindDialogTest, TheRatingIsTypedInTheLocalesFormAndSearchedAsANumber) {
    delete dialog.data();
    find::DialogContext german = context();
    // A new dialog with the German locale, created after the old one was deleted.
    german.locale = QLocale(QLocale::German, QLocale::Germany);
    dialog = new find::FindDialog(Data1, german, owner.get());
    dialog->show();
    type("Text4", "9.,5");
    // ',' is the decimal mark there, so "9,5" is searched as 9.5 in the SQL's form. Index 5 is
    // "Greater than or equal to", and the rating search orders by rating, highest first.
    EXPECT_EQ(box("Text4")->text(), "9,5");  // '.' groups thousands there: refused
    list("Combo1")->setCurrentIndex(5);
    clickFind();
    EXPECT_EQ(Data1.recordSource(),
              "SELECT * FROM cabernet where rating >=9.5 ORDER BY rating desc");
}

// A text the query cannot take is named, and nothing changes.
TEST_F(FindDialogTest, ABoxTheQueryCannotTakeIsNamedAndTheViewStays) {
    box("Text1")->setText("Beau");
    box("Text2")->setText("Pinot");
    box("Text3")->setText("19x2");
    // Index 2 is "Greater than", for which "19x2" is refused before any query runs, so no error
    // reaches the data control.
    list("Combo3")->setCurrentIndex(2);
    clickFind();
    EXPECT_EQ(prompter.texts(),
              QStringList{"The Vintage box must hold a number, such as 1992, for this search. "
                          "Please correct it and try again."});
    EXPECT_EQ(focused(), "Text3");
    EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FindDialogTest, WhileANewBottleIsEnteredTheViewIsNotTouched) {
    // A new record is being added, with its winery half typed.
    ASSERT_SUCCEEDED(Data1.addNew());
    winery.setText("Half typed");
    box("Text1")->setText("Beau");
    clickFind();
    // The search is refused, and the new record is left as typed.
    EXPECT_EQ(prompter.texts(), QStringList{find::kNewBottleInProgress});
    EXPECT_TRUE(Data1.isAdding());
    EXPECT_EQ(winery.text(), "Half typed");
    EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
}

// Changes to the bottle on show are kept before the view changes, as a move keeps them.
TEST_F(FindDialogTest, TheBottleOnShowIsLeftAsAMoveLeavesIt) {
    // The current bottle, Acacia, is edited before the search. The edit is kept, and "Acacia
    // Estate" still matches "Acacia", so the one match shows it.
    winery.setText("Acacia Estate");
    box("Text1")->setText("Acacia");
    clickFind();
    EXPECT_EQ(prompter.texts(), QStringList{" You have found 1 match to your search "});
    EXPECT_EQ(winery.text(), "Acacia Estate");
}

TEST_F(FindDialogTest, DoneReleasesTheDialog) {
    box("Text1")->setText("Beau");
    QTest::mouseClick(child<QPushButton>("SSCommand2"), Qt::LeftButton);
    // Done releases the dialog with a deferred delete, which this call carries out.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(prompter.texts().isEmpty());
    // Closing with text typed searches nothing.
    EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
}

}  // namespace
}  // namespace vt::test
