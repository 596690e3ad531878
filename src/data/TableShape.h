#pragma once

#include <QString>
#include <QStringList>

namespace vt::db {
class Database;
}

// The tables the program keeps beside `cabernet` are made by it, but a table of the same
// name may have been made by another program. These tell the two apart by their columns.
namespace vt::data {

bool hasTable(const db::Database& db, const QString& table);

// What the table lacks to be the program's `what` ("the drinking history"): each column of
// `columns` missing, and `keyColumn` that is not its INTEGER PRIMARY KEY. Empty when the table
// is the program's or absent.
QStringList tableShapeProblems(const db::Database& db, const QString& table, const QString& what,
                               const QStringList& columns, const QString& keyColumn);

}  // namespace vt::data
