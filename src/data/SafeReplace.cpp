#include "data/SafeReplace.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>

#include "data/Cellar.h"
#include "data/ProgramFolder.h"
#include "db/Compaction.h"
#include "db/Sqlite.h"

namespace vt::data {
namespace {

using platform::DiskCondition;

const char* const kJournalSuffixes[] = {"-journal", "-wal"};

DiskCondition conditionForEngineCode(int code) {
    if (code == db::ErrFileNotFound) return DiskCondition::NotFound;
    if (code < db::ErrSqliteBase) return DiskCondition::Other;
    switch ((code - db::ErrSqliteBase) & 0xff) {
        case SQLITE_FULL:
            return DiskCondition::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return DiskCondition::WriteProtected;
        case SQLITE_CANTOPEN:
            return DiskCondition::NotFound;
        case SQLITE_IOERR:
            return DiskCondition::NotReady;
        default:
            return DiskCondition::Other;
    }
}

bool anyJournal(FileOps& files, const QString& path) {
    for (const char* suffix : kJournalSuffixes) {
        if (files.exists(path + QLatin1String(suffix))) return true;
    }
    return false;
}

FileStatus writeCheckAndRename(FileOps& files, const QString& targetPath, const QString& tempPath,
                               const std::function<FileStatus(const QString&)>& write,
                               const std::function<FileStatus(const QString&)>& check) {
    if (FileStatus status = write(tempPath)) return status;
    if (FileStatus status = files.syncFile(tempPath)) return status;
    if (FileStatus status = check(tempPath)) return status;
    if (FileStatus status = settleJournals(files, targetPath)) return status;
    return files.renameOver(tempPath, targetPath);
}

}  // namespace

FileError engineFailure(const db::Error& error) {
    return {conditionForEngineCode(error.code), error.message};
}

FileStatus engineStatus(const db::Status& status) {
    if (!status) return {};
    return engineFailure(*status);
}

FileStatus replaceSafely(FileOps& files, const QString& targetPath, const QString& tempPath,
                         const std::function<FileStatus(const QString&)>& write,
                         const std::function<FileStatus(const QString&)>& check) {
    if (files.exists(tempPath)) {
        if (FileStatus status = files.remove(tempPath)) return status;
    }
    if (FileStatus status = writeCheckAndRename(files, targetPath, tempPath, write, check)) {
        if (files.exists(tempPath)) files.remove(tempPath);
        return status;
    }
    return files.syncFolder(QFileInfo(targetPath).absolutePath());
}

FileStatus settleJournals(FileOps& files, const QString& path) {
    if (!anyJournal(files, path)) return {};
    if (files.exists(path)) {
        // Opening for writing rolls an unfinished change back into the file it belongs to.
        db::Database db;
        if (!db.open(path, db::Database::OpenMode::ExistingReadWrite)) db.close();
    }
    const QFileInfo info(path);
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        if (!files.exists(journal)) continue;
        const QString aside =
            joinProgramPath(info.absolutePath(), asideName(files, info.absolutePath(),
                                                           info.fileName() + QLatin1String(suffix),
                                                           QStringLiteral("old")));
        if (FileStatus status = files.renameOver(journal, aside)) return status;
    }
    return {};
}

QString asideName(FileOps& files, const QString& folder, const QString& stem, const QString& what) {
    const QFileInfo info(stem);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = QStringLiteral("%1-%2-%3%4").arg(base, what, stamp, suffix);
    for (int n = 2; files.exists(joinProgramPath(folder, name)); ++n) {
        name = QStringLiteral("%1-%2-%3-%4%5").arg(base, what, stamp).arg(n).arg(suffix);
    }
    return name;
}

FileStatus checkedCellar(const QString& path, const QString& what, qint64* bottles,
                         db::CheckDepth depth) {
    const db::Result<db::IntegrityReport> report = db::checkIntegrity(path, cellarCatalog(), depth);
    if (!report) return engineFailure(report.error());
    if (!report->sound) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("%1 '%2' is damaged or is not a cellar database: %3")
                             .arg(what, path, report->problems.join(QStringLiteral("; ")))};
    }
    const db::Result<qint64> count = db::countRows(path, cellarCatalog());
    if (!count) return engineFailure(count.error());
    if (bottles) *bottles = *count;
    return {};
}

FileStatus checkFreshCopy(const QString& copy, qint64 bottles) {
    qint64 found = 0;
    if (FileStatus status =
            checkedCellar(copy, QStringLiteral("The copy"), &found, db::CheckDepth::Pages)) {
        return status;
    }
    if (found == bottles) return {};
    return FileError{DiskCondition::Other,
                     QStringLiteral("The copy '%1' holds %2 bottles instead of %3.")
                         .arg(copy)
                         .arg(found)
                         .arg(bottles)};
}

}  // namespace vt::data
