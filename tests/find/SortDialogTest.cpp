/*
 * Drives the sort dialog with real mouse clicks and checks its layout, how its two check boxes
 * open and close the second and third sort levels, and what Sort and Done do. SetUp builds the
 * dialog over Data1 with the fixture's main window passed as owner, and every check finds controls
 * by object name through child, option and list. Sort must set Data1's record source, save the
 * same text as the DefaultView Sort setting and leave the dialog open. It must neither sort nor
 * save when the third level is open without the second, or while a new bottle is being entered.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "CellarFixture.h"
#include "data/Settings.h"
#include "find/SortDialog.h"
#include "find/ViewOrder.h"
#include "platform/Twips.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

class SortDialogTest : public CellarTest {
protected:
    void SetUp() override {
        CellarTest::SetUp();
        dialog = new find::SortDialog(Data1, context(), owner.get());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    void TearDown() override {
        // dialog is a QPointer, so once Done has deleted the dialog this deletes a null pointer,
        // which does nothing.
        delete dialog.data();
        CellarTest::TearDown();
    }

    template <typename T>
    T* child(const char* name) const {
        return childOf<T>(dialog, name);
    }
    QRadioButton* option(int number) const {
        // Level n uses Combo n, with Option 2n-1 for ascending and Option 2n for descending, as
        // the clicks in the sort test show.
        return child<QRadioButton>(QStringLiteral("Option%1").arg(number).toLatin1().constData());
    }
    QComboBox* list(int number) const {
        return child<QComboBox>(QStringLiteral("Combo%1").arg(number).toLatin1().constData());
    }
    void click(const char* name) {
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
    }
    // "1100" for Option1 and Option2 checked, 3 and 4 not.
    QString checkedOptions() const {
        QString marks;
        for (int i = 1; i <= 6; ++i) marks += option(i)->isChecked() ? '1' : '0';
        return marks;
    }
    // Nine marks: the three lists, then the six options; for example 100110000 means list 1 and
    // options 1 and 2 are enabled.
    QString enabledControls() const {
        QString marks;
        for (int i = 1; i <= 3; ++i) marks += list(i)->isEnabled() ? '1' : '0';
        for (int i = 1; i <= 6; ++i) marks += option(i)->isEnabled() ? '1' : '0';
        return marks;
    }
    // Reads the view that Sort saved under DefaultView in the fixture's settings file.
    QString savedView() const { return data::ReadIniValue(settingsFile(), "DefaultView", "Sort"); }

    QPointer<find::SortDialog> dialog;
};

TEST_F(SortDialogTest, OpensBesideTheMainWindowWithOneLevel) {
    EXPECT_EQ(dialog->windowTitle(), "Vintrove Additional View Options");
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dialog->frameGeometry().top(), owner->frameGeometry().top());
    // The left edge sits 5500 twips to the right of the main window's, converted to pixels.
    EXPECT_EQ(dialog->frameGeometry().left(),
              owner->frameGeometry().left() + platform::twipsToPixels(5500));
    EXPECT_EQ(child<QLabel>("Label1")->text(), "View Your Cellar by:");
    EXPECT_EQ(child<QGroupBox>("Frame1")->title(), "Sort Cellar First by : ");
    EXPECT_EQ(child<QCheckBox>("Check1")->text(), "Then By:");
    EXPECT_EQ(child<QCheckBox>("Check2")->text(), "Then By :");
    EXPECT_EQ(child<QPushButton>("SSCommand1")->text(), "&Sort");
    EXPECT_EQ(child<QPushButton>("SSCommand2")->text(), "&Done");
    const QStringList later{"Winery", "Type", "Year", "Cost", "Rating", "Cellar"};
    for (int i = 1; i <= 3; ++i) {
        QStringList entries;
        for (int e = 0; e < list(i)->count(); ++e) entries << list(i)->itemText(e);
        // Only the first list offers Mature, so a maturity year can only lead the sort.
        EXPECT_EQ(entries, i == 1 ? later + QStringList{"Mature"} : later);
        EXPECT_EQ(list(i)->currentText(), "Winery");
        EXPECT_FALSE(list(i)->isEditable());
    }
    EXPECT_EQ(checkedOptions(), "100000");
    EXPECT_EQ(enabledControls(), "100110000");
    EXPECT_FALSE(child<QCheckBox>("Check1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("Check2")->isChecked());
    // Check2 can be used even while Check1 is unchecked, which is how a third level can be opened
    // without a second.
    EXPECT_TRUE(child<QCheckBox>("Check2")->isEnabled());
}

TEST_F(SortDialogTest, TheCheckBoxesOpenAndCloseTheirLevels) {
    click("Check1");
    // Opening level two enables list 2 and options 3 and 4, and selects Option3, ascending.
    EXPECT_EQ(enabledControls(), "110111100");
    EXPECT_EQ(checkedOptions(), "101000");
    click("Option4");
    EXPECT_EQ(checkedOptions(), "100100");
    // Closing it disables level two again and clears both of its options, including the Option4
    // picked by hand.
    click("Check1");
    EXPECT_EQ(enabledControls(), "100110000");
    EXPECT_EQ(checkedOptions(), "100000");

    click("Check2");  // the third level opens whatever the second does
    EXPECT_EQ(enabledControls(), "101110011");
    EXPECT_EQ(checkedOptions(), "100010");
    click("Option6");
    click("Check2");  // unchecking clears "Ascending" alone, as it always has
    EXPECT_EQ(enabledControls(), "100110000");
    // Option6 stays checked while level three is disabled; reopening the level below selects
    // Option5 again.
    EXPECT_EQ(checkedOptions(), "100001");
    click("Check2");
    EXPECT_EQ(checkedOptions(), "100010");
}

struct SortCase {
    const char* what;
    std::vector<std::pair<QString, bool>> levels;  // column, descending
    QString view;
    QString first;
};

TEST_F(SortDialogTest, SortShowsAndSavesTheView) {
    const SortCase cases[] = {
        {"rating, highest first",
         {{"Rating", true}},
         "SELECT * FROM cabernet ORDER BY Rating Desc",
         "Caymus"},
        {"year then winery, both descending",
         {{"Year", true}, {"Winery", true}},
         "SELECT * FROM cabernet ORDER BY Year Desc,Winery Desc",
         "Acacia"},
        {"three levels",
         {{"Type", false}, {"Winery", false}, {"Cost", true}},
         "SELECT * FROM cabernet ORDER BY Type Asc,Winery Asc,Cost Desc",
         "Caymus"},
        {"maturity year, first level only",
         {{"Mature", false}, {"Winery", true}},
         "SELECT * FROM cabernet ORDER BY Mature Asc,Winery Desc",
         "Zeller"},
        {"the same column twice",
         {{"Winery", false}, {"Winery", true}},
         "SELECT * FROM cabernet ORDER BY Winery Asc,Winery Desc",
         "Acacia"},
    };
    // Each case opens the levels it needs with the check boxes in order, picks a column and a
    // direction, then presses Sort; the expected view joins the levels with commas and Asc or
    // Desc.
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            if (i > 0) click(i == 1 ? "Check1" : "Check2");
            const int level = int(i) + 1;
            list(level)->setCurrentText(c.levels[i].first);
            // For example level 2 descending clicks Option4, and level 2 ascending clicks Option3.
            QTest::mouseClick(option(2 * level - (c.levels[i].second ? 0 : 1)), Qt::LeftButton);
        }
        click("SSCommand1");
        EXPECT_EQ(Data1.recordSource(), c.view);
        EXPECT_EQ(savedView(), c.view);
        EXPECT_EQ(winery.text(), c.first);
        EXPECT_TRUE(dialog->isVisible());
        // Levels are closed again, the third first, so the next case starts from one level; the
        // first level's column and direction are simply set again.
        if (child<QCheckBox>("Check2")->isChecked()) click("Check2");
        if (child<QCheckBox>("Check1")->isChecked()) click("Check1");
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SortDialogTest, TheThirdLevelAloneDoesNothing) {
    list(1)->setCurrentText("Rating");
    // Level three is open without level two; the Rating chosen in list 1 must not be applied
    // either.
    click("Check2");
    click("SSCommand1");
    EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
    // No settings file means nothing was saved.
    EXPECT_FALSE(folder.exists(data::kSettingsFile));
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(SortDialogTest, WhileANewBottleIsEnteredNothingIsSortedOrSaved) {
    ASSERT_SUCCEEDED(Data1.addNew());
    click("SSCommand1");
    EXPECT_EQ(prompter.texts(), QStringList{find::kNewBottleInProgress});
    EXPECT_TRUE(Data1.isAdding());
    EXPECT_FALSE(folder.exists(data::kSettingsFile));
}

TEST_F(SortDialogTest, DoneReleasesTheDialog) {
    click("SSCommand2");
    // Done frees the dialog by a deferred delete, so posted DeferredDelete events must be
    // delivered before the QPointer turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_FALSE(folder.exists(data::kSettingsFile));
}

}  // namespace
}  // namespace vt::test
