#pragma once

class QWidget;

namespace vt::platform {

// A choice inside a scrolled list changes under the wheel only when the user has given it
// the keyboard focus: otherwise the wheel scrolls the list past it, as a user scrolling
// down a form expects, and no choice moves unseen.
void wheelChangesOnlyWithFocus(QWidget* widget);

}  // namespace vt::platform
