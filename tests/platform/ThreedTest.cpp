#include <gtest/gtest.h>

#include <QImage>

#include "platform/Threed.h"
#include "support/QtPrinters.h"
#include "support/RecordingSoundPlayer.h"
#include "support/WidgetEvents.h"

namespace vt::platform {
namespace {

QImage picture(QWidget& widget) {
    return widget.grab().toImage();
}

bool contains(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) return true;
        }
    }
    return false;
}

class SSCommandTest : public ::testing::Test {
protected:
    SSCommandTest() : button("Next") { button.resize(80, 26); }
    SSCommand button;
};

TEST_F(SSCommandTest, HighlightFollowsThePointerWhenSwitchedOn) {
    button.setHoverHighlight(true);
    int changes = 0;
    QObject::connect(&button, &SSCommand::highlightChanged, [&] { ++changes; });
    const QImage plain = picture(button);

    test::sendPointerEnter(&button);
    EXPECT_TRUE(button.isHighlighted());
    EXPECT_NE(picture(button), plain);

    test::sendPointerLeave(&button);
    EXPECT_FALSE(button.isHighlighted());
    EXPECT_EQ(picture(button), plain);
    EXPECT_EQ(changes, 2);
}

TEST_F(SSCommandTest, NoHighlightWhenSwitchedOffOrDisabledOrHidden) {
    button.show();
    test::sendPointerEnter(&button);
    EXPECT_FALSE(button.isHighlighted());

    button.setHoverHighlight(true);
    EXPECT_TRUE(button.isHighlighted()) << "the pointer is already inside";
    button.setEnabled(false);
    EXPECT_FALSE(button.isHighlighted());
    button.setEnabled(true);
    EXPECT_TRUE(button.isHighlighted());

    button.hide();
    EXPECT_FALSE(button.isHighlighted());
}

TEST_F(SSCommandTest, PlaysItsWaveFileThroughThePlayer) {
    test::RecordingSoundPlayer player;
    button.playWave();  // no player yet: nothing happens
    button.setSoundPlayer(&player);
    button.playWave();  // no wave file yet
    button.setWaveFile("/cellar/butpush.wav");
    button.playWave();
    EXPECT_EQ(player.played(), QStringList{"/cellar/butpush.wav"});
}

TEST(SSPanelTest, PaintsTheCaptionInItsColour) {
    SSPanel panel("Rating");
    panel.resize(120, 24);
    const QColor wine(128, 0, 32);
    EXPECT_FALSE(contains(picture(panel), wine));
    panel.setCaptionColor(wine);
    EXPECT_TRUE(contains(picture(panel), wine));
}

TEST(SSPanelTest, EmphasisChangesTheLookAndCountsAnyNonZeroAsOne) {
    SSPanel panel("Age");
    panel.resize(120, 24);
    const QImage plain = picture(panel);
    panel.setEmphasis(3);
    EXPECT_EQ(panel.emphasis(), 1);
    EXPECT_NE(picture(panel), plain);
    panel.setEmphasis(0);
    EXPECT_EQ(picture(panel), plain);
}

TEST(SSFrameTest, ACaptionMakesRoomAtTheTop) {
    SSFrame frame;
    const int plainTop = frame.contentsMargins().top();
    frame.setCaption("Bottle");
    EXPECT_GE(frame.contentsMargins().top(), frame.fontMetrics().height());
    EXPECT_GT(frame.contentsMargins().top(), plainTop);
}

}  // namespace
}  // namespace vt::platform
