#pragma once

#include <QTimer>
#include <QWidget>

#include "app/AppContext.h"

namespace vt::platform {
class SSCommand;
}

namespace vt::app {

// frmOpen, the splash window: a picture on top of every window while the main window
// loads. Each tick of its timer asks for the main window.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    explicit SplashWindow(const AppContext& context, QWidget* parent = nullptr);

    // Puts the window on top, plays the opening sound and shows the hourglass.
    void load();
    // Takes the window off the top of all windows and closes it.
    void release();

signals:
    void ticked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppContext context_;
    QTimer Timer1;
    platform::SSCommand* soundButton_ = nullptr;
};

}  // namespace vt::app
