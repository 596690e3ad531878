#pragma once

#include <QString>

#include "data/Cellar.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Expr.h"

namespace vt::reportengine {

// A report selection formula read into the query language's expression tree:
//   {cabernet.Winery} like "Ch*" Or {cabernet.Rating} >= 90
// Field references in braces, table and field without regard to case; string constants
// in double quotes with a quote inside written twice; bare numbers with an optional sign
// and one decimal point or comma (as a number box takes them: "+9", "9.", " 9", "9,5");
// = < > <> <= >= and like (with * for any run); And, Or and Not; parentheses; blanks
// optional. An empty formula selects every bottle and reads as a null tree. A text that
// is none of this is an error naming the position (1-based) and what was expected. The
// fields are those of the catalog's table: the bottles', unless a report reads another.
db::Result<db::ExprPtr> parseSelectionFormula(const QString& text,
                                              const db::Catalog& catalog = data::cellarCatalog());

// One sort field: "+{cabernet.Year}" ascending, "-{cabernet.Year}" descending.
struct SortField {
    QString column;  // the cellar's spelling
    bool descending = false;
};
db::Result<SortField> parseSortField(const QString& text,
                                     const db::Catalog& catalog = data::cellarCatalog());

}  // namespace vt::reportengine
