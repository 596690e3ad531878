#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QtMath>

namespace vt::platform {

// The windows are designed in twips (1/1440 inch): 15 twips make one pixel on a 96 dpi
// screen, and a screen set to another logical dpi scales them in proportion.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr qreal kDesignDpi = 96.0;

// Logical dpi of the primary screen over 96; 1 where there is no screen yet.
inline qreal screenScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1.0;
    const qreal dpi = screen->logicalDotsPerInch();
    return dpi > 0 ? dpi / kDesignDpi : 1.0;
}

inline int twipsToPixels(int twips) {
    return qRound(twips * screenScale() / kTwipsPerPixel);
}

inline QSize twipsSize(int width, int height) {
    return {twipsToPixels(width), twipsToPixels(height)};
}

// Edges are converted rather than the width and height, so that controls designed to
// touch still touch after rounding.
inline QRect twipsRect(int left, int top, int width, int height) {
    const int x = twipsToPixels(left);
    const int y = twipsToPixels(top);
    return {x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y};
}

// Pixels of a font of the given point size on the primary screen (72 points an inch).
inline qreal pointsToPixels(qreal points) {
    return points * screenScale() * kDesignDpi / 72.0;
}

// The windows' typeface; fontconfig finds Liberation Serif for it where Times New Roman
// itself is not installed.
inline QFont designFont(qreal pointSize, bool bold = false) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

}  // namespace vt::platform
