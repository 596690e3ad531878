/*
 * Backs up, copies and restores the cellar file, and builds the texts and dates the maintenance
 * window shows around these steps. Each write goes through replaceSafely, which is given a step
 * that writes a temporary file and a step that checks it before it takes the target's name.
 * WriteBackup counts the cellar's bottles and checks the compacted copy against that count.
 * CopyBackupToDrive compares the drive copy byte for byte. RestoreCellarFrom checks or converts
 * the backup and settles a leftover compaction copy before it replaces the cellar.
 */
#include "maintenance/Backup.h"

#include <QFile>
#include <QFileInfo>

#include "data/Cellar.h"
#include "data/LocaleDates.h"
#include "data/Settings.h"
#include "db/Compaction.h"
#include "maintenance/CellarCare.h"
#include "maintenance/SafeReplace.h"

namespace vt::maintenance {
namespace {

using platform::DiskCondition;

// The temporary name on the drive that CopyBackupToDrive writes to before it takes the backup
// file's name.
const QString kDriveTempName = QStringLiteral("winebak.tmp");

bool endsInSeparator(const QString& folder) {
    const QString trimmed = folder.trimmed();
    return trimmed.endsWith(QLatin1Char('\\')) || trimmed.endsWith(QLatin1Char('/'));
}

// In Qt time formats 't' is the time zone, so a form such as "h:mm:ss AP t" becomes "h:mm:ss AP"
// once trimmed.
QString timeWithoutZone(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

const QString kYourDatabase = QStringLiteral("Your database");

// A copy the engine could not write from a damaged cellar is refused in the words of the
// check of the cellar, which says what is damaged.
FileStatus writeCompactedCopy(const QString& cellar, const QString& copy) {
    // An empty status means success; on failure the cellar is checked down to its trees, and only
    // when that check finds nothing is the engine's own error returned.
    const db::Status written = db::compactInto(cellar, copy);
    if (written.succeeded()) return {};
    if (FileStatus damaged = checkedCellar(cellar, kYourDatabase, nullptr, db::CheckDepth::Trees)) {
        return damaged;
    }
    return engineFailure(written.error());
}

// Also returned when either file cannot be opened, so every failed read-back gives the same
// wording.
FileError copyDiffers(const QString& copy) {
    return FileError{DiskCondition::Other,
                     QStringLiteral("The copy '%1' does not read back as the backup was written, "
                                    "so the earlier backup on the drive has been kept.")
                         .arg(copy)};
}

// The copy on the drive is read back and compared with the backup byte for byte before it
// takes the name of the earlier one: a drive that lost part of what it was given must never
// be left holding the only backup, looking whole.
FileStatus readsBackAs(const QString& copy, const QString& original) {
    QFile expected(original);
    QFile found(copy);
    if (!expected.open(QIODevice::ReadOnly) || !found.open(QIODevice::ReadOnly)) {
        return copyDiffers(copy);
    }
    // Comparing sizes first rejects a shortened copy without reading either file.
    if (expected.size() != found.size()) return copyDiffers(copy);
    // The files are read in blocks of 1,048,576 bytes, so a 2.5 MiB backup takes three reads of 1,
    // 1 and 0.5 MiB; an empty read before the count reaches zero counts as a difference.
    constexpr qint64 kBlock = qint64(1) << 20;
    for (qint64 left = expected.size(); left > 0;) {
        const QByteArray wanted = expected.read(kBlock);
        if (wanted.isEmpty() || found.read(kBlock) != wanted) return copyDiffers(copy);
        left -= wanted.size();
    }
    return {};
}

}  // namespace

// A folder ending in a separator is joined as it stands; otherwise the separator is a backslash if
// the folder has one, else a slash, so "C:\Wine" gives "C:\Wine\WineBak.mdb" and "/home/x" gives
// "/home/x/WineBak.mdb".
QString backedUpQuestion(const QString& programFolder) {
    const QString tail =
        QStringLiteral("'.  Would you like to copy your backup file to floppy for added security?");
    const QString folder = programFolder.trimmed();
    if (endsInSeparator(folder))
        return QStringLiteral(
                   "Your Database has been successfully "
                   "backed up to '") +
               folder + QStringLiteral("WineBak.Mdb") + tail;
    const QChar separator =
        folder.contains(QLatin1Char('\\')) ? QLatin1Char('\\') : QLatin1Char('/');
    return QStringLiteral("Your Database has been successfully backed up to '") + folder +
           separator + QStringLiteral("WineBak.mdb") + tail;
}

QString copyingStatus(const RemovableDrive& drive) {
    // Passing an empty file name gives the drive's own path for the status line.
    return QStringLiteral("Copying to %1.....").arg(drive.filePath(QString()));
}

QString copiedMessage(const RemovableDrive& drive) {
    return QStringLiteral(" Your backup file has been copied to '") +
           drive.filePath(QStringLiteral("WineBak.Mdb"));
}

QString restoreQuestion(const QString& backupDate) {
    return QStringLiteral(
               " Are you sure you want to replace the current database with the backup made "
               "on ") +
           backupDate;
}

QString restoredMessage(const QString& backupDate) {
    return QStringLiteral("Your database has successfully restored with the back up made on ") +
           backupDate;
}

QString driveRestoreQuestion(const QString& cellarDate, const QString& driveBackupDate) {
    return QStringLiteral("Are you sure you want to replace your current database saved  ") +
           cellarDate + QStringLiteral("on ") + driveBackupDate;
}

QString driveRestoredMessage(const QString& programFolder, const QString& driveBackupDate) {
    return QStringLiteral("Your database has successfully restored to ") + programFolder +
           QStringLiteral(" with the back up made on ") + driveBackupDate;
}

QString generalDate(const QDateTime& when, const QLocale& locale) {
    const QString date = data::formatShortDate(when.date(), locale);
    // Only a time of exactly 00:00 is left out; 00:00:01 still shows the time.
    if (when.time() == QTime(0, 0)) return date;
    return date + QLatin1Char(' ') + locale.toString(when.time(), timeWithoutZone(locale));
}

std::optional<QString> fileDate(platform::FileOps& files, const QString& path,
                                const QLocale& locale) {
    const std::optional<QDateTime> changed = files.lastModified(path);
    // A file whose change time cannot be read gives no date rather than an empty one.
    if (!changed) return std::nullopt;
    return generalDate(*changed, locale);
}

QString backupPath(const QString& programFolder) {
    return data::CellarFiles::resolve(programFolder).backup;
}

QString driveBackupPath(const RemovableDrive& drive) {
    return drive.filePath(kBackupFileName);
}

bool backupExists(const QString& programFolder, platform::FileOps& files) {
    return files.exists(backupPath(programFolder));
}

FileStatus WriteBackup(const QString& programFolder, platform::FileOps& files) {
    const data::CellarFiles cellarFiles = data::CellarFiles::resolve(programFolder);
    const QString& cellar = cellarFiles.cellar;
    // With no cellar, nothing is checked or written and the earlier backup stays as it was.
    if (!files.exists(cellar)) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("Your database '%1' is missing: there is nothing to "
                                        "back up.")
                             .arg(cellar)};
    }
    // The engine copies the cellar's table and indexes page by page and stops at a page it
    // cannot read; the walk of the copy's pages then finds a page that did not reach the
    // disk as written, and an index short of keys, and its count of rows a bottle left out.
    qint64 bottles = 0;
    // The schema check also counts the bottles, and the fresh copy must hold that same count when
    // it is checked down to its trees.
    if (FileStatus status =
            checkedCellar(cellar, kYourDatabase, &bottles, db::CheckDepth::Schema)) {
        return status;
    }
    return replaceSafely(
        files, cellarFiles.backup, cellarFiles.backupCopy,
        [&](const QString& temp) { return writeCompactedCopy(cellar, temp); },
        [&](const QString& temp) { return checkFreshCopy(temp, bottles, db::CheckDepth::Trees); });
}

FileStatus CopyBackupToDrive(const QString& programFolder, const RemovableDrive& drive,
                             platform::FileOps& files) {
    // An unavailable drive returns before any file is touched.
    if (FileStatus status = drive.checkAvailable(files)) return status;
    const QString backup = backupPath(programFolder);
    // The drive copy is written under kDriveTempName and must read back identical to the program
    // folder's backup before it replaces the one on the drive.
    return replaceSafely(
        files, driveBackupPath(drive), drive.filePath(kDriveTempName),
        [&](const QString& temp) { return files.copy(backup, temp); },
        [&](const QString& temp) { return readsBackAs(temp, backup); });
}

FileStatus ReadDriveRestoreDates(const QString& programFolder, const RemovableDrive& drive,
                                 const QLocale& locale, DriveRestoreDates& dates,
                                 platform::FileOps& files) {
    if (FileStatus status = drive.checkAvailable(files)) return status;
    const QString source = driveBackupPath(drive);
    const std::optional<QString> backupDate = fileDate(files, source, locale);
    // Only the backup's date is required; a missing cellar leaves cellarDate empty, since the
    // restore will create it.
    if (!backupDate) {
        return FileError{DiskCondition::NotFound,
                         QStringLiteral("There is no backup '%1'.").arg(source)};
    }
    dates.backupDate = *backupDate;
    dates.cellarDate = fileDate(files, cellarPath(programFolder), locale).value_or(QString());
    return {};
}

FileStatus RestoreCellarFrom(const QString& programFolder, const QString& backup,
                             platform::FileOps& files, QStringList* foundOnTheWay,
                             const data::ForeignCellarFormat* foreign) {
    if (!files.exists(backup)) {
        return FileError{DiskCondition::NotFound,
                         QStringLiteral("There is no backup '%1'.").arg(backup)};
    }
    // Checked before anything is read from the backup, so a name that requireRegularFile refuses
    // fails with nothing changed.
    if (FileStatus refused = platform::requireRegularFile(backup)) return refused;
    // A backup of the earlier program is converted into the copy; the backup stays as it is.
    const bool converted = foreign && foreign->recognises(backup);
    qint64 bottles = 0;
    // A native backup is checked and its bottles counted here; a converted one starts at 0, and
    // that value is handed to convert and then to checkFreshCopy.
    if (!converted) {
        if (FileStatus status = checkedCellar(backup, QStringLiteral("The backup"), &bottles)) {
            return status;
        }
    }
    QStringList notices;
    const FileStatus settled = settleLeftoverCopy(programFolder, files, notices);
    // Notices reach the caller even when settling then fails.
    if (foundOnTheWay) *foundOnTheWay += notices;
    if (settled) return settled;
    // Found after the leftover was settled, which may have put it back as the cellar.
    const data::CellarFiles cellarFiles = data::CellarFiles::resolve(programFolder);
    // An existing cellar is replaced under its own name; when none exists, the copy is renamed to
    // namedCellar, so a restore also mends a missing cellar.
    const QString& cellar =
        files.exists(cellarFiles.cellar) ? cellarFiles.cellar : cellarFiles.namedCellar;
    return replaceSafely(
        files, cellar, cellarFiles.compactCopy,
        [&](const QString& temp) {
            // The backup file itself is only read: the copy or the conversion goes into the
            // temporary file.
            return converted ? foreign->convert(backup, temp, bottles) : files.copy(backup, temp);
        },
        [&](const QString& temp) { return checkFreshCopy(temp, bottles); });
}

RemovableDrive RememberedDrive(const QString& iniPath) {
#ifdef Q_OS_WIN
    Q_UNUSED(iniPath);
    // On Windows the drive is always A:, whatever the settings file holds.
    return RemovableDrive::driveA();
#else
    return RemovableDrive(data::Settings(iniPath).text(data::keys::kBackupDrive));
#endif
}

bool RememberDrive(const QString& iniPath, const QString& folder) {
    // A blank name or one longer than kLongestSettingValue is refused before the settings file is
    // opened, so nothing is written.
    if (folder.trimmed().isEmpty() || folder.size() > data::kLongestSettingValue) return false;
    return data::Settings(iniPath).setText(data::keys::kBackupDrive, folder);
}

void ForgetDrive(const QString& iniPath) {
    // An empty value is stored in place of the folder, which RememberedDrive then reads as no
    // drive chosen.
    data::Settings(iniPath).setText(data::keys::kBackupDrive, QString());
}

}  // namespace vt::maintenance
