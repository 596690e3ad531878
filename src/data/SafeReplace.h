#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "db/Compaction.h"
#include "db/Error.h"
#include "db/Sqlite.h"
#include "platform/FileOps.h"

// The one safe replacement of a cellar file, shared by the care of the cellar (compaction,
// repair, backup, restore) and the conversion of the earlier program's cellar.

namespace vt::data {

using platform::FileError;
using platform::FileOps;
using platform::FileStatus;

// A failure of the database engine, in the conditions the disk messages speak of.
FileError engineFailure(const db::Error& error);
FileStatus engineStatus(const db::Status& status);

// Keeps every other program from writing the database at a path while it is held: the
// write lock SQLite's own programs honour, taken after waiting briefly for a program that
// writes. A program that keeps writing makes take() fail with a message that the database
// is in use. A path that holds no database (or a damaged one) is held by nothing.
class CellarHold {
public:
    CellarHold() = default;
    ~CellarHold();
    CellarHold(const CellarHold&) = delete;
    CellarHold& operator=(const CellarHold&) = delete;
    FileStatus take(const QString& path);
    void release();

private:
    db::Database db_;
};

// Writes a complete copy under `tempPath` (in the target's folder), syncs it, checks it,
// and only then renames it over `targetPath`, so that at every instant a complete file
// bears the target's name. A journal left beside the target is settled first, so the
// engine never applies it to the new file. The target is held (CellarHold) from before the
// copy until after the rename, so no other program's change falls between, and one that is
// writing makes the replacement fail with nothing changed. A target that is a link has the
// file it leads to replaced, in that file's folder. On any failure the target is untouched
// and the temporary file is gone.
FileStatus replaceSafely(FileOps& files, const QString& targetPath, const QString& tempPath,
                         const std::function<FileStatus(const QString& tempPath)>& write,
                         const std::function<FileStatus(const QString& tempPath)>& check);

// Checks that the file at `path` is a cellar that can be read (to `depth`), and gives its
// count of bottles; `what` names the file in the message ("The backup").
FileStatus checkedCellar(const QString& path, const QString& what, qint64* bottles,
                         db::CheckDepth depth = db::CheckDepth::Whole);

// The check of a copy just written: to `depth`, and holding as many bottles as what it was
// copied from. Its indexes are not compared with its table: they are the source's, copied by
// the engine or the file copy, or built afresh by a repair; only a Whole check of the cellar
// (Check, Repair) compares them.
FileStatus checkFreshCopy(const QString& copy, qint64 bottles,
                          db::CheckDepth depth = db::CheckDepth::Pages);

// A cellar in another format that a replacement converts rather than copies: the earlier
// program's Jet files. The program hands it to the care operations from the conversion,
// which they do not reach themselves.
struct ForeignCellarFormat {
    std::function<bool(const QString& path)> recognises;
    // Writes a cellar at `copy` from the file at `from`, giving its count of bottles.
    std::function<FileStatus(const QString& from, const QString& copy, qint64& bottles)> convert;
};

// Sets aside any journal that remains beside the database at `path`, so that no journal
// can be applied to a file that takes the name later. Called while the database is held
// (CellarHold): taking the hold rolled a journal left by a crash back into its file, and
// refused one whose program still lives, so what remains belongs to no live program.
FileStatus settleJournals(FileOps& files, const QString& path);

// A file name that says what the file is and when it was put aside, free in the folder:
// "Wine-damaged-20261213-112455.mdb".
QString asideName(FileOps& files, const QString& folder, const QString& stem, const QString& what);

}  // namespace vt::data
