#pragma once

#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "data/HistoryTable.h"
#include "data/Money.h"
#include "db/Error.h"

namespace vt::db {
class Database;
}

// Bottles leaving the cellar: the take-out that lowers a bottle's Bottles On Hand and writes
// its history row in one transaction, and the changes made to the history afterwards.
namespace vt::history {

// What the person taking bottles out says about it.
struct TakeOutRequest {
    QDate date = QDate::currentDate();
    int bottles = 1;
    data::TakeOutReason reason = data::TakeOutReason::Drunk;
    QString occasion;
    QString note;
    std::optional<int> rating;  // 1 to 100
};

inline constexpr int kLowestRating = 1;
inline constexpr int kHighestRating = 100;
// What a rating outside kLowestRating..kHighestRating, or not a whole number, is told.
QString ratingRangeMessage();

// Why a take-out was refused before anything was written; the message says it to the user.
inline constexpr QLatin1StringView kNoBottlesOnHand{
    "There are no bottles of this wine on hand to take out."};
QString tooManyBottlesMessage(qint64 onHand);
QString noSuchBottleMessage(qint64 bottleId);

// The refusals above carry this code, so that a caller tells them from a failed write.
inline constexpr int kRefused = 100;

// The whole number of bottles on hand of a stored Stock; nothing when it is empty or not a
// whole number.
std::optional<qint64> wholeBottles(const QString& stock);

// A bottle as a take-out would find it: the wine its history row would copy, and its whole
// bottles on hand (nothing when its Stock is not a whole number).
struct BottleOnHand {
    data::HistoryEntry wine;
    std::optional<qint64> bottles;
};
// Nothing when the cellar has no bottle with that key.
db::Result<std::optional<BottleOnHand>> readBottleOnHand(const db::Database& db, qint64 bottleId);

// Takes the bottles out of the bottle `bottleId`: lowers its Bottles On Hand, works its
// stored totals out again by the program's one rule, and writes the history row with a copy
// of the wine, all in one transaction: on any failure neither the stock nor the history has
// changed. Adds the history table first when the cellar lacks it. Gives the new row's key.
db::Result<qint64> takeOut(db::Database& db, qint64 bottleId, const TakeOutRequest& request);
db::Result<qint64> takeOut(const QString& cellarPath, qint64 bottleId,
                           const TakeOutRequest& request);

// What may be changed in a row afterwards.
struct EntryChange {
    QDate date;
    QString occasion;
    QString note;
    std::optional<int> rating;
};
db::Status changeEntry(db::Database& db, qint64 entryId, const EntryChange& change);

// Whether a removed row's bottles go back on hand.
enum class PutBack { No, Yes };
// Removes a row; with PutBack::Yes its bottles go back on the bottle's Bottles On Hand, its
// totals worked out again, in the same transaction. A bottle no longer in the cellar gets
// nothing back.
db::Status removeEntry(db::Database& db, qint64 entryId, PutBack putBack);
// Whether the row's bottle is still in the cellar, so that its bottles can go back.
db::Result<bool> bottleExists(const db::Database& db, qint64 bottleId);

// The bottles of some rows and what they were worth, at cost and at bottle value (the
// cost where the row has no value), by the rule of the main window.
struct HistoryTotals {
    qint64 bottles = 0;
    data::Money cost;
    data::Money value;
    bool operator==(const HistoryTotals&) const = default;
};
HistoryTotals totalsOf(const std::vector<data::HistoryEntry>& entries);
// The same, for each year, latest first.
std::vector<std::pair<int, HistoryTotals>> totalsByYear(
    const std::vector<data::HistoryEntry>& entries);

}  // namespace vt::history
