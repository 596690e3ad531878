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

// Whether some pixel leans to the red of a wine colour: thin strokes are drawn smoothed
// into the background, so a caption in a light face may have no pixel of the pure colour.
bool containsWineTint(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() - pixel.green() > 40 && pixel.red() - pixel.blue() > 20) return true;
        }
    }
    return false;
}

// In whatever face the machine gives: the default, the light monospaced face a machine
// with only the Liberation fonts offers for it, and the windows' own serif face.
TEST(SSPanelTest, PaintsTheCaptionInItsColour) {
    for (const char* family : {"", "Liberation Mono", "Times New Roman"}) {
        SCOPED_TRACE(family);
        SSPanel panel("Rating");
        if (*family) panel.setFont(QFont(QString::fromLatin1(family), 8));
        panel.resize(120, 24);
        const QColor wine(128, 0, 32);
        EXPECT_FALSE(containsWineTint(picture(panel)));
        panel.setCaptionColor(wine);
        EXPECT_TRUE(containsWineTint(picture(panel)));
    }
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
