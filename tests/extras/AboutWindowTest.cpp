#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include "TransientWindowTesting.h"
#include "data/Cellar.h"
#include "extras/AboutWindow.h"
#include "platform/EffectSoundPlayer.h"
#include "support/RecordingSoundPlayer.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

// The About window on its own, over a plain window that stands for the main window, with
// the program folder in a temporary folder.
class AboutWindowTest : public TransientWindowTest {
protected:
    // As Help > About opens it.
    QWidget* openAbout(platform::SoundPlayer* player) {
        auto* about = new extras::AboutWindow(data::ProgramFolder(folder.path()), player, &owner);
        about->load();
        return about;
    }

    TempFolder folder;
    RecordingSoundPlayer sounds;
};

TEST_F(AboutWindowTest, ShowsTheProductLineWithoutATitleBarAndPlaysTheOpeningSound) {
    QPointer<QWidget> about = openAbout(&sounds);
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    EXPECT_EQ(about->objectName(), "frmAbout");
    EXPECT_EQ(about->findChild<QLabel*>("Label1")->text(), "Quillmoor Vintrove V3.0");
    EXPECT_TRUE(about->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(about->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_NE(about->findChild<QWidget*>("Image1"), nullptr);
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath(data::kOpenSound)});
}

TEST_F(AboutWindowTest, ClicksAnywhereOnItClose) {
    for (const char* clicked : {"frmAbout", "Image1", "Label1"}) {
        SCOPED_TRACE(clicked);
        QPointer<QWidget> about = openAbout(&sounds);
        ASSERT_TRUE(QTest::qWaitForWindowActive(about));
        QWidget* target =
            about->objectName() == clicked ? about.data() : about->findChild<QWidget*>(clicked);
        QTest::mouseClick(about, Qt::LeftButton, {},
                          target->mapTo(about.data(), target->rect().center()));
        settleClosingWindows();
        EXPECT_TRUE(about.isNull());
    }
    // Each opening is a new window with its sound.
    EXPECT_EQ(sounds.played().size(), 3);
}

TEST_F(AboutWindowTest, OpensWithoutItsSoundFile) {
    // The real player, with no open.wav in the program folder.
    platform::EffectSoundPlayer player;
    ASSERT_FALSE(folder.exists(data::kOpenSound));
    QPointer<QWidget> about = openAbout(&player);
    ASSERT_TRUE(about);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
}

}  // namespace
}  // namespace vt::test
