#pragma once

#include <QRect>
#include <optional>

class QWidget;

namespace vt::platform {

// Puts a window back where the user left it, when enough of that place still lies on a
// screen to take hold of (the screens change between runs). False when it was left as it
// was, so that the caller places it anew.
bool restoreWindowPlace(QWidget& window, const std::optional<QRect>& place);

}  // namespace vt::platform
