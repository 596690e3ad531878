#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace vt::platform {

// Rescales a window's controls with the window. The window keeps placing its controls in
// design coordinates; the resizer records each control's geometry and font at the design
// size and, whenever the window is resized, moves and sizes every control in proportion
// (left and width by the width ratio, top and height by the height ratio) and sets its font
// by the smaller ratio, never below 1 point.
//
// What is scaled: every descendant widget that is not a window and not placed by a layout.
// The resizer looks inside plain containers (frames, group boxes, plain widgets) but not
// inside compound controls such as combo boxes, spin boxes, text editors or buttons, which
// arrange their own parts.
class ProportionalResizer : public QObject {
    Q_OBJECT

public:
    // Starts watching `host` at once; the controls are recorded at its first resize (or by
    // capture()), when the window has placed them.
    ProportionalResizer(QWidget* host, QSize designSize);

    QSize designSize() const { return designSize_; }

    // Records the controls as they are now; they must be at their design places.
    void capture();
    bool isCaptured() const { return captured_; }

    // Applies the host's present size to every control. Controls created after the capture
    // are taken to be at their design places when first met.
    void rescale();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> widget;
        QRect geometry;
        qreal pointSize;
        int pixelSize;
    };

    void recordNewControls();
    void collect(QWidget* container, std::vector<QWidget*>& found) const;
    bool isKnown(const QWidget* widget) const;

    QPointer<QWidget> host_;
    QSize designSize_;
    std::vector<Placement> placements_;
    bool captured_ = false;
};

}  // namespace vt::platform
