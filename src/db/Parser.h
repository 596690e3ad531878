#pragma once

#include <QString>

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Expr.h"

namespace vt::db {

// Record sources themselves are parsed by parseRecordSource (db/Query.h).

// Parses a condition on its own, written as the where clause of a record source would
// be, for instance `winery like "Beau*" and rating >= 90`. Columns are resolved in the
// catalog; errors name what was not understood and where (1-based position).
Result<ExprPtr> parseCondition(const QString& text, const Catalog& catalog);

}  // namespace vt::db
