#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QPainter;

namespace vt::platform {

class SoundPlayer;

// The 3-D look shared by the controls below: a light grey face between a white upper-left
// edge and a dark lower-right edge.
namespace bevel {
QColor face();
QColor light();
QColor shadow();
QColor darkShadow();
}  // namespace bevel

// A 3-D command button. It can light up while the mouse pointer is over it, and it can play
// a wave file; the window's click handler calls playWave() as its first step. The caption
// is QPushButton::text() and wraps onto further lines where it is too wide.
class SSCommand : public QPushButton {
    Q_OBJECT

public:
    explicit SSCommand(QWidget* parent = nullptr);
    explicit SSCommand(const QString& caption, QWidget* parent = nullptr);

    void setCaptionFont(const QFont& font) { setFont(font); }

    // Off by default: the button then looks the same whether or not it is pointed at.
    void setHoverHighlight(bool enabled);
    bool hoverHighlight() const { return hoverHighlight_; }
    // True while the highlight shows: enabled, switched on, and the pointer inside.
    bool isHighlighted() const;

    void setWaveFile(const QString& path) { waveFile_ = path; }
    QString waveFile() const { return waveFile_; }
    // Not owned; nullptr plays nothing.
    void setSoundPlayer(SoundPlayer* player) { player_ = player; }
    void playWave();

    // A picture (an SVG file or resource) above the caption, for the large picture
    // buttons; the caption then sits at the foot of the button. Empty: caption alone.
    void setPicture(const QString& svgPath);
    QString picture() const { return picture_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void highlightChanged(bool highlighted);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setPointerInside(bool inside);
    QRect drawPicture(QPainter& painter, const QRect& room) const;

    bool hoverHighlight_ = false;
    bool pointerInside_ = false;
    QString waveFile_;
    QString picture_;
    SoundPlayer* player_ = nullptr;
};

// A 3-D caption panel: a label on a raised face. Emphasis 1 sets the caption in bold on an
// inset face, as the panels that give advice rather than name a field.
class SSPanel : public QWidget {
    Q_OBJECT

public:
    explicit SSPanel(QWidget* parent = nullptr);
    explicit SSPanel(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    void setCaptionColor(const QColor& color);
    QColor captionColor() const { return captionColor_; }

    // 0 plain, 1 emphasised; anything else counts as 1.
    void setEmphasis(int emphasis);
    int emphasis() const { return emphasis_; }

    // Centred by default.
    void setAlignment(Qt::Alignment alignment);
    Qt::Alignment alignment() const { return alignment_; }

    void setWordWrap(bool wrap);
    bool wordWrap() const { return wordWrap_; }

    void setFaceColor(const QColor& color);
    QColor faceColor() const { return faceColor_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;

    QString caption_;
    QColor captionColor_ = Qt::black;
    QColor faceColor_;
    int emphasis_ = 0;
    Qt::Alignment alignment_ = Qt::AlignCenter;
    bool wordWrap_ = false;
};

// A 3-D frame: an inset groove around a group of controls, with an optional caption set
// into its top edge. The contents margins keep child layouts clear of groove and caption.
class SSFrame : public QWidget {
    Q_OBJECT

public:
    explicit SSFrame(QWidget* parent = nullptr);
    explicit SSFrame(const QString& caption, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // An invalid colour leaves the face clear, so that the window's picture shows through.
    void setFaceColor(const QColor& color);
    QColor faceColor() const { return faceColor_; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateMargins();

    QString caption_;
    QColor faceColor_;
};

}  // namespace vt::platform
