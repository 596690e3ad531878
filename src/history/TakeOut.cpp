/*
 * Carries out take-outs and later changes to the drinking history against an open cellar database.
 * A take-out checks the request, opens a transaction, reads the bottle from the cabernet table and
 * its whole bottles on hand, makes sure the history table is there, writes the lowered stock with
 * its totals worked out again, and inserts the consumed row with a copy of the wine's columns.
 * Edits and removals each run in a transaction of their own and first confirm that the history row
 * still exists; a removal can give bottles back through the same stock write. Totals over rows are
 * summed in cents, each row's price times its bottles, and can be grouped by year, latest first.
 */
#include "history/TakeOut.h"

#include <cmath>

#include "data/BottleValue.h"
#include "db/Sqlite.h"

namespace vt::history {
namespace {

using data::HistoryEntry;

// The bottle as the take-out needs it: its stock and what the history copies.
struct BottleNow {
    // Kept as the stored text; wholeBottles decides whether it is a count at all.
    QString stock;
    HistoryEntry wine;  // the copied columns only
};

// Refusals carry kRefused, so a caller can tell a user mistake from a failed read or write.
db::Error refused(const QString& message) {
    return db::Error{kRefused, message};
}

// An unknown key gives an empty optional, not an error; the SELECT's column order fixes the
// indexes 0 to 7 read below.
db::Result<std::optional<BottleNow>> readBottle(const db::Database& db, qint64 bottleId) {
    db::Result<db::Statement> select = db.prepare(QStringLiteral(
        "SELECT Stock, Type, Winery, Year, Appelation, Cellar, Cost, value FROM cabernet "
        "WHERE ID = ?"));
    if (!select) return select.error();
    select.value().bindKey(1, bottleId);
    const db::Result<bool> row = select.value().step();
    if (!row) return row.error();
    if (!*row) return std::optional<BottleNow>{};
    const db::Statement& s = select.value();
    BottleNow bottle;
    bottle.stock = s.text(0);
    bottle.wine.type = s.text(1);
    bottle.wine.winery = s.text(2);
    bottle.wine.vintage = s.text(3);
    bottle.wine.appellation = s.text(4);
    bottle.wine.bin = s.text(5);
    bottle.wine.cost = s.text(6);
    bottle.wine.value = s.text(7);
    return std::optional<BottleNow>{bottle};
}

// Writes the bottle's new Bottles On Hand and the totals worked out from it, by the rule
// every other write of a bottle follows.
db::Status writeStock(db::Database& db, qint64 bottleId, qint64 stock, const BottleNow& bottle) {
    // The totals come from the stored cost and value texts and the new stock; when bottleTotals
    // gives nothing, both totals columns become NULL.
    const QString stockText = QString::number(stock);
    const std::optional<data::BottleTotals> totals =
        data::bottleTotals(bottle.wine.cost, stockText, bottle.wine.value);
    db::Result<db::Statement> update = db.prepare(QStringLiteral(
        "UPDATE cabernet SET Stock = ?, TotalCost = ?, TotalValue = ? WHERE ID = ?"));
    if (!update) return update.error();
    // Totals are bound as numbers rather than text, and a total that is missing is bound as NULL.
    const auto numberOrNull = [](const std::optional<QString>& text) {
        return text ? QVariant(text->toDouble()) : QVariant();
    };
    // The order must match the four placeholders: Stock, TotalCost, TotalValue, then the key.
    QVariantList values = {stock, totals ? numberOrNull(totals->cost) : QVariant(),
                           totals ? numberOrNull(totals->value) : QVariant(), bottleId};
    if (db::Status status = update.value().bindAll(values); status.failed()) return status;
    return update.value().run();
}

db::Status checkRating(const std::optional<int>& rating) {
    // Having no rating is accepted; otherwise 1 and 100 pass, while 0 or 101 are refused.
    if (!rating || (*rating >= kLowestRating && *rating <= kHighestRating)) return {};
    return refused(ratingRangeMessage());
}

db::Status checkRequest(const TakeOutRequest& request) {
    if (!request.date.isValid()) return refused(QStringLiteral("The date is not a valid date."));
    if (request.bottles < 1) {
        return refused(QStringLiteral("At least one bottle must be taken out."));
    }
    return checkRating(request.rating);
}

db::Result<qint64> takeOutInTransaction(db::Database& db, qint64 bottleId,
                                        const TakeOutRequest& request) {
    db::Result<std::optional<BottleNow>> bottle = readBottle(db, bottleId);
    if (!bottle) return bottle.error();
    if (!bottle.value()) return refused(noSuchBottleMessage(bottleId));
    // A Stock of "3" gives 3; "2.5" or an empty Stock gives nothing and is refused the same way as
    // zero bottles.
    const std::optional<qint64> onHand = wholeBottles(bottle.value()->stock);
    if (!onHand || *onHand < 1) return refused(QString(kNoBottlesOnHand));
    // For example, asking for 4 bottles with 3 on hand is refused here, before anything is
    // written.
    if (request.bottles > *onHand) return refused(tooManyBottlesMessage(*onHand));

    // Both run inside the caller's transaction, before any stock is written.
    if (db::Status status = data::addHistoryTable(db); status.failed()) return status.error();
    if (db::Status status = data::requireHistoryTable(db); status.failed()) return status.error();
    // The stock write comes before the history insert; a failure in either returns before takeOut
    // commits.
    if (db::Status status = writeStock(db, bottleId, *onHand - request.bottles, **bottle);
        status.failed()) {
        return status.error();
    }
    // The row starts from the copied wine columns; the take-out's own fields are set over them,
    // with occasion and note trimmed.
    HistoryEntry entry = bottle.value()->wine;
    entry.bottleId = bottleId;
    entry.date = request.date;
    entry.bottles = request.bottles;
    entry.reason = request.reason;
    entry.occasion = request.occasion.trimmed();
    entry.note = request.note.trimmed();
    entry.rating = request.rating;
    return data::insertHistoryEntry(db, entry);
}

// A missing row becomes a refusal, not an empty result, because neither an edit nor a removal can
// go on without it.
db::Result<HistoryEntry> existingEntry(const db::Database& db, qint64 entryId) {
    db::Result<std::optional<HistoryEntry>> entry = data::readHistoryEntry(db, entryId);
    if (!entry) return entry.error();
    if (!entry.value()) {
        return refused(
            QStringLiteral("That row of the drinking history is no longer there: "
                           "another program may have removed it."));
    }
    return **entry;
}

db::Status putBottlesBack(db::Database& db, const HistoryEntry& entry) {
    if (!entry.bottleId) return {};
    db::Result<std::optional<BottleNow>> bottle = readBottle(db, *entry.bottleId);
    if (!bottle) return bottle.error();
    if (!bottle.value()) return {};
    // A Stock that is not a whole number counts as 0, so an empty Stock plus 2 returned bottles
    // writes 2.
    const qint64 onHand = wholeBottles(bottle.value()->stock).value_or(0);
    return writeStock(db, *entry.bottleId, onHand + entry.bottles, **bottle);
}

}  // namespace

QString ratingRangeMessage() {
    return QStringLiteral("The rating must be a whole number from %1 to %2.")
        .arg(kLowestRating)
        .arg(kHighestRating);
}

QString tooManyBottlesMessage(qint64 onHand) {
    if (onHand == 1) return QStringLiteral("There is only 1 bottle of this wine on hand.");
    return QStringLiteral("There are only %1 bottles of this wine on hand.").arg(onHand);
}

QString noSuchBottleMessage(qint64 bottleId) {
    return QStringLiteral(
               "The cellar has no bottle with the ID %1. 'vintrove-cli find FOLDER "
               "--winery TEXT --show-key' lists a winery's bottles with their IDs.")
        .arg(bottleId);
}

std::optional<qint64> wholeBottles(const QString& stock) {
    bool ok = false;
    const double number = stock.trimmed().toDouble(&ok);
    // This rejects text that is not a number, infinities, NaN and fractions; " 12 " gives 12, and
    // "12.0" also gives 12.
    if (!ok || !std::isfinite(number) || number != std::floor(number)) return std::nullopt;
    // Values above 1e15 are rejected so that the cast to qint64 stays in range and the double is
    // still exact.
    if (std::fabs(number) > 1e15) return std::nullopt;
    return static_cast<qint64>(number);
}

db::Result<std::optional<BottleOnHand>> readBottleOnHand(const db::Database& db, qint64 bottleId) {
    db::Result<std::optional<BottleNow>> bottle = readBottle(db, bottleId);
    if (!bottle) return bottle.error();
    // A bottle whose Stock is not whole still comes back with its wine; only its bottle count is
    // empty.
    if (!bottle.value()) return std::optional<BottleOnHand>{};
    return std::optional<BottleOnHand>{
        BottleOnHand{bottle.value()->wine, wholeBottles(bottle.value()->stock)}};
}

db::Result<qint64> takeOut(db::Database& db, qint64 bottleId, const TakeOutRequest& request) {
    // The request is checked before any transaction is begun, so input that is not valid touches
    // nothing.
    if (db::Status status = checkRequest(request); status.failed()) return status.error();
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    db::Result<qint64> entryId = takeOutInTransaction(db, bottleId, request);
    // Returning here leaves the transaction uncommitted, so the stock write and the history insert
    // are not kept.
    if (!entryId) return entryId;
    if (db::Status status = transaction.commit(); status.failed()) return status.error();
    return entryId;
}

db::Result<qint64> takeOut(const QString& cellarPath, qint64 bottleId,
                           const TakeOutRequest& request) {
    db::Database db;
    if (db::Status status = db.open(cellarPath); status.failed()) return status.error();
    // A read-only cellar is refused before any row is read.
    if (db.isReadOnly()) return db::readOnlyCellarError();
    return takeOut(db, bottleId, request);
}

db::Status changeEntry(db::Database& db, qint64 entryId, const EntryChange& change) {
    if (!change.date.isValid()) return refused(QStringLiteral("The date is not a valid date."));
    if (db::Status status = checkRating(change.rating); status.failed()) return status;
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    // The row's existence is checked inside the transaction, so the update that follows acts on a
    // row that is known to be there.
    if (db::Result<HistoryEntry> entry = existingEntry(db, entryId); !entry) return entry.error();
    db::Result<db::Statement> update = db.prepare(QStringLiteral(
        "UPDATE consumed SET Date = ?, Occasion = ?, Note = ?, Rating = ? WHERE ID = ?"));
    if (!update) return update.error();
    const auto textOrNull = [](const QString& text) {
        // An occasion or note that is blank after trimming is stored as NULL; otherwise the
        // trimmed text is stored. The date is stored in ISO yyyy-MM-dd form.
        return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
    };
    const QVariantList values = {change.date.toString(Qt::ISODate), textOrNull(change.occasion),
                                 textOrNull(change.note),
                                 change.rating ? QVariant(*change.rating) : QVariant(), entryId};
    if (db::Status status = update.value().bindAll(values); status.failed()) return status;
    if (db::Status status = update.value().run(); status.failed()) return status;
    return transaction.commit();
}

db::Status removeEntry(db::Database& db, qint64 entryId, PutBack putBack) {
    db::Transaction transaction(db);
    if (transaction.beginStatus().failed()) return transaction.beginStatus();
    db::Result<HistoryEntry> entry = existingEntry(db, entryId);
    if (!entry) return entry.error();
    // The bottles go back before the row is deleted, and both steps are in one transaction, so a
    // failed delete also undoes the return.
    if (putBack == PutBack::Yes) {
        if (db::Status status = putBottlesBack(db, *entry); status.failed()) return status;
    }
    db::Result<db::Statement> remove =
        db.prepare(QStringLiteral("DELETE FROM consumed WHERE ID = ?"));
    if (!remove) return remove.error();
    remove.value().bindKey(1, entryId);
    if (db::Status status = remove.value().run(); status.failed()) return status;
    return transaction.commit();
}

db::Result<bool> bottleExists(const db::Database& db, qint64 bottleId) {
    db::Result<db::Statement> select =
        db.prepare(QStringLiteral("SELECT 1 FROM cabernet WHERE ID = ?"));
    if (!select) return select.error();
    select.value().bindKey(1, bottleId);
    // step gives true exactly when a row with that key exists.
    return select.value().step();
}

HistoryTotals totalsOf(const std::vector<HistoryEntry>& entries) {
    HistoryTotals totals;
    for (const HistoryEntry& entry : entries) {
        totals.bottles += entry.bottles;
        // The value falls back to the cost through bottleValue. A row whose cost or value cannot
        // be read still adds its bottles, but no money; for example, a cost of 12.50 on 3 bottles
        // adds 1250 × 3 = 3750 cents.
        const std::optional<data::Money> cost = data::Money::fromStored(entry.cost);
        const std::optional<data::Money> value =
            data::Money::fromStored(data::bottleValue(entry.value, entry.cost));
        if (cost) totals.cost += data::Money::fromCents(cost->cents() * entry.bottles);
        if (value) totals.value += data::Money::fromCents(value->cents() * entry.bottles);
    }
    return totals;
}

std::vector<std::pair<int, HistoryTotals>> totalsByYear(const std::vector<HistoryEntry>& entries) {
    // std::greater sorts the years latest first, and within a year the rows keep their input
    // order.
    std::map<int, std::vector<HistoryEntry>, std::greater<int>> byYear;
    for (const HistoryEntry& entry : entries) byYear[entry.date.year()].push_back(entry);
    std::vector<std::pair<int, HistoryTotals>> totals;
    for (const auto& [year, rows] : byYear) totals.emplace_back(year, totalsOf(rows));
    return totals;
}

}  // namespace vt::history
