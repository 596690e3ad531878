#pragma once

#include <QObject>
#include <QPointer>

#include "app/AppContext.h"
#include "app/MainWindowHost.h"

namespace vt::app {

class MainWindow;
class SplashWindow;

// The run of the program: the splash window first, then the main window at the splash
// window's first tick; the program ends when its last window has closed.
class Program : public QObject, public MainWindowHost {
    Q_OBJECT

public:
    explicit Program(const AppContext& context, QObject* parent = nullptr);
    ~Program() override;

    void start();
    MainWindow* mainWindow() const;
    SplashWindow* splashWindow() const;

    void showSplash() override;
    void releaseSplash() override;
    void closeMaintenanceWindow() override {}
    void closeOtherWindows() override {}

private:
    void showMainWindow();

    AppContext context_;
    QPointer<SplashWindow> splash_;
    QPointer<MainWindow> main_;
};

}  // namespace vt::app
