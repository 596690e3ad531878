#pragma once

#include <QLocale>
#include <QWidget>

#include "data/ProgramFolder.h"
#include "data/SafeReplace.h"
#include "maintenance/DiskErrors.h"

class QLabel;

namespace vt::platform {
class FileOps;
class Prompter;
class SoundPlayer;
class SSCommand;
}  // namespace vt::platform

namespace vt::maintenance {

class DriveChooser;

// What the maintenance window asks of the program around it: the main window holds the
// cellar open, so it is closed while maintenance works on the file, and loaded again with
// its whole start-up when maintenance ends.
class MaintenanceHost {
public:
    virtual ~MaintenanceHost() = default;
    // Closes the main window by its own closing rules; false when it refused to close.
    virtual bool closeMainWindow() = 0;
    // Loads the main window again, splash window included; harmless when it is back.
    virtual void loadMainWindow() = 0;
};

// What the window gets from the desktop; tests give it scripted stand-ins.
struct MaintenanceContext {
    data::ProgramFolder folder;
    platform::Prompter* prompter = nullptr;
    platform::SoundPlayer* sounds = nullptr;
    platform::FileOps* files = nullptr;
    DriveChooser* drives = nullptr;
    MaintenanceHost* host = nullptr;
    QLocale locale;
    // Backups of the earlier program that the restore converts; none when not given.
    const data::ForeignCellarFormat* foreignCellars = nullptr;
};

// frmMaint, the maintenance window: compaction, repair, backup and restore of the cellar
// file while the main window is closed.
class MaintenanceWindow : public QWidget {
    Q_OBJECT

public:
    explicit MaintenanceWindow(const MaintenanceContext& context, QWidget* parent = nullptr);

    // Centres the window, shows it and closes the main window. When the main window
    // refuses to close, maintenance does not open: the window closes again.
    void load();
    // The status line as the user sees it: "" when it is hidden.
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildWindow();
    platform::SSCommand* addPictureButton(const QString& name, const QString& caption,
                                          const QString& toolTip, const QString& picture, int left);
    void centreOnScreen();

    void SSCommand1_Click();  // compact
    void SSCommand2_Click();  // repair
    void SSCommand3_Click();  // back up
    void SSCommand4_Click();  // exit
    void SSCommand5_Click();  // restore
    void SSCommand6_Click();  // the backup folder
    void showBackupFolder();
    void RestoreFromFloppy();
    void restoreFromProgramFolder();
    void copyBackupToDrive();

    void showOutcome(const QStringList& notices, const QString& message);
    std::optional<platform::RemovableDrive> removableDrive();
    std::optional<QString> chooseBackupFolder();
    // Runs one step under the disk error table; false when the operation has ended.
    bool diskStep(DiskColumn column, const platform::RemovableDrive& drive,
                  const std::function<platform::FileStatus()>& step, const QString& whatIsKept);
    void endAfterDiskTrouble(const StepResult& result, const platform::RemovableDrive& drive,
                             const QString& whatIsKept);
    void setStatus(const QString& text);
    void clearStatus();
    void setHourglass(bool on);
    QString settingsPath() const;

    MaintenanceContext context_;
    bool mainWindowClosed_ = false;  // only then does closing bring the main window back
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    platform::SSCommand* SSCommand1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
    platform::SSCommand* SSCommand3 = nullptr;
    platform::SSCommand* SSCommand4 = nullptr;
    platform::SSCommand* SSCommand5 = nullptr;
    platform::SSCommand* SSCommand6 = nullptr;  // none where the drive is A:
};

}  // namespace vt::maintenance
