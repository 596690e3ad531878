#pragma once

#include <QString>

#include "platform/FileOps.h"

namespace vt::platform {

// The drive a backup is carried away on: drive A: on Windows, elsewhere a folder the user
// chose (a mounted USB stick, say). Messages that speak of drive A: name it.
class RemovableDrive {
public:
    RemovableDrive() = default;
    explicit RemovableDrive(QString folder) : folder_(std::move(folder)) {}
    static RemovableDrive driveA() { return RemovableDrive(QStringLiteral("A:\\")); }

    bool isChosen() const { return !folder_.trimmed().isEmpty(); }
    const QString& folder() const { return folder_; }
    bool isDriveA() const;
    // "A:" for drive A:, else the folder as the user chose it.
    QString displayName() const;
    // The name of a file at the root of the drive, with one separator between.
    QString filePath(const QString& fileName) const;

    // A drive that is not there cannot be read: the "unavailable" condition.
    FileStatus checkAvailable(FileOps& files) const;

private:
    QString folder_;
};

}  // namespace vt::platform
