/*
 * Paints a picture stretched over the whole widget on white, ignoring its aspect ratio. The result
 * is kept in a pixmap at device pixel size and rendered again only when that size changes. Each
 * paint copies only the exposed area from the pixmap, and an invalid picture leaves plain white.
 */
#include "platform/Backdrop.h"

#include <QPaintEvent>
#include <QPainter>

namespace vt::platform {

Backdrop::Backdrop(const QString& picturePath, QWidget* parent)
    : QWidget(parent), picture_(picturePath) {
    picture_.setAspectRatioMode(Qt::IgnoreAspectRatio);
}

void Backdrop::paintEvent(QPaintEvent* event) {
    const QSize pixels = size() * devicePixelRatio();
    if (drawn_.size() != pixels) {
        drawn_ = QPixmap(pixels);
        drawn_.setDevicePixelRatio(devicePixelRatio());
        drawn_.fill(Qt::white);
        QPainter canvas(&drawn_);
        if (picture_.isValid()) picture_.render(&canvas, QRectF(rect()));
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), drawn_,
                       QRectF(QRectF(event->rect()).topLeft() * devicePixelRatio(),
                              QSizeF(event->rect().size()) * devicePixelRatio()));
}

}  // namespace vt::platform
