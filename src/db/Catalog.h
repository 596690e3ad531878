#pragma once

#include <QString>
#include <QStringList>

namespace vt::db {

// What the query language may name: one table with its columns, and the stored
// queries (views) that may stand alone as a record source. Names match without
// regard to case; the catalog's spelling is the one that reaches SQLite.
struct Catalog {
    QString table;               // e.g. "cabernet"
    QString keyColumn;           // hidden row key, e.g. "ID"; never nameable in a query
    QStringList columns;         // the columns a query may name
    QStringList numericColumns;  // subset of columns that hold numbers
    QStringList storedQueries;   // views that may stand as a whole record source

    // The catalog spelling of a column, or an empty string when there is none.
    QString column(const QString& name) const;
    QString storedQuery(const QString& name) const;
    bool isNumeric(const QString& column) const;
};

}  // namespace vt::db
