#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QMimeData>
#include <QWidget>

namespace vt::test {

// The offscreen platform has no mouse pointer to move, so tests tell a widget directly
// that the pointer came in or went out.
inline void sendPointerEnter(QWidget* widget) {
    const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
    QEnterEvent event(inside, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
}

inline void sendPointerLeave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

// Drops text on a widget as a drag from elsewhere would: it enters, then drops. Returns
// the action the drop was taken with (Qt::IgnoreAction when the widget refused it).
inline Qt::DropAction sendTextDrop(QWidget* widget, const QString& text, QPoint at) {
    QMimeData mime;
    mime.setText(text);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

}  // namespace vt::test
