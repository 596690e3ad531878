/*
 * Builds cellars in an older layout and inspects them. A current sample cellar is created, then
 * cut back to the older shape and vacuumed. A cellar can also be padded with free pages, and the
 * names of its table's indexes can be listed.
 */
#include "support/OlderCellar.h"

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"

namespace vt::test {

db::Status writeOlderCellar(const QString& path, int bottles) {
    if (db::Status status = data::createCellar(path); status.failed()) return status;
    db::Database db;
    if (db::Status status = db.open(path); status.failed()) return status;
    if (db::Status status = data::fillSampleCellar(db, bottles); status.failed()) return status;
    // Every current index is dropped first, so that after the older index is added it is the only
    // one on the table.
    for (const QString& name : data::cellarIndexNames()) {
        if (db::Status status = db.exec(QStringLiteral("DROP INDEX ") + name); status.failed())
            return status;
    }
    // The first version kept no drinking history, nor a bottle's details and pictures.
    for (const QString& table : {data::kHistoryTable, data::kDetailsTable, data::kPicturesTable}) {
        if (db::Status status = db.exec(QStringLiteral("DROP TABLE ") + table); status.failed())
            return status;
    }
    // The one index of the first version.
    if (db::Status status =
            db.exec(QStringLiteral("CREATE INDEX cabernet_winery ON cabernet (Winery)"));
        status.failed()) {
        return status;
    }
    // VACUUM rebuilds the file without the pages the drops left free, so the file looks as if it
    // had been written in this layout.
    return db.exec(QStringLiteral("VACUUM"));
}

db::Status growCellarFile(const QString& path) {
    db::Database db;
    if (db::Status status = db.open(path); status.failed()) return status;
    // Filling a table with a 10,000,000-byte zeroblob and then dropping it leaves the file larger,
    // with that space on SQLite's free list unless auto-vacuum is on. No bottle row is touched.
    return db.exec(QStringLiteral(
        "CREATE TABLE filler AS SELECT zeroblob(10000000) AS bytes; DROP TABLE filler;"));
}

QStringList indexesOf(const QString& path) {
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly).failed()) return {};
    db::Result<db::Statement> names = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'cabernet'"
        " ORDER BY name"));
    QStringList found;
    while (names && names.value().step().value()) found << names->text(0);
    return found;
}

}  // namespace vt::test
