#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

#include "data/CellarFiles.h"
#include "data/SafeReplace.h"
#include "platform/FileOps.h"
#include "platform/RemovableDrive.h"

namespace vt::maintenance {

using platform::RemovableDrive;

// The backup's file, in the program folder and at the root of the removable drive.
using data::kBackupFileName;

// Texts of the backup and the restores, as the maintenance window shows them.
inline const QString kBackingUpStatus = QStringLiteral("Backing Up......");
inline const QString kRestoringStatus = QStringLiteral(" Restoring database.....");
inline const QString kDriveRestoringStatus = QStringLiteral("Restoring your last back up....");
inline const QString kNoBackupMessage =
    QStringLiteral("There is no backup of your data to restore");
inline const QString kFromDriveQuestion =
    QStringLiteral("Are you restoring your database from a floppy disk");

// "Your Database has been successfully backed up to '<folder>\WineBak.mdb'.  Would you ...".
QString backedUpQuestion(const QString& programFolder);
// "Copying to A:\....." or the chosen folder in its place.
QString copyingStatus(const RemovableDrive& drive);
// " Your backup file has been copied to 'A:\WineBak.Mdb" (no closing quote).
QString copiedMessage(const RemovableDrive& drive);
QString restoreQuestion(const QString& backupDate);
QString restoredMessage(const QString& backupDate);
QString driveRestoreQuestion(const QString& cellarDate, const QString& driveBackupDate);
QString driveRestoredMessage(const QString& programFolder, const QString& driveBackupDate);

// The date and time in the locale's general date form: the short date, a blank and the
// time of day, the time left out when it is exactly midnight.
QString generalDate(const QDateTime& when, const QLocale& locale);
// The general date of a file's last change; nothing when the file cannot be read.
std::optional<QString> fileDate(platform::FileOps& files, const QString& path,
                                const QLocale& locale);

QString backupPath(const QString& programFolder);
QString driveBackupPath(const RemovableDrive& drive);
bool backupExists(const QString& programFolder,
                  platform::FileOps& files = platform::systemFileOps());

// The backup: a compacted copy of the cellar written beside it and checked, which then
// replaces the previous backup; until then the previous backup stays as it was.
platform::FileStatus WriteBackup(const QString& programFolder,
                                 platform::FileOps& files = platform::systemFileOps());

// Copies the program folder's backup to the root of the drive, under a temporary name
// first so that a backup already on the drive is replaced only by a complete one.
platform::FileStatus CopyBackupToDrive(const QString& programFolder, const RemovableDrive& drive,
                                       platform::FileOps& files = platform::systemFileOps());

// The date question of the restore from the drive needs both dates; a backup missing on
// the drive (or a drive not there) is the failure the disk error table meets.
struct DriveRestoreDates {
    QString cellarDate;  // "" when the cellar itself is missing, which a restore mends
    QString backupDate;
};
platform::FileStatus ReadDriveRestoreDates(const QString& programFolder,
                                           const RemovableDrive& drive, const QLocale& locale,
                                           DriveRestoreDates& dates,
                                           platform::FileOps& files = platform::systemFileOps());

// Replaces the cellar with the backup at `backup` (the program folder's or the drive's):
// the backup is checked to be a readable cellar first, copied beside the cellar, checked
// again, and renamed over it. Nothing is changed when any step fails. A backup in a
// `foreign` format (the earlier program's) is converted into the copy instead.
// What it found and dealt with on the way (a copy left by an earlier failure, set aside or
// put back) is added to foundOnTheWay, whether the restore then succeeds or not.
platform::FileStatus RestoreCellarFrom(const QString& programFolder, const QString& backup,
                                       platform::FileOps& files = platform::systemFileOps(),
                                       QStringList* foundOnTheWay = nullptr,
                                       const data::ForeignCellarFormat* foreign = nullptr);

// The removable drive: A: on Windows; elsewhere the folder remembered in Wine.ini
// ([Backup] Drive), not chosen yet when nothing is remembered.
RemovableDrive RememberedDrive(const QString& iniPath);
// Remembers the chosen folder; false (and nothing remembered) when it could not be kept:
// the settings file keeps at most 127 characters.
bool RememberDrive(const QString& iniPath, const QString& folder);
// Forgets the remembered folder, so that the next backup or restore asks for one again.
void ForgetDrive(const QString& iniPath);

}  // namespace vt::maintenance
