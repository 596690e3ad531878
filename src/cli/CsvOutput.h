#pragma once

#include "db/Error.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::cli {

// Whether a view of the bottles prints each bottle's key (its ID) as its first column: the
// key names a bottle to the commands that change one.
enum class KeyColumn { Hidden, Shown };

// Prints the rows of a record source on the open cellar to standard output as CSV: a line
// of column names, then one line a row, fields holding a comma, a quote or a line break
// quoted with their quotes doubled. A view of the table prints the sixteen columns in the
// order the main window shows the rows, read with one statement, after the key when it is
// shown; a stored query prints its own columns, and has no key to show.
db::Status printRecordSourceAsCsv(db::Database& db, const db::RecordSource& source,
                                  KeyColumn key = KeyColumn::Hidden);

}  // namespace vt::cli
