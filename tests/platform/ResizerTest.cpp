/*
 * Tests ProportionalResizer, which rescales a window's child widgets from the 400 x 300 design
 * size. The fixture builds one plain child with a 10-point font and an SSFrame holding a child of
 * its own, and it creates the resizer after placing them and before showing the window. Geometry
 * scales by each axis on its own and fonts by the smaller ratio, with a floor of one point.
 * Controls nested in a frame scale too, while the parts inside a compound control such as a combo
 * box are left to that control.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "platform/Resizer.h"
#include "platform/Threed.h"
#include "support/QtPrinters.h"

namespace vt::platform {
namespace {

constexpr QSize kDesign(400, 300);

class ResizerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(kDesign);
        control = new QWidget(&window);
        control->setGeometry(10, 20, 30, 40);
        QFont font = control->font();
        font.setPointSizeF(10);
        control->setFont(font);
        frame = new SSFrame(&window);
        frame->setGeometry(100, 100, 200, 100);
        inner = new QWidget(frame);
        inner->setGeometry(5, 6, 50, 20);
        // Created only once every child is placed, because its design size belongs to those design
        // positions.
        resizer = new ProportionalResizer(&window, kDesign);
        window.show();
    }

    QWidget window;
    QWidget* control = nullptr;
    SSFrame* frame = nullptr;
    QWidget* inner = nullptr;
    ProportionalResizer* resizer = nullptr;
};

struct Scaling {
    QSize windowSize;
    QRect control;
    QRect inner;
    qreal pointSize;
};

// At 800 x 300 the x ratio is 2 and the y ratio 1, so the font keeps min(2, 1) * 10 = 10 points.
// At 200 x 150 the inner x of 5 * 0.5 = 2.5 rounds to 3. At 20 x 15 the ratio of 0.05 would give
// 0.5 points, which is raised to 1.
TEST_F(ResizerTest, ScalesGeometryByEachAxisAndFontsByTheSmallerRatio) {
    const Scaling cases[] = {
        {{800, 600}, {20, 40, 60, 80}, {10, 12, 100, 40}, 20},
        {{800, 300}, {20, 20, 60, 40}, {10, 6, 100, 20}, 10},
        {{200, 150}, {5, 10, 15, 20}, {3, 3, 25, 10}, 5},
        // Fonts never shrink below one point.
        {{20, 15}, {1, 1, 1, 2}, {0, 0, 3, 1}, 1},
    };
    for (const Scaling& c : cases) {
        SCOPED_TRACE(
            QString("%1x%2").arg(c.windowSize.width()).arg(c.windowSize.height()).toStdString());
        window.resize(c.windowSize);
        EXPECT_EQ(control->geometry(), c.control);
        EXPECT_EQ(inner->geometry(), c.inner);
        EXPECT_DOUBLE_EQ(control->font().pointSizeF(), c.pointSize);
    }
    // The original rectangles return even after the 20 x 15 pass shrank them to a pixel or two, so
    // each size is worked out from the design geometry and not from the last scaled one.
    window.resize(kDesign);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 30, 40));
    EXPECT_EQ(inner->geometry(), QRect(5, 6, 50, 20));
    EXPECT_DOUBLE_EQ(control->font().pointSizeF(), 10);
}

// At a width of 533 the ratio is 1.3325, so the shared edge at x = 40 maps to 53.3 for both
// widgets and must round to the same pixel on each side.
TEST_F(ResizerTest, NeighboursStillTouchAfterRounding) {
    auto* right = new QWidget(&window);
    right->setGeometry(40, 20, 33, 40);  // starts where `control` ends
    window.resize(533, 300);
    EXPECT_EQ(control->geometry().right() + 1, right->geometry().left());
}

TEST_F(ResizerTest, LeavesThePartsOfCompoundControlsToThem) {
    auto* wineType = new QComboBox(&window);
    wineType->setEditable(true);
    wineType->setGeometry(10, 100, 80, 24);
    wineType->show();
    window.resize(800, 600);
    ASSERT_EQ(wineType->geometry(), QRect(20, 200, 160, 48));

    // The combo box places its own entry field, as it does where no resizer is at work.
    QComboBox reference;
    // Same font and same size, but with no resizer, as the yardstick for where the entry field
    // belongs.
    reference.setEditable(true);
    reference.setFont(wineType->font());
    reference.resize(160, 48);
    reference.show();
    EXPECT_EQ(wineType->lineEdit()->geometry(), reference.lineEdit()->geometry());
}

}  // namespace
}  // namespace vt::platform
