#pragma once

#include <QString>
#include <vector>

#include "db/Error.h"
#include "exchange/BottleImport.h"
#include "exchange/Csv.h"

namespace vt::db {
class Database;
}

// A drinking history read from a CSV file into the cellar's history: the cellar service's
// "Consumed" export (a row a bottle) or Vintrove's own history export. The rows are checked
// one by one, then added in one transaction; bottles on hand never change, since the
// service's list of bottles already holds what is left. Each row keeps the wine it names,
// and is tied to a bottle of the cellar of that winery, type and vintage where there is
// one. A row remembers what it came from, so that the same file read twice adds nothing.
namespace vt::exchange {

struct HistoryImportOutcome {
    qint64 rowsWithProblems = 0;
    // History rows added (or, for a check, that would be): the file's rows alike in every
    // field make one, their bottles together.
    qint64 added = 0;
    qint64 bottles = 0;                // the bottles of the rows added
    qint64 matched = 0;                // rows added that were tied to a bottle of the cellar
    qint64 alreadyThere = 0;           // rows an earlier import of the file added, left out
    std::vector<RowProblem> problems;  // the first kMostProblemsKept of them
};

// Checks every row of the file and counts what would be added; writes nothing. Refuses a
// file whose header is no history's.
db::Result<HistoryImportOutcome> checkHistory(const db::Database& cellar, const CsvFile& file);

// Adds the rows in one transaction, adding the history table first where the cellar has
// none. With AddNothing a single row with a problem adds nothing; with SkipThem the good
// rows go in. A failed write adds nothing.
db::Result<HistoryImportOutcome> addHistory(db::Database& cellar, const CsvFile& file,
                                            BadRows badRows);

// "This file holds a drinking history: 3 rows will be added to the history; bottles on
// hand do not change.", and what else the check found.
QString historyPreviewText(const HistoryImportOutcome& outcome);
// "3 rows (5 bottles) were added to the history.", and the rows left out.
QString historyAddedText(const HistoryImportOutcome& outcome);

}  // namespace vt::exchange
