#pragma once

#include <QtGlobal>

namespace vt::app {

// The main window's design: 9480 x 6504 twips in all, of which the menu bar takes the top.
inline constexpr int kDesignWidth = 9480;
inline constexpr int kDesignHeight = 6504;
inline constexpr int kMenuBarTwips = 330;
// The height of a box and of its caption panel.
inline constexpr int kRowHeight = 330;
inline constexpr qreal kFieldPoints = 9.75;
inline constexpr qreal kButtonPoints = 8.25;

}  // namespace vt::app
