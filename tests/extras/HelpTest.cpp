/*
 * Drives the main window over a one-bottle cellar to check which help request each menu action or
 * F1 press makes. A HelpKeyFilter installed on the application turns F1 into a request, using the
 * window's help contexts. The fixture's help records the last request made, and each test compares
 * against it.
 */
#include <QApplication>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "app/HelpBinding.h"

namespace vt::test {
namespace {

using platform::HelpRequest;
using Kind = platform::HelpRequest::Kind;

class HelpTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar({{{"Winery", "Acacia"}, {"Cost", 22}, {"value", 25}, {"Stock", 3}}});
        openWindow();
        // Installed on the application, so F1 is seen in every window, including the menus and the
        // other windows.
        qApp->installEventFilter(&helpKey);
    }
    void TearDown() override {
        // Removed before the base tears the window down.
        qApp->removeEventFilter(&helpKey);
        MainWindowTest::TearDown();
    }
    // F1 pressed where the user is: the open menu, else the control with the focus.
    HelpRequest pressF1() {
        // An open menu takes the keys, so it is preferred over the widget with the focus.
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        EXPECT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_F1);
        return help.lastRequest();
    }

    // The base's help already exists when this member is built, because base members are
    // constructed first.
    platform::HelpKeyFilter helpKey{help, app::windowHelpContexts()};
};

TEST_F(HelpTest, HelpMenuOpensTheContentsAndTheSearch) {
    action("mnuHelpContents")->trigger();
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Contents, 0}));
    action("mnuSearchHelp")->trigger();
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Search, 0}));
}

TEST_F(HelpTest, F1ShowsTheTopicOfTheControlInFocusElseOfItsWindow) {
    // The two text boxes share topic 20, and Back and Forward share 600.
    const std::vector<std::pair<const char*, int>> controls = {
        {"txtWinery", 20}, {"txtNotes", 20},   {"cmdDelete", 620},  {"cmdNew", 570},
        {"cmdExit", 310},  {"cmdBack", 600},   {"cmdForward", 600}, {"cmdFind", 370},
        {"cmdPrint", 610}, {"cmdRefresh", 650}};
    for (const auto& [name, number] : controls) {
        focus(name);
        EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, number})) << name;
    }
}

TEST_F(HelpTest, F1OnAnOpenMenuShowsTheMenusTopic) {
    for (const auto& [name, number] : std::vector<std::pair<const char*, int>>{
             {"mnuFile", 310}, {"mnuSort", 320}, {"mnuHelp", 340}}) {
        QMenu* menu = find<QMenu>(name);
        // Shown near the window's corner; F1 must then reach the popup, not the window.
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, number})) << name;
        menu->close();
    }
}

TEST_F(HelpTest, F1OnTheOtherWindows) {
    click("cmdFind");
    QWidget* search = window->findChild<QWidget*>("frmFind");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(search));
    QLineEdit* field = search->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The search window's field gives the same topic as the Find button.
    EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, 370}));
    search->close();

    action("mnuAbout")->trigger();
    QWidget* about = window->findChild<QWidget*>("frmAbout");
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_F1);
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Topic, 360}));
    about->close();

    // The summary carries no number: F1 there opens the contents.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    action("mnuSummary")->trigger();
    QWidget* summary = window->findChild<QWidget*>("frmSummary");
    ASSERT_TRUE(QTest::qWaitForWindowActive(summary));
    QTest::keyClick(summary, Qt::Key_F1);
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Contents, 0}));
}

}  // namespace
}  // namespace vt::test
