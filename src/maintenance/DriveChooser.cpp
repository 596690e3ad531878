/*
 * Asks for the folder that stands for the removable drive through the system's folder dialog,
 * opened where removable media are usually mounted.
 */
#include "maintenance/DriveChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace vt::maintenance {

QString proposedDriveFolder() {
    const QString user = qEnvironmentVariable("USER");
    const QStringList mediaFolders = {QStringLiteral("/media/") + user,
                                      QStringLiteral("/run/media/") + user,
                                      QStringLiteral("/media")};
    // Checked in order, so the per-user mount folder wins over the shared /media; the first one
    // that exists as a folder is used.
    for (const QString& folder : mediaFolders) {
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QDir::homePath();
}

std::optional<QString> FolderDialogDriveChooser::chooseDriveFolder(QWidget* parent) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Choose the drive or folder for your backup"),
        proposedDriveFolder());
    // An empty result is how the dialog reports Cancel.
    if (folder.isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(folder);
}

}  // namespace vt::maintenance
