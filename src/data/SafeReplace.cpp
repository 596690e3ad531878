/*
 * Replaces a cellar file so that a complete file always bears its name, and turns SQLite failures
 * into the disk conditions that the program's messages use. replaceSafely follows a link to its
 * real file and clears a stale temporary file. It then runs writeCheckAndRename, which holds the
 * target, writes and syncs the copy, checks it, sets old journals aside and renames the copy over
 * the target. Last, it syncs the folder. The hold is a CellarHold whose open connection keeps a
 * transaction running until release or destruction. checkedCellar and checkFreshCopy are the
 * checks that callers pass in as `check`.
 */
#include "data/SafeReplace.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFileInfo>

#include "data/Cellar.h"
#include "data/CountText.h"
#include "data/ProgramFolder.h"
#include "db/Compaction.h"
#include "db/Sqlite.h"

namespace vt::data {
namespace {

using platform::DiskCondition;

// The rollback journal and the WAL file that SQLite keeps beside a database. anyJournal and
// settleJournals both look for exactly these two names.
const char* const kJournalSuffixes[] = {"-journal", "-wal"};

// Codes at or above ErrSqliteBase carry a SQLite result code offset by that base. Masking with
// 0xff reduces an extended code to its primary one, so SQLITE_IOERR_READ (266) becomes 10,
// SQLITE_IOERR, which reads as NotReady. Codes below the base, other than ErrFileNotFound, are
// Other.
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

// The condition stays Other, since a busy database is no fault of the disk.
FileError inUse(const QString& path) {
    return {DiskCondition::Other,
            QStringLiteral("The database '%1' is in use by another program, so nothing has been "
                           "changed. Try again when that program has finished, or close it.")
                .arg(path)};
}

// Extended forms such as SQLITE_BUSY_SNAPSHOT also count, because of the mask. The base check
// keeps codes below the base from matching after the subtraction.
bool isBusy(const db::Error& error) {
    const int code = (error.code - db::ErrSqliteBase) & 0xff;
    return error.code >= db::ErrSqliteBase && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}

bool isReadOnly(const db::Error& error) {
    return error.code >= db::ErrSqliteBase &&
           ((error.code - db::ErrSqliteBase) & 0xff) == SQLITE_READONLY;
}

// A link is never swapped for a plain file: the file it leads to is replaced, in that
// file's own folder, so the link keeps leading to the cellar. The temporary name there is
// one that nothing else bears.
FileStatus resolveTarget(FileOps& files, const QString& target, const QString& temp,
                         QString& realTarget, QString& realTemp) {
    realTarget = target;
    realTemp = temp;
    const QFileInfo info(target);
    // A plain file, or a missing one, keeps the names it was given.
    if (!info.isSymLink()) return {};
    realTarget = info.canonicalFilePath();
    // canonicalFilePath is empty for a link that leads nowhere, and the isFile test refuses a link
    // that leads to a folder.
    if (realTarget.isEmpty() || !QFileInfo(realTarget).isFile()) {
        return FileError{DiskCondition::NotFound,
                         QStringLiteral("'%1' is a link to '%2', which is not a file. Restore "
                                        "that file, or move the link aside.")
                             .arg(target, info.symLinkTarget())};
    }
    const QFileInfo real(realTarget);
    // The caller's temporary name is dropped here, so the copy is written beside the real file and
    // the rename stays within one folder.
    realTemp = data::joinProgramPath(
        real.absolutePath(),
        asideName(files, real.absolutePath(), real.fileName(), QStringLiteral("new")));
    return {};
}

// The order matters. The hold comes first so that nothing writes while the copy is made. The sync
// puts the copy on disk before it takes the name. Journals are settled last, while still held, so
// none is applied to the new file. Each step returns at its first failure, and the hold is
// released by its destructor on every return, after the rename on success.
FileStatus writeCheckAndRename(FileOps& files, const QString& targetPath, const QString& tempPath,
                               const std::function<FileStatus(const QString&)>& write,
                               const std::function<FileStatus(const QString&)>& check) {
    CellarHold hold;
    // A status that tests true carries a failure; an empty one means success.
    if (FileStatus status = hold.take(targetPath)) return status;
    if (FileStatus status = write(tempPath)) return status;
    if (FileStatus status = files.syncFile(tempPath)) return status;
    if (FileStatus status = check(tempPath)) return status;
    if (FileStatus status = settleJournals(files, targetPath)) return status;
    // The hold ends only once the new file bears the name: no program writes in between.
    return files.renameOver(tempPath, targetPath);
}

}  // namespace

FileError engineFailure(const db::Error& error) {
    return {conditionForEngineCode(error.code), error.message};
}

FileStatus engineStatus(const db::Status& status) {
    if (status.succeeded()) return {};
    return engineFailure(status.error());
}

CellarHold::~CellarHold() {
    release();
}

// Releasing first lets a second take drop an earlier hold. Every outcome other than a busy
// database returns success, whether a hold was taken or not.
FileStatus CellarHold::take(const QString& path) {
    release();
    if (!QFileInfo(path).isFile()) return {};  // nothing there that a program could write
    if (db::Status opened = db_.open(path, db::Database::OpenMode::ExistingReadWrite);
        opened.failed()) {
        if (isBusy(opened.error())) return inUse(path);
        return {};  // no database at all, or a damaged one: no program writes it through SQLite
    }
    // BEGIN IMMEDIATE takes the write lock at once, so a program that is writing shows up here as
    // busy.
    db::Status began = db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (began.failed() && isReadOnly(began.error())) {
        // A file we may only read: a read lock still keeps every writer out.
        began = db_.exec(QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master"));
    }
    if (began.succeeded()) return {};
    const bool busy = isBusy(began.error());
    db_.close();
    if (busy) return inUse(path);
    return {};
}

void CellarHold::release() {
    // The ROLLBACK's result is ignored: it only ends whatever transaction take began, and there
    // may be none.
    if (db_.isOpen()) (void)db_.exec(QStringLiteral("ROLLBACK"));
    db_.close();
}

FileStatus replaceSafely(FileOps& files, const QString& target, const QString& temp,
                         const std::function<FileStatus(const QString&)>& write,
                         const std::function<FileStatus(const QString&)>& check) {
    QString targetPath;
    QString tempPath;
    if (FileStatus status = resolveTarget(files, target, temp, targetPath, tempPath)) {
        return status;
    }
    // A temporary file left by an earlier run is removed first; if it cannot be removed, nothing
    // else is done.
    if (files.exists(tempPath)) {
        if (FileStatus status = files.remove(tempPath)) return status;
    }
    if (FileStatus status = writeCheckAndRename(files, targetPath, tempPath, write, check)) {
        // The removal's own result is ignored, so the caller sees the first failure.
        if (files.exists(tempPath)) files.remove(tempPath);
        return status;
    }
    // Syncing the folder makes the rename itself durable, not just the file's contents.
    return files.syncFolder(QFileInfo(targetPath).absolutePath());
}

FileStatus settleJournals(FileOps& files, const QString& path) {
    // With no journal present, the path is not even split into folder and name.
    if (!anyJournal(files, path)) return {};
    const QFileInfo info(path);
    for (const char* suffix : kJournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        if (!files.exists(journal)) continue;
        const QString aside =
            joinProgramPath(info.absolutePath(), asideName(files, info.absolutePath(),
                                                           info.fileName() + QLatin1String(suffix),
                                                           QStringLiteral("old")));
        // Each journal keeps its suffix after the stamp. "Wine.db-wal" becomes
        // "Wine-old-<stamp>.db-wal", because the name's last dot splits off "db-wal" as its
        // suffix.
        if (FileStatus status = files.renameOver(journal, aside)) return status;
    }
    return {};
}

// The stamp has a resolution of one second and uses local time. A second name within the same
// second gets "-2", then "-3" and so on, placed before the suffix.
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
    // Problems found by the check are joined with "; " into one message. Failures to open or read
    // the file come back as engine failures instead.
    const db::Result<db::IntegrityReport> report = db::checkIntegrity(path, cellarCatalog(), depth);
    if (!report) return engineFailure(report.error());
    if (!report->sound) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("%1 '%2' is damaged or is not a cellar database: %3")
                             .arg(what, path, report->problems.join(QStringLiteral("; ")))};
    }
    const db::Result<qint64> count = db::countRows(path, cellarCatalog());
    if (!count) return engineFailure(count.error());
    // `bottles` may be null when only soundness matters.
    if (bottles) *bottles = *count;
    return {};
}

// For example, a copy counting 118 against a source of 120 is refused with both counts worded by
// bottleCount.
FileStatus checkFreshCopy(const QString& copy, qint64 bottles, db::CheckDepth depth) {
    qint64 found = 0;
    if (FileStatus status = checkedCellar(copy, QStringLiteral("The copy"), &found, depth)) {
        return status;
    }
    if (found == bottles) return {};
    return FileError{DiskCondition::Other,
                     QStringLiteral("The copy '%1' holds %2 instead of %3.")
                         .arg(copy, bottleCount(found), bottleCount(bottles))};
}

}  // namespace vt::data
