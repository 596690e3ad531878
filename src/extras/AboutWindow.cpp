/*
 * Builds the frameless About window: a fixed size in twips, a white palette, the program's picture
 * in a box at the top left and the product line beside it. load shows it centred and plays the
 * opening sound, and paintEvent draws the one-pixel black border that the missing frame leaves
 * out.
 */
#include "extras/AboutWindow.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

#include "assets/Pictures.h"
#include "data/Cellar.h"
#include "platform/SoundPlayer.h"
#include "platform/Twips.h"

namespace vt::extras {

namespace {

constexpr int kWidthTwips = 5928;
constexpr int kHeightTwips = 4032;
constexpr qreal kProductPoints = 14.4;

// The picture, stretched to its box. Clicks pass through it to the window.
class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent) : QWidget(parent) {
        // Without this the picture box would take the presses that TransientWindow reads to close
        // the window.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The picture is read from its file again on every paint and is not kept between paints.
        QSvgRenderer picture(assets::aboutPicturePath());
        picture.render(&painter, QRectF(rect()));
    }
};

}  // namespace

AboutWindow::AboutWindow(const data::ProgramFolder& folder, platform::SoundPlayer* sounds,
                         QWidget* mainWindow)
    : TransientWindow(mainWindow,
                      Qt::Dialog | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint),
      folder_(folder),
      sounds_(sounds) {
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(platform::twipsSize(kWidthTwips, kHeightTwips));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    // Without this the palette's white would not be painted behind the children.
    setAutoFillBackground(true);

    Image1 = new PictureBox(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(platform::twipsRect(0, 0, 1875, 1725));

    Label1 = new QLabel(QStringLiteral("Quillmoor Vintrove V3.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(platform::designFont(kProductPoints));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setGeometry(platform::twipsRect(1875, 600, 3615, 420));
}

void AboutWindow::load() {
    showCentred();
    if (sounds_) sounds_->play(folder_.file(data::kOpenSound));
}

// Without a title bar the window draws its own single border.
void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    // Shrunk by one pixel at the right and bottom, since the full rect's right and bottom edges
    // lie one pixel outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace vt::extras
