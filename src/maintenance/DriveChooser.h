#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vt::maintenance {

// Asks the user for the folder that stands for the removable drive (a mounted USB stick,
// say), the first time a backup or restore needs it. Tests answer without a dialog.
class DriveChooser {
public:
    virtual ~DriveChooser() = default;
    // The chosen folder; nothing when the user cancelled.
    virtual std::optional<QString> chooseDriveFolder(QWidget* parent) = 0;
};

// The real one: the system's folder dialog, opened on the mounted removable media.
class FolderDialogDriveChooser : public DriveChooser {
public:
    std::optional<QString> chooseDriveFolder(QWidget* parent) override;
};

// Where removable media are mounted for this user, when the system has such a folder;
// otherwise the home folder.
QString proposedDriveFolder();

}  // namespace vt::maintenance
