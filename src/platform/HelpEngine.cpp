#include "platform/HelpEngine.h"

#include <QKeyEvent>

namespace vt::platform {

void BasicHelpEngine::quit() {
    if (!viewer_.isNull()) viewer_->close();
}

bool BasicHelpEngine::isViewerOpen() const {
    return !viewer_.isNull() && viewer_->isVisible();
}

int helpContextOf(const QWidget* widget, const WindowHelpContexts& windows) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        const int number = widget->property(kHelpContextProperty).toInt();
        if (number > 0) return number;
        // A menu or the open list of a box is a window of its own, but the user is still
        // at the control or window it opened from.
        if (widget->isWindow() && widget->windowType() != Qt::Popup) {
            return windows.value(widget->objectName(), 0);
        }
    }
    return 0;
}

bool HelpKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    // The key reaches the window system's window first, then the open menu, or the widget
    // with the focus in the active window, or that window itself, where it is taken.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
        return QObject::eventFilter(watched, event);
    }
    const QWidget* target = static_cast<QWidget*>(watched);
    const int number = helpContextOf(target, windows_);
    if (number > 0) {
        help_.showTopic(number);
    } else {
        help_.showContents();
    }
    return true;
}

}  // namespace vt::platform
