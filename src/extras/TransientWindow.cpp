#include "extras/TransientWindow.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vt::extras {

TransientWindow::TransientWindow(QWidget* mainWindow, Qt::WindowFlags flags)
    : QWidget(mainWindow, flags), mainWindow_(mainWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
}

void TransientWindow::showCentred() {
    if (mainWindow_) {
        move(mainWindow_->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

// The labels take no click themselves, so a click on them reaches the window; the window
// finds out which one lay under the pointer.
void TransientWindow::mousePressEvent(QMouseEvent* event) {
    QWidget* hit = childAt(event->position().toPoint());
    pressedToClose_ = event->button() == Qt::LeftButton && !inertChildren_.contains(hit);
    event->accept();
}

// A click is a press and a release on the window: a press dragged off it closes nothing.
void TransientWindow::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressedToClose_ && rect().contains(event->position().toPoint());
    pressedToClose_ = false;
    event->accept();
    if (click) close();
}

void TransientWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        hadFocus_ = true;
    } else if (hadFocus_ && isVisible()) {
        close();
    }
}

void TransientWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace vt::extras
