#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Sqlite.h"

namespace vt::data {

// The cellar's file names, spelled as the program has always spelled them.
inline const QString kDatabaseFile = QStringLiteral("Wine.mdb");
inline const QString kCompactFile = QStringLiteral("wineT.mdb");
inline const QString kSettingsFile = QStringLiteral("Wine.ini");
inline const QString kHelpFile = QStringLiteral("WINE.HLP");
inline const QString kOpenSound = QStringLiteral("open.wav");
inline const QString kButtonSound = QStringLiteral("butpush.wav");

inline const QString kTable = QStringLiteral("cabernet");
inline const QString kDefaultView = QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Asc");

// The sixteen columns of a bottle, in the table's order.
const QStringList& cellarColumns();
// What the query language may name in the cellar.
const db::Catalog& cellarCatalog();

// INSERT of one bottle, its sixteen columns bound in the table's order.
QString insertBottleStatement();

// Adds rows to a cellar being made, before its indexes are built.
using CellarFill = std::function<db::Status(db::Database& db)>;

// Writes a new cellar at path in one transaction: the table, the three stored queries, the
// drinking history's table, the rows that `fill` adds when given, and the indexes last, which
// builds them far faster than indexing every row as it comes. Refuses a path where anything stands,
// a link that points nowhere included. On failure the file this call made is removed, and nothing
// else.
db::Status createCellar(const QString& path, const CellarFill& fill = {});

// The indexes that serve every first-level view order, both directions, and the searches.
QStringList cellarIndexNames();
// Builds those of them the cellar lacks, inside the caller's transaction: a large addition
// of rows drops them first and builds them after its rows, far faster than row by row.
db::Status buildCellarIndexes(db::Database& db);

// What opening a cellar did about its indexes.
enum class IndexUpgrade {
    NothingMissing,  // the cellar has them all
    Added,           // the missing ones were built, those of earlier versions dropped
    ReadOnly,        // the file or the connection cannot be written: left as it is
    Damaged,         // the file fails SQLite's quick check: left for repair
};

// Called before work that takes more than a moment, so that the window can show the hourglass.
using LongWorkNotice = std::function<void()>;

// Gives a cellar made by an older version the indexes a new cellar is made with, and drops
// those it no longer needs, in one transaction, once. A cellar that cannot be written or that is
// damaged is left alone and opens as it is. An error (the file locked by another program, a full
// disk) leaves the cellar as it was; it still opens, only its views are slower.
db::Result<IndexUpgrade> addMissingIndexes(db::Database& db,
                                           const LongWorkNotice& beforeLongWork = {});
db::Result<IndexUpgrade> addMissingIndexes(const QString& path,
                                           const LongWorkNotice& beforeLongWork = {});

// What differs between the cellar's stored queries (TotalStock, totalcost, TotalValue)
// and the program's own definitions: one per query missing or changed; empty when all
// are the program's.
QStringList storedQueryDifferences(const db::Database& db);
QStringList storedQueryDifferences(const QString& path);
// Puts the program's own definitions of the stored queries in place of the cellar's, in
// one transaction.
db::Status rebuildStoredQueries(const QString& path);

// First start: when the program folder holds no cellar, no compacted copy and no
// backup, in any form, an empty cellar is created. When only the cellar is missing, nothing is
// created: opening it then reports the missing file, so a lost cellar is never
// silently replaced by an empty one. True when a cellar was created.
db::Result<bool> createCellarOnFirstStart(const QString& programFolder);

// What goes with a bottle whose record is deleted, inside the caller's transaction: its
// details and pictures go; its rows of the drinking history stay, with their own copy of the
// wine, but no longer name it, since a bottle added later may be given the same ID.
db::Status releaseDeletedBottle(db::Database& db, qint64 bottleId);

// The same for every bottle the cellar no longer holds: after a repair that could not rescue
// them all, or a deletion by another program.
db::Status releaseMissingBottles(db::Database& db);

}  // namespace vt::data
