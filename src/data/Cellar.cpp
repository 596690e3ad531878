#include "data/Cellar.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "data/BottleDetails.h"
#include "data/BottleFields.h"
#include "data/CellarFiles.h"
#include "data/HistoryTable.h"
#include "data/ProgramFolder.h"
#include "db/Sqlite.h"

namespace vt::data {

namespace {

// Written out rather than made from the field table: this text is what every cellar file
// holds in its schema, and a test holds the two to the same columns and kinds.
const char* const kTables = R"sql(
CREATE TABLE cabernet (
  ID INTEGER PRIMARY KEY,
  Type TEXT COLLATE NOCASE, Winery TEXT COLLATE NOCASE, Year TEXT COLLATE NOCASE,
  Appelation TEXT COLLATE NOCASE, PurchasePlace TEXT COLLATE NOCASE,
  Cost NUMERIC, Stock NUMERIC, PDate TEXT,
  value NUMERIC, TasteLocation TEXT COLLATE NOCASE, Comments TEXT COLLATE NOCASE,
  Rating NUMERIC, Mature TEXT COLLATE NOCASE, Cellar TEXT COLLATE NOCASE,
  TotalCost NUMERIC, TotalValue NUMERIC);
)sql";

// The three stored queries are the program's own: the summary reads them, and a cellar
// whose copy of one differs gets this one back from compaction and repair.
struct StoredQueryDefinition {
    const char* name;
    const char* sql;
};

const StoredQueryDefinition kStoredQueries[] = {
    {"TotalStock",
     R"sql(CREATE VIEW TotalStock AS SELECT SUM(Stock)      AS "Total Stock" FROM cabernet)sql"},
    {"totalcost",
     R"sql(CREATE VIEW totalcost  AS SELECT SUM(TotalCost)  AS "Total Cost"  FROM cabernet)sql"},
    {"TotalValue",
     R"sql(CREATE VIEW TotalValue AS SELECT SUM(TotalValue) AS "Total value" FROM cabernet)sql"},
};

QString createStoredQueriesSql() {
    QString sql;
    for (const StoredQueryDefinition& query : kStoredQueries) {
        sql += QLatin1String(query.sql) + QStringLiteral(";\n");
    }
    return sql;
}

// Rows of equal value follow their ID in the direction of the last order term, so one index
// on a column serves its order both ways: SQLite reads it backwards for a descending view.
// Type searches are shown by winery: the type index carries the winery, and the winery
// index with the type serves a type pattern with a wildcard in front, so that neither has
// to read the bottles themselves; the winery index, which begins with the winery and the
// ID, also serves the winery order.
struct IndexDefinition {
    const char* name;
    const char* columns;
};

const IndexDefinition kIndexes[] = {
    {"cabernet_winery_type", "Winery, ID, Type"},
    {"cabernet_type", "Type, ID, Winery"},
    {"cabernet_year", "Year"},
    {"cabernet_cost", "Cost"},
    {"cabernet_rating", "Rating"},
    {"cabernet_cellar", "Cellar"},
    {"cabernet_mature", "Mature"},
};

// Indexes that earlier versions made and this one no longer needs: the descending twins of
// the orders, and the winery index that the one with the type replaces. An index of another
// name (one the user made with another tool) is never dropped.
const char* const kRetiredIndexes[] = {
    "cabernet_winery",    "cabernet_winery_desc", "cabernet_type_desc",   "cabernet_year_desc",
    "cabernet_cost_desc", "cabernet_rating_desc", "cabernet_cellar_desc", "cabernet_mature_desc",
};

// Above this size the check and the indexing of an older cellar take more than a moment
// (about 40,000 bottles, a few tenths of a second).
constexpr qint64 kQuickFileSize = 8 * 1024 * 1024;

QString createIndexesSql() {
    QString sql;
    for (const IndexDefinition& index : kIndexes) {
        sql += QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON cabernet (%2);\n")
                   .arg(QLatin1String(index.name), QLatin1String(index.columns));
    }
    return sql;
}

db::Status writeNewCellar(db::Database& db, const CellarFill& fill) {
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    if (db::Status status = db.exec(QString::fromLatin1(kTables) + createStoredQueriesSql());
        status.failed()) {
        return status;
    }
    if (db::Status status = addHistoryTable(db); status.failed()) return status;
    if (db::Status status = addDetailsTables(db); status.failed()) return status;
    if (fill) {
        if (db::Status status = fill(db); status.failed()) return status;
    }
    if (db::Status status = db.exec(createIndexesSql()); status.failed()) return status;
    return transaction.commit();
}

db::Result<QStringList> presentIndexes(const db::Database& db) {
    db::Result<db::Statement> names = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'cabernet'"));
    if (!names) return names.error();
    QStringList present;
    for (;;) {
        db::Result<bool> row = names.value().step();
        if (!row) return row.error();
        if (!*row) return present;
        present << names->text(0);
    }
}

// SQLite's quick check: the file's pages and records hold together. A damaged cellar is
// left for the maintenance window's repair.
bool passesQuickCheck(const db::Database& db) {
    db::Result<db::Statement> check = db.prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (!check) return false;
    const db::Result<bool> row = check.value().step();
    return row.ok() && *row && check->text(0) == QLatin1String("ok");
}

db::Catalog makeCatalog() {
    db::Catalog catalog;
    catalog.table = kTable;
    catalog.keyColumn = QStringLiteral("ID");
    catalog.columns = cellarColumns();
    catalog.numericColumns = numericColumnNames();
    catalog.storedQueries = {QStringLiteral("TotalStock"), QStringLiteral("totalcost"),
                             QStringLiteral("TotalValue")};
    return catalog;
}

}  // namespace

const QStringList& cellarColumns() {
    static const QStringList columns = bottleColumnNames(Columns::All);
    return columns;
}

const db::Catalog& cellarCatalog() {
    static const db::Catalog catalog = makeCatalog();
    return catalog;
}

namespace {

db::Error alreadyThere(const QString& path) {
    return db::Error{db::ErrSqliteBase, QStringLiteral("'%1' already exists.").arg(path)};
}

}  // namespace

db::Status buildCellarIndexes(db::Database& db) {
    return db.exec(createIndexesSql());
}

QStringList cellarIndexNames() {
    QStringList names;
    for (const IndexDefinition& index : kIndexes) names << QLatin1String(index.name);
    return names;
}

db::Status createCellar(const QString& path, const CellarFill& fill) {
    if (existsInAnyForm(path)) return alreadyThere(path);
    // The file is made here, exclusively: a name that something took in the meantime (a
    // link pointing nowhere included) fails, so the clean-up below only ever removes the
    // file this call made.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (existsInAnyForm(path)) return alreadyThere(path);
        return db::Error{db::ErrSqliteBase, QStringLiteral("Couldn't create the cellar file "
                                                           "'%1': %2")
                                                .arg(path, file.errorString())};
    }
    file.close();
    db::Status status;
    {
        db::Database database;
        status = database.open(path, db::Database::OpenMode::Create);
        if (status.succeeded()) status = writeNewCellar(database, fill);
    }
    if (status.failed()) file.remove();
    return status;
}

db::Result<IndexUpgrade> addMissingIndexes(db::Database& db, const LongWorkNotice& beforeLongWork) {
    if (sqlite3_db_readonly(db.handle(), "main") != 0) return IndexUpgrade::ReadOnly;
    const db::Result<QStringList> present = presentIndexes(db);
    if (!present) return present.error();
    const QStringList wanted = cellarIndexNames();
    const bool complete = std::all_of(wanted.begin(), wanted.end(),
                                      [&](const QString& name) { return present->contains(name); });
    QStringList retired;
    for (const char* name : kRetiredIndexes) {
        if (present->contains(QLatin1String(name))) retired << QLatin1String(name);
    }
    if (complete && retired.isEmpty()) return IndexUpgrade::NothingMissing;

    if (beforeLongWork && QFileInfo(db.path()).size() > kQuickFileSize) beforeLongWork();
    if (!passesQuickCheck(db)) return IndexUpgrade::Damaged;
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    for (const QString& name : retired) {
        if (db::Status status = db.exec(QStringLiteral("DROP INDEX ") + name); status.failed())
            return status.error();
    }
    if (db::Status status = db.exec(createIndexesSql()); status.failed()) return status.error();
    if (db::Status status = transaction.commit(); status.failed()) return status.error();
    return IndexUpgrade::Added;
}

db::Result<IndexUpgrade> addMissingIndexes(const QString& path,
                                           const LongWorkNotice& beforeLongWork) {
    db::Database db;
    if (db::Status status = db.open(path, db::Database::OpenMode::ExistingReadWrite);
        status.failed()) {
        return status.error();
    }
    return addMissingIndexes(db, beforeLongWork);
}

QStringList storedQueryDifferences(const db::Database& db) {
    db::Result<db::Statement> find = db.prepare(QStringLiteral(
        "SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ? COLLATE NOCASE"));
    if (!find) return {find.error().message};
    QStringList problems;
    for (const StoredQueryDefinition& query : kStoredQueries) {
        const QString name = QLatin1String(query.name);
        find.value().reset();
        (void)find.value().bind(1, name);
        const db::Result<bool> found = find.value().step();
        if (!found || !*found) {
            problems << QStringLiteral("The stored query '%1' is missing.").arg(name);
        } else if (find->text(0).simplified() != QString::fromLatin1(query.sql).simplified()) {
            problems << QStringLiteral("The stored query '%1' is not the program's own.").arg(name);
        }
    }
    return problems;
}

QStringList storedQueryDifferences(const QString& path) {
    db::Database db;
    if (db::Status status = db.open(path, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return {status.error().message};
    }
    return storedQueryDifferences(db);
}

db::Status rebuildStoredQueries(const QString& path) {
    db::Database db;
    if (db::Status status = db.open(path, db::Database::OpenMode::ExistingReadWrite);
        status.failed()) {
        return status;
    }
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    for (const StoredQueryDefinition& query : kStoredQueries) {
        const QString drop =
            QStringLiteral("DROP VIEW IF EXISTS \"%1\"").arg(QLatin1String(query.name));
        if (db::Status status = db.exec(drop); status.failed()) return status;
    }
    if (db::Status status = db.exec(createStoredQueriesSql()); status.failed()) return status;
    return transaction.commit();
}

db::Result<bool> createCellarOnFirstStart(const QString& programFolder) {
    const CellarFiles files = CellarFiles::resolve(programFolder);
    for (const QString& path : files.cellarAndCopies()) {
        if (existsInAnyForm(path)) return false;
    }
    if (db::Status status = createCellar(files.namedCellar); status.failed()) return status.error();
    return true;
}

QString insertBottleStatement() {
    QStringList columns, marks;
    for (const QString& column : cellarColumns()) {
        columns << QLatin1Char('"') + column + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(kTable, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

db::Status releaseDeletedBottle(db::Database& db, qint64 bottleId) {
    if (db::Status status = removeDetailsOfBottle(db, bottleId); status.failed()) return status;
    if (!hasHistoryTable(db) || !historyTableProblems(db).isEmpty()) return {};
    db::Result<db::Statement> unlink =
        db.prepare(QStringLiteral("UPDATE consumed SET BottleID = NULL WHERE BottleID = ?"));
    if (!unlink) return unlink.error();
    unlink.value().bindKey(1, bottleId);
    return unlink.value().run();
}

db::Status releaseMissingBottles(db::Database& db) {
    const QString missing = QStringLiteral("BottleID NOT IN (SELECT ID FROM cabernet)");
    QStringList sql;
    if (hasDetailsTables(db) && detailsTableProblems(db).isEmpty()) {
        sql << QStringLiteral("DELETE FROM details WHERE ") + missing
            << QStringLiteral("DELETE FROM pictures WHERE ") + missing;
    }
    if (hasHistoryTable(db) && historyTableProblems(db).isEmpty()) {
        sql << QStringLiteral("UPDATE consumed SET BottleID = NULL WHERE ") + missing;
    }
    if (sql.isEmpty()) return {};
    return db.exec(sql.join(QStringLiteral(";\n")));
}

}  // namespace vt::data
