#include <gtest/gtest.h>

#include <QWidget>
#include <cmath>

#include "platform/HelpEngine.h"
#include "platform/Twips.h"
#include "support/QtPrinters.h"

namespace vt::platform {
namespace {

TEST(BasicHelpEngineTest, QuitClosesTheViewerIfThereIsOne) {
    BasicHelpEngine help;
    help.quit();  // help never opened
    EXPECT_FALSE(help.isViewerOpen());

    auto* viewer = new QWidget;
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    help.setViewer(viewer);
    viewer->show();
    EXPECT_TRUE(help.isViewerOpen());
    help.quit();
    EXPECT_FALSE(help.isViewerOpen());
    help.quit();  // the viewer is gone by now
}

// Controls designed edge to edge stay edge to edge after rounding, whatever their widths
// and wherever they stand, and none loses or gains more than the rounding of its edges.
TEST(TwipsTest, ControlsDesignedEdgeToEdgeStillTouch) {
    const qreal pixelsPerTwip = screenScale() / kTwipsPerPixel;
    int left = 0;
    QRect previous;
    for (const int width : {1007, 7, 1, 22, 1440, 333, 14, 16, 2399, 5}) {
        const QRect rect = twipsRect(left, 100, width, 500);
        if (!previous.isNull()) {
            EXPECT_EQ(previous.right() + 1, rect.left()) << "at " << left;
        }
        EXPECT_LE(std::abs(rect.width() - width * pixelsPerTwip), 1.0) << width << " twips";
        previous = rect;
        left += width;
    }
}

}  // namespace
}  // namespace vt::platform
