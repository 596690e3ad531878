#include "platform/FocusedWheel.h"

#include <QEvent>
#include <QWidget>

namespace vt::platform {

namespace {

class FocusedWheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->hasFocus()) return false;
        // Ignored and held back from the widget, the wheel goes on to the scrolled parent.
        event->ignore();
        return true;
    }
};

}  // namespace

void wheelChangesOnlyWithFocus(QWidget* widget) {
    // The wheel alone must not give the widget the focus either.
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new FocusedWheelFilter(widget));
}

}  // namespace vt::platform
