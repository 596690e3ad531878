/*
 * Tests the About window as the main window's Help > About opens it. It must open centred on the
 * main window and play the open sound, and it must be destroyed once the main window is active
 * again.
 */
#include <QApplication>
#include <QLabel>

#include "MainWindowFixture.h"
#include "data/Cellar.h"

namespace vt::test {
namespace {

// The About window as Help > About opens it (the window on its own is tested beside it).
class AboutFromMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar({{{"Winery", "Acacia"}, {"Cost", 22}, {"value", 25}, {"Stock", 3}}});
        openWindow();
        // The sounds from opening the main window are cleared, so only the About window's sound is
        // checked.
        sounds.clear();
    }
    QWidget* openAbout() {
        action("mnuAbout")->trigger();
        QWidget* about = window->findChild<QWidget*>("frmAbout");
        EXPECT_NE(about, nullptr);
        return about;
    }
    static void settle() {
        QApplication::processEvents();
        // Deferred deletes are delivered, so a window closed with deleteLater is gone before its
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AboutFromMainWindowTest, OpensCentredOnTheMainWindow) {
    QPointer<QWidget> about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    // Up to two pixels in all between the centres are allowed for rounding.
    EXPECT_LE((about->geometry().center() - window->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath(data::kOpenSound)});
}

TEST_F(AboutFromMainWindowTest, ClosesWhenTheMainWindowTakesTheFocus) {
    QPointer<QWidget> about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    EXPECT_TRUE(about.isNull());
}

}  // namespace
}  // namespace vt::test
