/*
 * Checks that help requests reach the fixture's recording help engine with the right kind and
 * topic number: from the Help menu, from F1 on controls, open menus, the other windows and an open
 * combo box list, and that the built help's File menu page describes each File menu entry. The
 * fixture puts the help key filter on the application for the whole test, so F1 sent to any widget
 * or window passes through it. `pressF1` sends the key to where the user is and returns the
 * engine's last request.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <optional>

#include "MainWindowFixture.h"
#include "app/HelpBinding.h"
#include "support/BuiltHelp.h"

namespace vt::test {
namespace {

using platform::HelpRequest;
using Kind = platform::HelpRequest::Kind;

class HelpTest : public MainWindowTest {
protected:
    void SetUp() override {
        // The cellar file must exist before `openWindow` loads it.
        makeCellar({{{"Winery", "Acacia"}, {"Cost", 22}, {"value", 25}, {"Stock", 3}}});
        openWindow();
        // An application-wide filter also sees keys sent to popups and to the other top-level
        // windows, not only the main window.
        qApp->installEventFilter(&helpKey);
    }
    void TearDown() override {
        // Undoes SetUp in reverse order; the base teardown then closes the cellar and deletes the
        // window.
        qApp->removeEventFilter(&helpKey);
        MainWindowTest::TearDown();
    }
    // F1 pressed where the user is: the open menu or list, else the control with the focus,
    // else the active window.
    HelpRequest pressF1() {
        QWidget* target = QApplication::activePopupWidget();
        if (!target) target = QApplication::focusWidget();
        if (!target) target = QApplication::activeWindow();
        // EXPECT rather than ASSERT, because gtest's fatal assertions compile only in functions
        // returning void.
        EXPECT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_F1);
        return help.lastRequest();
    }

    // Base members, `help` among them, are built before this member, so the filter can take the
    // engine when it is constructed.
    platform::HelpKeyFilter helpKey{help, app::windowHelpContexts()};
};

TEST_F(HelpTest, HelpMenuOpensTheContentsAndTheSearch) {
    action("mnuHelpContents")->trigger();
    // Contents and Search carry no topic, so their number is 0.
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Contents, 0}));
    action("mnuSearchHelp")->trigger();
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Search, 0}));
}

TEST_F(HelpTest, F1ShowsTheTopicOfTheControlInFocusElseOfItsWindow) {
    // Each control paired with the topic F1 should show. Several share a number (txtWinery and
    // txtNotes both 20, cmdBack and cmdForward both 600).
    const std::vector<std::pair<const char*, int>> controls = {
        {"txtWinery", 20}, {"txtNotes", 20},   {"cmdDelete", 620},  {"cmdNew", 570},
        {"cmdExit", 310},  {"cmdBack", 600},   {"cmdForward", 600}, {"cmdFind", 370},
        {"cmdPrint", 610}, {"cmdRefresh", 650}};
    for (const auto& [name, number] : controls) {
        focus(name);
        // Streaming the name labels which control failed inside the loop.
        EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, number})) << name;
    }
}

TEST_F(HelpTest, F1OnAnOpenMenuShowsTheMenusTopic) {
    for (const auto& [name, number] : std::vector<std::pair<const char*, int>>{
             {"mnuFile", 310}, {"mnuSort", 320}, {"mnuDrinking", 420}, {"mnuHelp", 340}}) {
        QMenu* menu = find<QMenu>(name);
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        // Until the menu is exposed it is not the active popup, and `pressF1` would send the key
        // to the focus widget instead.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, number})) << name;
        // Closed so that the next menu is the only open popup.
        menu->close();
    }
}

TEST_F(HelpTest, F1OnTheOtherWindows) {
    click("cmdFind");
    QWidget* search = window->findChild<QWidget*>("frmFind");
    ASSERT_NE(search, nullptr);
    // Waiting for activation makes the search window's line edit the focus widget once it is
    // focused.
    ASSERT_TRUE(QTest::qWaitForWindowActive(search));
    QLineEdit* field = search->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The same topic as cmdFind in the main window.
    EXPECT_EQ(pressF1(), (HelpRequest{Kind::Topic, 370}));
    search->close();

    action("mnuAbout")->trigger();
    QWidget* about = window->findChild<QWidget*>("frmAbout");
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    // Sent straight to the about window rather than through `pressF1`.
    QTest::keyClick(about, Qt::Key_F1);
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Topic, 360}));
    about->close();

    // The summary carries no number: F1 there opens the contents.
    window->activateWindow();
    // The summary is opened from the main window's menu, so that window must be active again after
    // the about window closes.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    action("mnuSummary")->trigger();
    QWidget* summary = window->findChild<QWidget*>("frmSummary");
    ASSERT_TRUE(QTest::qWaitForWindowActive(summary));
    QTest::keyClick(summary, Qt::Key_F1);
    // Like the Help menu's Contents entry: kind Contents with number 0.
    EXPECT_EQ(help.lastRequest(), (HelpRequest{Kind::Contents, 0}));
}

// Each window of the menus, modeless or modal, shows its own topic; so does the open list of
// one of its boxes.
TEST_F(HelpTest, F1InTheWindowsOfTheMenusShowsTheirTopics) {
    struct Case {
        const char* entry;
        const char* window;
        const char* openList;  // a box whose list is open when F1 is pressed, if any
        int number;
    };
    // mnuImport appears twice: once plain, and once with dateOrderBox's list open. Both expect
    // 410, so the open list shows its window's topic.
    const Case cases[] = {
        {"mnuList", "frmList", nullptr, 380},     {"mnuCharts", "frmCharts", nullptr, 390},
        {"mnuExport", "frmExport", nullptr, 400}, {"mnuImport", "frmImport", nullptr, 410},
        {"mnuDrink", "frmDrink", nullptr, 420},   {"mnuImport", "frmImport", "dateOrderBox", 410}};
    for (const Case& step : cases) {
        // Empty until the timer body has run, which tells "not yet run" apart from any request.
        std::optional<HelpRequest> shown;
        // Runs once the window is open, within the modal dialog's own loop too.
        QTimer::singleShot(0, window, [&] {
            QWidget* opened = window->findChild<QWidget*>(step.window);
            if (opened == nullptr) {
                ADD_FAILURE() << step.window << " did not open";
                // Sets a value so that the wait ends, and closes any modal window so that
                // `trigger` returns.
                shown = HelpRequest{};
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
                return;
            }
            // The window itself, not only the main window it stands for, takes the keys.
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == opened; }))
                << step.window;
            QComboBox* box = step.openList ? opened->findChild<QComboBox*>(step.openList) : nullptr;
            if (box != nullptr) {
                box->showPopup();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(box->view()->window())) << step.openList;
                // A non-null popup makes `pressF1` send the key to the list rather than to the
                // window.
                EXPECT_NE(QApplication::activePopupWidget(), nullptr) << step.openList;
            }
            shown = pressF1();
            if (box != nullptr) box->hidePopup();
            // Closing lets a modal exec return and leaves no window open for the next case.
            opened->close();
        });
        action(step.entry)->trigger();
        // Waits up to 20000 ms. Reading `*shown` below depends on this assertion.
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.has_value(); }, 20000)) << step.entry;
        EXPECT_EQ(*shown, (HelpRequest{Kind::Topic, step.number})) << step.window;
        // The next entry is triggered from the main window, so it is made active again.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
}

// The help's page of the File menu tells of every entry the menu has, each beside a link to
// its topic where it has one.
TEST_F(HelpTest, TheFileMenusPageTellsOfEveryEntryOfTheMenu) {
    const BuiltHelp built;
    ASSERT_TRUE(built.isReady()) << built.problem().toStdString();
    const QString page = built.page("filemenu.html");
    ASSERT_FALSE(page.isEmpty());
    const std::vector<std::pair<const char*, const char*>> topics = {{"mnuSummary", "summary.html"},
                                                                     {"mnuCharts", "charts.html"},
                                                                     {"mnuExport", "export.html"},
                                                                     {"mnuImport", "import.html"}};
    // The File menu's actions in menu order.
    const QList<QAction*> entries = find<QMenu>("mnuFile")->actions();
    ASSERT_FALSE(entries.isEmpty());
    for (QAction* entry : entries) {
        // Separators carry no caption to look for.
        if (entry->isSeparator()) continue;
        // Strips the mnemonic marker and the ellipsis, e.g. "&Export..." becomes "Export".
        const QString caption =
            entry->text().remove(QLatin1Char('&')).remove(QStringLiteral("..."));
        // Each entry must open a paragraph with its caption in bold.
        const QString told = QStringLiteral("<p><b>%1</b>").arg(caption);
        EXPECT_TRUE(page.contains(told)) << caption.toStdString();
        const auto topic = std::find_if(topics.begin(), topics.end(), [&](const auto& known) {
            return entry->objectName() == QLatin1String(known.first);
        });
        // The only entry allowed without a topic is mnuExit.
        if (topic == topics.end()) {
            EXPECT_EQ(entry->objectName(), "mnuExit") << "an entry without a topic";
            continue;
        }
        // Takes the text from the first occurrence of the caption up to its first "</p>", i.e.
        // that entry's own paragraph.
        const QString paragraph =
            page.mid(page.indexOf(told)).section(QStringLiteral("</p>"), 0, 0);
        // That paragraph must hold a link to the entry's page.
        EXPECT_TRUE(paragraph.contains(QStringLiteral("href=\"%1\"").arg(topic->second)))
            << caption.toStdString();
    }
}

}  // namespace
}  // namespace vt::test
