/*
 * Keeps a window's freely placed controls in proportion to the window. The constructor filters the
 * host's events, and each resize calls rescale(). rescale() captures on first use and records any
 * control not yet seen at its current geometry and font. It then sets every recorded control from
 * those design values. QPointers let destroyed controls drop out at the next recording pass.
 */
#include "platform/Resizer.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace vt::platform {
namespace {

// Controls that lay out their own parts: their children are not ours to move.
bool arrangesOwnParts(const QWidget* widget) {
    // qobject_cast also matches subclasses, so QPushButton, QTextEdit or SSCommand count here too.
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QAbstractScrollArea*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QMenuBar*>(widget) != nullptr ||
           qobject_cast<const QToolBar*>(widget) != nullptr ||
           qobject_cast<const QStatusBar*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr ||
           qobject_cast<const QTabWidget*>(widget) != nullptr;
}

bool isPlacedByLayout(const QWidget* container, QWidget* child) {
    return container->layout() != nullptr && container->layout()->indexOf(child) >= 0;
}

// Scales both edges rather than the extent, so that controls that touch keep touching.
void scaleSpan(int start, int extent, double ratio, int& scaledStart, int& scaledExtent) {
    // Example: start 10, extent 5, ratio 1.5 gives edges 15 and 22.5, which lround rounds to 23.
    // The result is start 15, extent 8, and a neighbour that started at 15 now starts at 23 too.
    scaledStart = static_cast<int>(std::lround(start * ratio));
    scaledExtent = static_cast<int>(std::lround((start + extent) * ratio)) - scaledStart;
}

}  // namespace

ProportionalResizer::ProportionalResizer(QWidget* host, QSize designSize)
    : QObject(host), host_(host), designSize_(designSize) {
    host->installEventFilter(this);
}

void ProportionalResizer::capture() {
    placements_.clear();
    recordNewControls();
    captured_ = true;
}

bool ProportionalResizer::isKnown(const QWidget* widget) const {
    return std::any_of(placements_.begin(), placements_.end(),
                       [widget](const Placement& p) { return p.widget == widget; });
}

void ProportionalResizer::collect(QWidget* container, std::vector<QWidget*>& found) const {
    const auto children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Top-level children and Qt's own helpers (object names starting qt_) are skipped together
        // with everything inside them.
        if (child->isWindow() || child->objectName().startsWith(QLatin1String("qt_"))) continue;
        if (!isPlacedByLayout(container, child)) found.push_back(child);
        // The recursion also goes into layout-placed children, so free controls inside a laid-out
        // container are still found.
        if (!arrangesOwnParts(child)) collect(child, found);
    }
}

void ProportionalResizer::recordNewControls() {
    // Placements of destroyed controls go first, so rescale never sets geometry through a null
    // pointer.
    std::erase_if(placements_, [](const Placement& p) { return p.widget.isNull(); });
    std::vector<QWidget*> controls;
    collect(host_, controls);
    for (QWidget* control : controls) {
        // A known control keeps its first record; recording it again would take an already scaled
        // geometry as its design.
        if (isKnown(control)) continue;
        const QFont font = control->font();
        // Qt reports -1 for whichever size the font was not set in, and rescale uses the positive
        // one.
        placements_.push_back({control, control->geometry(), font.pointSizeF(), font.pixelSize()});
    }
}

void ProportionalResizer::rescale() {
    // An empty design size would divide by zero below.
    if (host_.isNull() || designSize_.isEmpty()) return;
    if (!captured_) capture();
    recordNewControls();

    const double widthRatio = double(host_->width()) / designSize_.width();
    const double heightRatio = double(host_->height()) / designSize_.height();
    // Example: design 400×300 shown at 600×300 gives widthRatio 1.5, heightRatio 1 and fontRatio
    // 1. The controls widen while their text keeps its size.
    const double fontRatio = std::min(widthRatio, heightRatio);
    for (const Placement& placement : placements_) {
        const QRect& design = placement.geometry;
        int x = 0, y = 0, width = 0, height = 0;
        scaleSpan(design.x(), design.width(), widthRatio, x, width);
        scaleSpan(design.y(), design.height(), heightRatio, y, height);
        placement.widget->setGeometry(x, y, width, height);

        QFont font = placement.widget->font();
        if (placement.pointSize > 0) {
            font.setPointSizeF(std::max(1.0, placement.pointSize * fontRatio));
        } else if (placement.pixelSize > 0) {
            font.setPixelSize(
                std::max(1, static_cast<int>(std::lround(placement.pixelSize * fontRatio))));
        }
        // A font recorded with neither size positive is set back unchanged.
        placement.widget->setFont(font);
    }
}

bool ProportionalResizer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::Resize) rescale();
    // The event is passed on, not consumed, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}

}  // namespace vt::platform
