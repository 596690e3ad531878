#pragma once

#include <QString>
#include <QStringList>

#include "db/Catalog.h"
#include "db/Error.h"

namespace vt::db {

class Database;

// Sets a connection up for reading a whole file: the file mapped into memory, so that the
// checks of every index and the reads of whole views find their pages without a system
// call each, and a page cache that holds what the mapping cannot. A failure only leaves
// the connection slower.
void prepareForWholeFileReads(Database& db);

// Writes a compacted copy of the database at `source` to `target`, which must not exist.
// The source is opened for writing so that a journal left by a crash is rolled back into
// it first; its contents are not changed.
Status compactInto(const QString& source, const QString& target);

// What a full check of a database file found.
struct IntegrityReport {
    bool sound = false;
    QStringList problems;  // in the engine's words; empty when sound
    // The file itself is sound, but its table is not the catalog's (a column missing, a
    // key that is not the table's INTEGER PRIMARY KEY): no repair makes it one.
    bool foreignSchema = false;
};

// How far a check goes. Whole also checks that every index agrees with its table, which
// costs many times the work of writing the file; Pages checks the file's structure, every
// page and row (the engine's quick_check). Trees reads the file's pages without the engine
// (walkTrees: every page reached once from the schema, each where its tree expects it, the
// cells within their pages) and counts the keys of each index of the catalog's table
// against its rows; it leaves the values in the cells and the order of the keys unread.
// That is enough for a copy the engine has just written and synced, at a sixth of the cost
// of Pages or less. Schema reads no page beyond the schema: for a file that the engine is
// about to read whole anyway, and refuses to when a page it needs is damaged.
enum class CheckDepth { Whole, Pages, Trees, Schema };

// Checks the file and that it holds the catalog's table, with every column of the catalog
// and the key column as the table's INTEGER PRIMARY KEY. A file that cannot be read as a
// database at all is damaged; a missing file is an error.
Result<IntegrityReport> checkIntegrity(const QString& path, const Catalog& catalog,
                                       CheckDepth depth = CheckDepth::Whole);

// The number of rows of the catalog's table, for a sound file.
Result<qint64> countRows(const QString& path, const Catalog& catalog);

// What a rescue of rows from a damaged file achieved.
struct SalvageCount {
    qint64 saved = 0;
    qint64 unreadable = 0;       // rows known (from an index) that could not be read
    bool moreMayBeLost = false;  // parts of the table could not be walked at all
};

// Copies every row of the catalog's table that can still be read from the damaged file
// at `damaged` into the same table of the (new, empty) database at `target`, keys kept.
Result<SalvageCount> salvageRows(const QString& damaged, const QString& target,
                                 const Catalog& catalog);

}  // namespace vt::db
