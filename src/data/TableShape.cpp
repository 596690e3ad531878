#include "data/TableShape.h"

#include <algorithm>
#include <vector>

#include "db/Sqlite.h"

namespace vt::data {
namespace {

struct TableColumn {
    QString name;
    QString type;
    bool key = false;
};

// The table's name is one of the program's own, never typed by a user.
std::vector<TableColumn> columnsOfTable(const db::Database& db, const QString& table) {
    std::vector<TableColumn> columns;
    db::Result<db::Statement> info =
        db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    if (!info) return columns;
    // A failed prepare or step ends the list early, so only the columns read so far are checked.
    while (info.value().step().value_or(false)) {
        // table_info gives the name in column 1, the declared type in column 2 and the place in
        // the primary key in column 5; only a place of exactly 1 marks the column as key.
        columns.push_back({info->text(1), info->text(2), info->int64(5) == 1});
    }
    return columns;
}

}  // namespace

bool hasTable(const db::Database& db, const QString& table) {
    db::Result<db::Statement> find = db.prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    if (!find) return false;
    (void)find.value().bind(1, table);
    return find.value().step().value_or(false);
}

QStringList tableShapeProblems(const db::Database& db, const QString& table, const QString& what,
                               const QStringList& columns, const QString& keyColumn) {
    if (!hasTable(db, table)) return {};
    const std::vector<TableColumn> present = columnsOfTable(db, table);
    QStringList problems;
    for (const QString& wanted : columns) {
        const auto found =
            std::find_if(present.begin(), present.end(), [&](const TableColumn& column) {
                return column.name.compare(wanted, Qt::CaseInsensitive) == 0;
            });
        if (found == present.end()) {
            problems << QStringLiteral("The table '%1' is not %2: it has no column '%3'.")
                            .arg(table, what, wanted);
        } else if (wanted == keyColumn &&
                   (!found->key || found->type.compare(u"INTEGER", Qt::CaseInsensitive) != 0)) {
            problems << QStringLiteral("The table '%1' is not %2: its column '%3' is not its key.")
                            .arg(table, what, wanted);
        }
    }
    return problems;
}

}  // namespace vt::data
