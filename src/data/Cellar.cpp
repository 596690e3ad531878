#include "data/Cellar.h"

#include <QFile>

#include "data/ProgramFolder.h"
#include "db/Sqlite.h"

namespace vt::data {

namespace {

const char* const kSchema = R"sql(
BEGIN;
CREATE TABLE cabernet (
  ID INTEGER PRIMARY KEY,
  Type TEXT COLLATE NOCASE, Winery TEXT COLLATE NOCASE, Year TEXT COLLATE NOCASE,
  Appelation TEXT COLLATE NOCASE, PurchasePlace TEXT COLLATE NOCASE,
  Cost NUMERIC, Stock NUMERIC, PDate TEXT,
  value NUMERIC, TasteLocation TEXT COLLATE NOCASE, Comments TEXT COLLATE NOCASE,
  Rating NUMERIC, Mature TEXT COLLATE NOCASE, Cellar TEXT COLLATE NOCASE,
  TotalCost NUMERIC, TotalValue NUMERIC);
CREATE INDEX cabernet_winery ON cabernet (Winery);
CREATE VIEW TotalStock AS SELECT SUM(Stock)      AS "Total Stock" FROM cabernet;
CREATE VIEW totalcost  AS SELECT SUM(TotalCost)  AS "Total Cost"  FROM cabernet;
CREATE VIEW TotalValue AS SELECT SUM(TotalValue) AS "Total value" FROM cabernet;
COMMIT;
)sql";

db::Catalog makeCatalog() {
    db::Catalog catalog;
    catalog.table = kTable;
    catalog.keyColumn = QStringLiteral("ID");
    catalog.columns = cellarColumns();
    catalog.numericColumns = {QStringLiteral("Cost"),      QStringLiteral("Stock"),
                              QStringLiteral("value"),     QStringLiteral("Rating"),
                              QStringLiteral("TotalCost"), QStringLiteral("TotalValue")};
    catalog.storedQueries = {QStringLiteral("TotalStock"), QStringLiteral("totalcost"),
                             QStringLiteral("TotalValue")};
    return catalog;
}

}  // namespace

const QStringList& cellarColumns() {
    static const QStringList columns = {
        QStringLiteral("Type"),          QStringLiteral("Winery"),
        QStringLiteral("Year"),          QStringLiteral("Appelation"),
        QStringLiteral("PurchasePlace"), QStringLiteral("Cost"),
        QStringLiteral("Stock"),         QStringLiteral("PDate"),
        QStringLiteral("value"),         QStringLiteral("TasteLocation"),
        QStringLiteral("Comments"),      QStringLiteral("Rating"),
        QStringLiteral("Mature"),        QStringLiteral("Cellar"),
        QStringLiteral("TotalCost"),     QStringLiteral("TotalValue")};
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

// Writes the schema into the empty file just made at path.
db::Status writeSchema(const QString& path) {
    db::Database database;
    db::Status status = database.open(path, db::Database::OpenMode::Create);
    if (!status) status = database.exec(QString::fromLatin1(kSchema));
    return status;
}

}  // namespace

db::Status createCellar(const QString& path) {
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
    const db::Status status = writeSchema(path);
    if (status) file.remove();
    return status;
}

db::Result<bool> createCellarOnFirstStart(const QString& programFolder) {
    for (const QString& name : {kDatabaseFile, kCompactFile, kBackupFile}) {
        if (existsInAnyForm(findProgramFile(programFolder, name))) return false;
    }
    if (db::Status status = createCellar(joinProgramPath(programFolder, kDatabaseFile))) {
        return *status;
    }
    return true;
}

}  // namespace vt::data
