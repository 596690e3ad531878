#pragma once

#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Expr.h"

namespace vt::db {

// How large a query text may grow. Real searches, views and report selections stay far
// below every one of these; beyond them a text is refused with a message of its own
// before SQLite sees it, so that whatever parses also runs. SQLite's parser keeps one
// stack entry per pending operator and parenthesis (about fifteen nested "x and (" fit);
// its expression trees stop at a depth of 1000, which a chain of conditions reaches.
namespace limits {
inline constexpr int kLongestText = 100'000;  // characters of the whole text
inline constexpr int kDeepestNesting = 12;    // parentheses and "not"s open at once
inline constexpr int kMostConditions = 500;   // comparisons, "like"s and "is null"s
inline constexpr int kMostOrderTerms = 64;    // columns after "order by"
}  // namespace limits

// One term of an order clause, with the catalog's spelling of the column.
struct OrderTerm {
    QString column;
    bool descending = false;
};

// A record source as the windows write it, understood: either a stored query named
// on its own, or "select * from <table> [where ...] [order by ...]".
struct RecordSource {
    QString storedQuery;                // set when the text names a stored query alone
    std::shared_ptr<const Expr> where;  // null when there is no where clause
    std::vector<OrderTerm> order;
};

// A statement for SQLite with every value the user typed as a bound parameter.
struct CompiledQuery {
    QString sql;
    QVariantList params;  // bound in order to the ?s of sql
};

// Parses a record source. Keywords and names without regard to case; only the
// catalog's table, columns and stored queries may be named. The error message says
// what was not understood, or which limit was passed, and where (1-based character
// position); it quotes the text shortened and with control characters made visible.
Result<RecordSource> parseRecordSource(const QString& text, const Catalog& catalog);

// "SELECT <key> FROM <table> [WHERE ...] ORDER BY <terms>, <key>": the ordered keys of
// the rows of a table record source (not for stored queries). The key follows the
// direction of the last term. Reversed, the same keys come from the last to the first.
// With an index named, SQLite reads the rows along it ("INDEXED BY"); the order and the
// rows stay the same.
CompiledQuery compileKeysetQuery(const RecordSource& source, const Catalog& catalog,
                                 bool reversed = false, const QString& walkIndex = {});

// "SELECT COUNT(*) FROM <table> [WHERE ...]": how many rows the record source selects.
CompiledQuery compileCountQuery(const RecordSource& source, const Catalog& catalog);

// "SELECT <columns> FROM <table> [WHERE ...] ORDER BY <terms>, <key>": the catalog's columns
// of the same rows in the same order, for reading a whole view in one pass.
CompiledQuery compileRowsQuery(const RecordSource& source, const Catalog& catalog);

// The SQL text of a condition; its values are appended to params. "and" and "or"
// chains become one level of SQL each, however the tree nests them. Works without
// recursion, so a tree of any depth compiles; a tree within the limits above also runs.
QString compileCondition(const Expr& condition, const Catalog& catalog, QVariantList& params);

}  // namespace vt::db
