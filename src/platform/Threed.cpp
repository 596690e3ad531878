/*
 * Paints the program's 3-D controls by hand in the shared bevel colours. Each paintEvent fills the
 * face, draws one-pixel edges with drawEdge, then draws the caption, engraved when the widget is
 * disabled. SSCommand tracks whether the pointer is inside and combines that with its hover switch
 * and enabled state into isHighlighted(). It repaints and emits highlightChanged when that result
 * changes. Its wave file plays only through a SoundPlayer it was given. SSFrame keeps its contents
 * margins matched to its caption and font.
 */
#include "platform/Threed.h"

#include <QEnterEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QSvgRenderer>

#include "platform/SoundPlayer.h"

namespace vt::platform {

namespace bevel {
QColor face() {
    return {212, 208, 200};
}
QColor light() {
    return Qt::white;
}
QColor shadow() {
    return {128, 128, 128};
}
QColor darkShadow() {
    return {64, 64, 64};
}
}  // namespace bevel

namespace {

// Seen under the pointer: a lighter face and a wine-red caption.
QColor highlightFace() {
    return {238, 235, 228};
}
QColor highlightCaption() {
    return {128, 16, 40};
}

// Plain buttons centre their wrapping caption, and picture buttons set it at the foot.
// TextShowMnemonic draws "&Save" with an underlined S instead of the ampersand.
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
constexpr int kPictureCaptionFlags =
    Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap | Qt::TextShowMnemonic;

// One pixel of bevel: the upper and left edges in one colour, the lower and right edges in
// the other.
void drawEdge(QPainter& painter, const QRect& rect, const QColor& upperLeft,
              const QColor& lowerRight) {
    // The lower-right lines are drawn last, so they take the two corners both pairs share
    // (bottom-left and top-right).
    painter.setPen(upperLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(lowerRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

// Disabled text is engraved: a white copy one pixel down and right, the grey text on top.
void drawEngravedText(QPainter& painter, const QRect& rect, int flags, const QString& text) {
    painter.setPen(bevel::light());
    painter.drawText(rect.translated(1, 1), flags, text);
    painter.setPen(bevel::shadow());
    painter.drawText(rect, flags, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// SSCommand

SSCommand::SSCommand(QWidget* parent) : SSCommand(QString(), parent) {}

SSCommand::SSCommand(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // WA_Hover makes Qt repaint the button as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
}

void SSCommand::setHoverHighlight(bool enabled) {
    // The highlight is compared before and after, so the repaint and signal come only on a real
    // change.
    const bool was = isHighlighted();
    hoverHighlight_ = enabled;
    if (was != isHighlighted()) {
        update();
        emit highlightChanged(isHighlighted());
    }
}

bool SSCommand::isHighlighted() const {
    return hoverHighlight_ && pointerInside_ && isEnabled();
}

void SSCommand::playWave() {
    // Both a player and a wave file are needed; lacking either, nothing plays.
    if (player_ != nullptr && !waveFile_.isEmpty()) player_->play(waveFile_);
}

QSize SSCommand::sizeHint() const {
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    // Example: a caption measuring 40×12 is raised to 59×13 and padded by 16×10, giving 75×23.
    // minimumSizeHint returns the same, so layouts never squeeze the button below it.
    return caption.expandedTo(QSize(59, 13)) + QSize(16, 10);
}

QSize SSCommand::minimumSizeHint() const {
    return sizeHint();
}

void SSCommand::setPointerInside(bool inside) {
    const bool was = isHighlighted();
    pointerInside_ = inside;
    if (was != isHighlighted()) {
        update();
        emit highlightChanged(isHighlighted());
    }
}

void SSCommand::enterEvent(QEnterEvent* event) {
    setPointerInside(true);
    QPushButton::enterEvent(event);
}

void SSCommand::leaveEvent(QEvent* event) {
    setPointerInside(false);
    QPushButton::leaveEvent(event);
}

void SSCommand::hideEvent(QHideEvent* event) {
    // A hidden button cannot be under the pointer; no leave event may follow.
    setPointerInside(false);
    QPushButton::hideEvent(event);
}

void SSCommand::changeEvent(QEvent* event) {
    // isHighlighted() requires isEnabled(), so with the pointer in and the highlight on, enabling
    // or disabling flips it.
    if (event->type() == QEvent::EnabledChange && pointerInside_ && hoverHighlight_) {
        update();
        emit highlightChanged(isHighlighted());
    }
    QPushButton::changeEvent(event);
}

void SSCommand::setPicture(const QString& svgPath) {
    picture_ = svgPath;
    update();
}

// Draws the picture, square and centred, in the room the caption leaves above itself, and
// gives back the room left for the caption.
QRect SSCommand::drawPicture(QPainter& painter, const QRect& room) const {
    // Room for two lines of caption whatever the caption, so that a row of such buttons
    // shows its pictures at one size.
    const QRect caption = painter.fontMetrics().boundingRect(room, kPictureCaptionFlags, text());
    // Example: room 80×60 and line spacing 15 give captionHeight 30, side min(80, 60−30−4) = 26.
    // That makes a 26×26 square, 27 pixels in from the left and 2 down.
    const int captionHeight = qMax(caption.height(), 2 * painter.fontMetrics().lineSpacing());
    // When the room is too short for picture and caption, the side is 0 rather than negative.
    const int side = qMax(0, qMin(room.width(), room.height() - captionHeight - 4));
    const QRect square(room.left() + (room.width() - side) / 2, room.top() + 2, side, side);
    // The SVG is loaded afresh from the path on every paint.
    QSvgRenderer renderer(picture_);
    if (!isEnabled()) painter.setOpacity(0.4);
    renderer.render(&painter, QRectF(square));
    // Opacity goes back to full so the caption drawn next is not faded.
    painter.setOpacity(1.0);
    return room;
}

void SSCommand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect outer = rect();
    // A checked button draws sunken, so a checkable one stays down while it is on.
    const bool pressed = isDown() || isChecked();
    const bool highlighted = isHighlighted();

    painter.fillRect(outer, highlighted ? highlightFace() : bevel::face());
    // The default button gets a black outer ring, and the bevel then moves one pixel inward.
    if (isDefault()) {
        painter.setPen(Qt::black);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        outer.adjust(1, 1, -1, -1);
    }
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    if (pressed) {
        // Pressed swaps the bevel colours, dark above and left, light below and right, so the face
        // looks sunk.
        drawEdge(painter, outer, bevel::darkShadow(), bevel::light());
        drawEdge(painter, inner, bevel::shadow(), bevel::face());
    } else {
        drawEdge(painter, outer, bevel::light(), bevel::darkShadow());
        drawEdge(painter, inner, highlighted ? Qt::white : highlightFace(), bevel::shadow());
    }

    QRect captionRect = inner.adjusted(3, 2, -3, -2);
    // The caption moves one pixel down and right along with the sunk face.
    if (pressed) captionRect.translate(1, 1);
    painter.setFont(font());
    int flags = kCaptionFlags;
    if (!picture_.isEmpty()) {
        captionRect = drawPicture(painter, captionRect);
        flags = kPictureCaptionFlags;
    }
    if (!isEnabled()) {
        drawEngravedText(painter, captionRect, flags, text());
    } else {
        painter.setPen(highlighted ? highlightCaption() : palette().color(QPalette::ButtonText));
        painter.drawText(captionRect, flags, text());
    }

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The style draws the focus rectangle two pixels inside the inner bevel.
        option.rect = inner.adjusted(2, 2, -2, -2);
        option.backgroundColor = bevel::face();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---------------------------------------------------------------------------------------
// SSPanel

SSPanel::SSPanel(QWidget* parent) : SSPanel(QString(), parent) {}

SSPanel::SSPanel(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), faceColor_(bevel::face()) {}

void SSPanel::setCaption(const QString& caption) {
    // An unchanged caption returns early, with no relayout or repaint.
    if (caption == caption_) return;
    caption_ = caption;
    updateGeometry();
    update();
}

void SSPanel::setCaptionColor(const QColor& color) {
    captionColor_ = color;
    update();
}

void SSPanel::setEmphasis(int emphasis) {
    emphasis_ = emphasis == 0 ? 0 : 1;
    updateGeometry();
    update();
}

void SSPanel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void SSPanel::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    updateGeometry();
    update();
}

void SSPanel::setFaceColor(const QColor& color) {
    faceColor_ = color;
    update();
}

QFont SSPanel::captionFont() const {
    QFont captionFont = font();
    if (emphasis_ != 0) captionFont.setBold(true);
    return captionFont;
}

QSize SSPanel::sizeHint() const {
    // Flag 0 measures the caption unwrapped; 10×6 is added for the edges and the text inset.
    return QFontMetrics(captionFont()).size(0, caption_) + QSize(10, 6);
}

QSize SSPanel::minimumSizeHint() const {
    // A wrapping panel may shrink to 10 pixels wide and one line high, and the text wraps to fit.
    return wordWrap_ ? QSize(10, QFontMetrics(captionFont()).height() + 6) : sizeHint();
}

void SSPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect edge = rect();
    // An invalid face colour leaves the background unpainted, so whatever is behind shows.
    if (faceColor_.isValid()) painter.fillRect(edge, faceColor_);
    if (emphasis_ != 0) {
        // Emphasis puts the shadow on the upper-left edge, so the face reads as inset.
        drawEdge(painter, edge, bevel::shadow(), bevel::light());
    } else {
        drawEdge(painter, edge, bevel::light(), bevel::shadow());
    }

    const int flags = int(alignment_) | (wordWrap_ ? Qt::TextWordWrap : 0);
    const QRect captionRect = edge.adjusted(4, 2, -4, -2);
    painter.setFont(captionFont());
    if (!isEnabled()) {
        drawEngravedText(painter, captionRect, flags, caption_);
    } else {
        painter.setPen(captionColor_);
        painter.drawText(captionRect, flags, caption_);
    }
}

// ---------------------------------------------------------------------------------------
// SSFrame

SSFrame::SSFrame(QWidget* parent) : SSFrame(QString(), parent) {}

SSFrame::SSFrame(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), faceColor_(bevel::face()) {
    updateMargins();
}

void SSFrame::setCaption(const QString& caption) {
    caption_ = caption;
    updateMargins();
    update();
}

void SSFrame::setFaceColor(const QColor& color) {
    faceColor_ = color;
    update();
}

void SSFrame::updateMargins() {
    // Example: a captioned frame whose font is 16 pixels high gets a top margin of 18, which
    // clears the caption tab. An uncaptioned frame gets 4, the same as its sides.
    const int top = caption_.isEmpty() ? 4 : fontMetrics().height() + 2;
    setContentsMargins(4, top, 4, 4);
}

void SSFrame::changeEvent(QEvent* event) {
    // A new font changes the caption height, so the margins are worked out again.
    if (event->type() == QEvent::FontChange) updateMargins();
    QWidget::changeEvent(event);
}

void SSFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    // The groove starts half a caption line down, so its top edge runs through the caption's
    // middle.
    const int grooveTop = caption_.isEmpty() ? 0 : metrics.height() / 2;
    const QRect groove(0, grooveTop, width() - 1, height() - grooveTop - 1);
    // Above the groove the window shows through; the caption sits on a tab of the face.
    const QRect tab(8, 0, metrics.horizontalAdvance(caption_) + 8, metrics.height());
    if (faceColor_.isValid()) {
        painter.fillRect(groove, faceColor_);
        if (!caption_.isEmpty()) painter.fillRect(tab, faceColor_);
    }
    // Clipping out the tab keeps the groove lines from crossing the caption.
    if (!caption_.isEmpty()) painter.setClipRegion(QRegion(rect()).subtracted(tab));

    // The groove: a grey line with a white line one pixel inside it.
    painter.setPen(bevel::shadow());
    painter.drawRect(groove.adjusted(0, 0, -1, -1));
    painter.setPen(bevel::light());
    painter.drawRect(groove.adjusted(1, 1, 0, 0));

    if (caption_.isEmpty()) return;
    // The caption is drawn unclipped inside the tab.
    painter.setClipping(false);
    const QRect textRect = tab.adjusted(4, 0, -4, 0);
    if (!isEnabled()) {
        drawEngravedText(painter, textRect, Qt::AlignCenter, caption_);
    } else {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(textRect, Qt::AlignCenter, caption_);
    }
}

}  // namespace vt::platform
