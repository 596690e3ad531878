#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <memory>
#include <optional>

#include "app/AppContext.h"
#include "app/MainWindowHost.h"
#include "maintenance/MaintenanceWindow.h"
#include "platform/Prompter.h"

namespace vt::app {

class MainWindow;
class SplashWindow;

// Names the program for the platform. No display name is set: the platform would add it
// to every window's caption (" - Vintrove"), and each caption stands exactly as it is.
void nameTheProgram();

// The run of the program: the splash window first, then the main window at the splash
// window's first tick; the program ends when its last window has closed.
class Program : public QObject, public MainWindowHost, public maintenance::MaintenanceHost {
    Q_OBJECT

public:
    explicit Program(const AppContext& context, QObject* parent = nullptr);
    ~Program() override;

    void start();
    MainWindow* mainWindow() const;
    SplashWindow* splashWindow() const;

    void showSplash() override;
    void releaseSplash() override;
    void closeMaintenanceWindow() override;
    void openMaintenanceWindow() override;
    maintenance::MaintenanceWindow* maintenanceWindow() const;
    // Where the backup asks for the removable drive's folder; the folder dialog unless a
    // test gives its own.
    void setDriveChooser(maintenance::DriveChooser* chooser) { driveChooser_ = chooser; }

    bool closeMainWindow() override;
    void loadMainWindow() override { showMainWindow(); }
    void closeOtherWindows() override {}

private:
    void showMainWindow();

    AppContext context_;
    // The prompter that every window of the program is given: the caller's, behind the
    // splash window's release.
    std::unique_ptr<platform::Prompter> prompter_;
    QPointer<SplashWindow> splash_;
    QPointer<MainWindow> main_;
    QPointer<maintenance::MaintenanceWindow> maintenance_;
    std::optional<QRect> lastPlace_;  // the main window's frame position and size as it closed
    std::unique_ptr<maintenance::DriveChooser> folderDialog_;
    maintenance::DriveChooser* driveChooser_ = nullptr;
};

}  // namespace vt::app
