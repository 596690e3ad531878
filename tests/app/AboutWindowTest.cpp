#include <QApplication>
#include <QLabel>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "platform/EffectSoundPlayer.h"

namespace vt::test {
namespace {

class AboutWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar({{{"Winery", "Acacia"}, {"Cost", 22}, {"value", 25}, {"Stock", 3}}});
        openWindow();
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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(AboutWindowTest, ShowsTheProductLineWithoutATitleBarAndPlaysTheOpeningSound) {
    QPointer<QWidget> about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    EXPECT_EQ(about->findChild<QLabel*>("Label1")->text(), "Quillmoor Vintrove V3.0");
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_NE(about->findChild<QWidget*>("Image1"), nullptr);
    // Centred on the main window.
    EXPECT_LE((about->geometry().center() - window->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath(data::kOpenSound)});
}

TEST_F(AboutWindowTest, ClicksAnywhereOnItClose) {
    for (const char* clicked : {"frmAbout", "Image1", "Label1"}) {
        SCOPED_TRACE(clicked);
        QPointer<QWidget> about = openAbout();
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        QWidget* target =
            about->objectName() == clicked ? about.data() : about->findChild<QWidget*>(clicked);
        QTest::mouseClick(about, Qt::LeftButton, {},
                          target->mapTo(about.data(), target->rect().center()));
        settle();
        EXPECT_TRUE(about.isNull());
    }
    // Each opening is a new window with its sound.
    EXPECT_EQ(sounds.played().size(), 3);
}

TEST_F(AboutWindowTest, ClosesWhenTheMainWindowTakesTheFocus) {
    QPointer<QWidget> about = openAbout();
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    EXPECT_TRUE(about.isNull());
}

TEST_F(AboutWindowTest, OpensWithoutItsSoundFile) {
    // The real player, with no open.wav in the program folder.
    platform::EffectSoundPlayer player;
    app::AppContext context = makeContext();
    context.sounds = &player;
    ASSERT_FALSE(folder.exists(data::kOpenSound));
    window->dataControl().close();
    delete window.data();
    window = new app::MainWindow(context, &host);
    window->load();
    QPointer<QWidget> about = openAbout();
    ASSERT_TRUE(about);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
}

}  // namespace
}  // namespace vt::test
