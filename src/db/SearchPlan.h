#pragma once

#include <QString>
#include <optional>

#include "db/Catalog.h"
#include "db/KeyStream.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::db {

// How the keyset statements of a search in an ordered view find their rows. SQLite on its
// own takes the condition's index and sorts every row it finds before it gives the first,
// which on a large cellar and a search that keeps many rows is a long wait. Walking the
// index of the order's first column instead gives the rows in their order at once, reading
// no row and sorting nothing, as long as that index holds every column the condition names
// and the condition keeps enough of the rows it passes.
//
// The index to walk (its name in the file), or an empty string when SQLite's own choice
// serves the view better. A failure to look only leaves SQLite's choice.
QString indexToWalk(const Database& db, const RecordSource& source, const Catalog& catalog);

// The statements that read a view of two levels group by group (see GroupedOrder), in the
// view's order and in its reverse; none when SQLite's own plan serves: a search, a small
// table, an index of the first column that holds the second, or no index that gives the
// second column's order.
struct GroupedPlan {
    GroupedOrder forward;
    GroupedOrder backward;
};
std::optional<GroupedPlan> groupedPlan(const Database& db, const RecordSource& source,
                                       const Catalog& catalog);

}  // namespace vt::db
