#include <gtest/gtest.h>

#include <QWidget>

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

TEST(TwipsTest, FifteenTwipsAPixelScaledForTheScreen) {
    const qreal scale = screenScale();
    EXPECT_EQ(twipsSize(9480, 6504), QSize(qRound(632 * scale), qRound(434 * scale)));
    // Controls designed edge to edge stay edge to edge.
    const QRect left = twipsRect(100, 100, 1007, 500);
    const QRect right = twipsRect(1107, 100, 1007, 500);
    EXPECT_EQ(left.right() + 1, right.left());
}

}  // namespace
}  // namespace vt::platform
