#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "data/HistoryTable.h"
#include "db/Error.h"

class QIODevice;

namespace vt::db {
class Database;
}

// The drinking history written as a CSV file, by the rules of the bottles' export (RFC 4180,
// UTF-8, the formula guard, amounts with a point and two decimals): in Vintrove's columns,
// one a field of a history row, or in the columns of the cellar service's "Consumed"
// export, one row a bottle, which the service and the history import both read.
namespace vt::exchange {

enum class HistoryColumns { Vintrove, Service };

// The header of each column set, in the order written.
const QStringList& historyCsvColumns(HistoryColumns set);
// Which column set a header shows: the service's has a column Consumed, Vintrove's the
// columns Date and Bottles. Nothing for a file of bottles or anything else.
std::optional<HistoryColumns> historyColumnsOf(const QStringList& header);

// Writes the header and the rows that pass the filter, newest first. Gives the number of
// lines written below the header: the service's columns write a line for each bottle.
db::Result<qint64> exportHistory(const db::Database& cellar, const data::HistoryFilter& filter,
                                 HistoryColumns set, QIODevice& out);
// The same into the file at `path`, whole or not at all, as the bottles' export writes.
db::Result<qint64> exportHistoryToFile(const db::Database& cellar,
                                       const data::HistoryFilter& filter, HistoryColumns set,
                                       const QString& path);

}  // namespace vt::exchange
