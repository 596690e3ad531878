#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "data/BottleFields.h"
#include "db/Catalog.h"
#include "db/Error.h"

namespace vt::db {
class Database;
}

// The cellar's drinking history: one row for every time bottles left the cellar, with the
// day, how many, why, and a copy of the wine as it was then, so that a row still reads
// after its bottle's record is deleted. It is a table of its own beside `cabernet`, which
// it never changes; any SQLite tool reads it.
namespace vt::data {

inline const QString kHistoryTable = QStringLiteral("consumed");

// Why bottles left the cellar. The keyword is what the table stores and the command line
// takes; the caption is what windows and reports show.
enum class TakeOutReason { Drunk, Gift, Sold, Broken, Other };

std::span<const TakeOutReason> takeOutReasons();
QString reasonKeyword(TakeOutReason reason);  // "drunk", "gift", "sold", "broken", "other"
QString reasonCaption(TakeOutReason reason);  // "Drunk", "Given away", "Sold", ...
// The reason of a keyword or a caption, without regard to case.
std::optional<TakeOutReason> reasonFromText(QStringView text);

// One column of the history, declared as a bottle's fields are.
struct HistoryField {
    QLatin1StringView column;
    QLatin1StringView caption;  // as a window's column heading reads
    FieldKind kind;
};

// Every column, in the table's order; the first is the row's own key.
std::span<const HistoryField> historyFieldTable();
QStringList historyColumnNames();

// One row of the history.
struct HistoryEntry {
    qint64 id = 0;                   // the row's own key; 0 before it is stored
    std::optional<qint64> bottleId;  // the bottle's key; nothing when it matched none
    QDate date;
    int bottles = 1;
    TakeOutReason reason = TakeOutReason::Drunk;
    QString occasion;
    QString note;
    std::optional<int> rating;  // 1 to 100
    // The wine as it was, in the cellar's stored texts.
    QString type, winery, vintage, appellation, bin;
    QString cost, value;
    // What identifies a row that came in from a file, so that the same file read twice adds
    // nothing; empty for the rows the program wrote itself.
    QString importKey;
};

// "1994 Beaulieu Vineyard Cabernet Sauvignon": the vintage, the winery and the type, as
// far as the row has them.
QString wineDescription(const HistoryEntry& entry);

// Creates the table when the cellar lacks it, inside the caller's transaction when there is
// one. A table of that name that is not the history is left as it is.
db::Status addHistoryTable(db::Database& db);
// The same for the cellar at `path` as it opens: a file that can only be read is left as it
// is, and a failure (the file locked by another program) leaves it without the table, which
// the first take-out then adds.
db::Status addHistoryTable(const QString& path);
// The history's table as the engine's care sees it (its key and the other columns), so that
// a repair rescues its rows as it rescues the bottles.
const db::Catalog& historyCatalog();

// Whether the cellar holds the table, and what is wrong with a table of that name that is
// not the history: a column missing, or the key not its own. Empty when sound or absent.
bool hasHistoryTable(const db::Database& db);
QStringList historyTableProblems(const db::Database& db);
// Refuses, with a message saying why and what to do, when the cellar's table of that name
// is not the history.
db::Status requireHistoryTable(const db::Database& db);

// Writes one row and gives its key. The caller holds the transaction.
db::Result<qint64> insertHistoryEntry(db::Database& db, const HistoryEntry& entry);

// Which rows to read. Nothing set reads every row.
struct HistoryFilter {
    std::optional<int> year;
    std::optional<TakeOutReason> reason;
    std::optional<qint64> bottleId;
    // Found in the occasion, the note or the wine's texts, without regard to case; typed
    // characters are taken literally, a quote or a wildcard included.
    QString search;
};

// The rows that pass the filter, newest first (by date, then by the order they were
// written). A cellar without the table has no history.
db::Result<std::vector<HistoryEntry>> readHistory(const db::Database& db,
                                                  const HistoryFilter& filter = {});
db::Result<std::optional<HistoryEntry>> readHistoryEntry(const db::Database& db, qint64 id);
// The years that hold rows, latest first.
db::Result<std::vector<int>> historyYears(const db::Database& db);

// Whether a row with this import key is already there.
db::Result<bool> hasImportKey(const db::Database& db, const QString& key);

}  // namespace vt::data
