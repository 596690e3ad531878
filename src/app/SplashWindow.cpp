/*
 * Shows the splash window: a white, frameless window sized in twips, centred on the primary screen
 * and painted with a picture scaled to fill it. load puts it on top, plays the opening sound
 * through a hidden sound button, shows the wait cursor and starts a 10 ms timer that emits ticked
 * on every timeout. release stops the timer, drops the on-top flag and closes the window, which
 * WA_DeleteOnClose then deletes.
 */
#include "app/SplashWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include "assets/Pictures.h"
#include "data/Cellar.h"
#include "platform/Resizer.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

namespace vt::app {

namespace {
constexpr int kWidthTwips = 3600;
constexpr int kHeightTwips = 3612;
}  // namespace

SplashWindow::SplashWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), context_(context) {
    setObjectName(QStringLiteral("frmOpen"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    const QSize size = platform::twipsSize(kWidthTwips, kHeightTwips);
    resize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    // Its only use is to play the opening sound.
    soundButton_ = new platform::SSCommand(this);
    soundButton_->hide();
    soundButton_->setWaveFile(context_.folder.file(data::kOpenSound));
    soundButton_->setSoundPlayer(context_.sounds);
    new platform::ProportionalResizer(this, size);

    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &SplashWindow::ticked);
}

void SplashWindow::load() {
    // Set before show, since changing window flags on a visible widget hides it.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    soundButton_->playWave();
    setCursor(Qt::WaitCursor);
    Timer1.start();
}

void SplashWindow::release() {
    Timer1.stop();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    close();
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The picture is read again at each paint and drawn into the current rect, so it follows any
    // resize.
    QSvgRenderer picture(assets::splashPicturePath());
    picture.render(&painter, QRectF(rect()));
}

}  // namespace vt::app
