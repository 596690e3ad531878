/*
 * Paints the widget white, then stretches the SVG picture over all of it; a picture that failed to
 * load leaves plain white.
 */
#include "app/Backdrop.h"

#include <QPainter>

namespace vt::app {

Backdrop::Backdrop(const QString& picturePath, QWidget* parent)
    : QWidget(parent), picture_(picturePath) {
    picture_.setAspectRatioMode(Qt::IgnoreAspectRatio);
}

void Backdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (picture_.isValid()) picture_.render(&painter, QRectF(rect()));
}

}  // namespace vt::app
