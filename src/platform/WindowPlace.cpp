/*
 * Restores a saved window geometry only when at least a 100×50 pixel piece of it lies on some
 * screen's available area. The first such screen decides; otherwise the window stays unchanged.
 */
#include "platform/WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vt::platform {

bool restoreWindowPlace(QWidget& window, const std::optional<QRect>& place) {
    if (!place) return false;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(*place);
        if (seen.width() >= 100 && seen.height() >= 50) {
            window.setGeometry(*place);
            return true;
        }
    }
    return false;
}

}  // namespace vt::platform
