/*
 * Builds file names on the carry-away drive and checks that it is present. Drive A: is recognised
 * case-blind, with or without a trailing backslash, and is then always written as "A:\".
 */
#include "platform/RemovableDrive.h"

namespace vt::platform {

bool RemovableDrive::isDriveA() const {
    const QString name = folder_.trimmed();
    return name.compare(QLatin1String("A:"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("A:\\"), Qt::CaseInsensitive) == 0;
}

QString RemovableDrive::displayName() const {
    return isDriveA() ? QStringLiteral("A:") : folder_.trimmed();
}

QString RemovableDrive::filePath(const QString& fileName) const {
    QString folder = folder_.trimmed();
    if (isDriveA()) folder = QStringLiteral("A:\\");
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) {
        return folder + fileName;
    }
    // A folder written only with backslashes keeps them: "D:\Stick" gives "D:\Stick\x". A forward
    // slash anywhere, or no separator at all, gives "/".
    const QChar separator = folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/'))
                                ? QLatin1Char('\\')
                                : QLatin1Char('/');
    return folder + separator + fileName;
}

FileStatus RemovableDrive::checkAvailable(FileOps& files) const {
    // A blank, unchosen folder is reported as unavailable, the same as a missing one.
    if (isChosen() && files.folderExists(folder_.trimmed())) return {};
    return FileError{DiskCondition::Unavailable,
                     QStringLiteral("The drive '%1' is not there.").arg(displayName())};
}

}  // namespace vt::platform
