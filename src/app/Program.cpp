#include "app/Program.h"

#include "app/MainWindow.h"
#include "app/SplashWindow.h"

namespace vt::app {

Program::Program(const AppContext& context, QObject* parent) : QObject(parent), context_(context) {}

Program::~Program() {
    delete main_;
    delete splash_;
}

MainWindow* Program::mainWindow() const {
    return main_;
}

SplashWindow* Program::splashWindow() const {
    return splash_;
}

void Program::start() {
    showSplash();
}

void Program::showSplash() {
    if (splash_) return;
    splash_ = new SplashWindow(context_);
    connect(splash_, &SplashWindow::ticked, this, &Program::showMainWindow);
    splash_->load();
}

void Program::releaseSplash() {
    if (splash_) splash_->release();
}

// The first tick loads the main window; later ticks find it shown and change nothing.
void Program::showMainWindow() {
    if (main_) return;
    main_ = new MainWindow(context_, this);
    main_->load();
    // The splash stays on top of the main window until the main window's timer closes it.
    if (splash_) splash_->raise();
}

}  // namespace vt::app
