#pragma once

#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

#include "db/Error.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::db {

// One term of an order as SQL sees it: a quoted column and its direction.
struct SortTerm {
    QString column;
    bool descending = false;
};

// The rows of a SELECT in an order that the key breaks every tie of (the key is the last
// term), described so that it can be read from the start or from just after any row. A
// place in the order is the values of the order's terms in the row read last; the rows
// after it are those of a few statements in turn, each an equality on the leading terms
// and a range on the next, so that each starts at its first row along an index of the
// order instead of passing over the rows before it. Every comparison is made on the column
// itself, so it follows the column's collation and NULL sorts before every value, as
// ORDER BY does.
struct OrderedRead {
    QString columns;              // what each row gives before the order's values; may be ""
    QString from;                 // " FROM <table> [INDEXED BY <index>]"
    QString condition;            // without WHERE; "" for every row
    QVariantList params;          // of condition
    std::vector<SortTerm> order;  // the key last

    // The statement of every row, in the order.
    CompiledQuery all() const;
    // The statements that give, one after the other, the rows after a place. A place of
    // fewer values than the order has terms stands after every row that begins with them.
    std::vector<CompiledQuery> after(const QVariantList& place) const;
    // The same rows from the last to the first.
    OrderedRead reversed() const;
    // The column of a row at which the order's values start.
    int placeColumn(int columnCount) const { return columnCount - int(order.size()); }
};

// The ordered keys of a table record source as compileKeysetQuery() gives them, as a read
// that can go on after any row; the key is the only column besides the order's values.
OrderedRead compileKeyRead(const RecordSource& source, const Catalog& catalog,
                           bool reversed = false, const QString& walkIndex = {});

// Reads an OrderedRead a stretch at a time. Between stretches (pause()) no statement is
// open, so the connection holds no read lock while the program waits; the next stretch
// goes on after the row given last. A row that another program added, changed or removed
// meanwhile is found, or not, wherever its values now place it.
class ResumableRows {
public:
    ResumableRows() = default;
    // Starts at the first row, or after a place when one is given.
    ResumableRows(const Database& db, OrderedRead read, std::optional<QVariantList> after = {});
    ResumableRows(ResumableRows&&) = default;
    ResumableRows& operator=(ResumableRows&&) = default;

    bool isValid() const { return db_ != nullptr; }
    // True from the first next() after a start or a pause until the next pause.
    bool isStepping() const { return started_; }
    // Steps to the next row, whose columns row() then gives; false at the end.
    Result<bool> next();
    const Statement& row() const { return statement_; }
    // Ends the statement, keeping the place.
    void pause();
    // The place of the row given last (the statement's row, before a pause); none before
    // the first row.
    std::optional<QVariantList> place() const;
    const OrderedRead& read() const { return read_; }

private:
    Status openNextStage();

    const Database* db_ = nullptr;
    OrderedRead read_;
    std::optional<QVariantList> place_;  // of the row given last before the pause
    std::vector<CompiledQuery> stages_;
    size_t nextStage_ = 0;
    Statement statement_;
    bool started_ = false;
    bool onRow_ = false;
    bool ended_ = false;
};

// How many rows come after a place in the read's order (every row without one).
Result<qint64> countAfter(const Database& db, const OrderedRead& read,
                          const std::optional<QVariantList>& place);

}  // namespace vt::db
