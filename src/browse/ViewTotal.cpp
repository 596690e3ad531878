/*
 * Sums the stored totals of the bottles a view selects, spread over timer ticks. start resets the
 * state and parses the record source, opening the cellar read-only only when the path changed or
 * the file is closed. It then compiles the view's condition, reads the lowest and highest key, and
 * prepares one statement per key range. Each tick runs step over the next kKeysPerStep keys and
 * adds that range's total. stop ends the run with a value or with none, and emits finished.
 */
#include "browse/ViewTotal.h"

#include "data/BottleValue.h"
#include "db/Query.h"

namespace vt::browse {

ViewTotal::ViewTotal(QObject* parent) : QObject(parent) {
    // With a zero interval, each step runs once pending events are handled, so the window stays
    // responsive between ranges.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ViewTotal::step);
}

void ViewTotal::start(const QString& databasePath, const QString& recordSource,
                      const db::Catalog& catalog) {
    timer_.stop();
    done_ = false;
    value_.reset();
    sum_ = 0;
    chunk_ = db::Statement();
    const db::Result<db::RecordSource> source = db::parseRecordSource(recordSource, catalog);
    if (!source || !source->storedQuery.isEmpty()) return stop(std::nullopt);
    if (reader_.path() != databasePath || !reader_.isOpen()) {
        if (reader_.open(databasePath, db::Database::OpenMode::ExistingReadOnly).failed()) {
            return stop(std::nullopt);
        }
    }
    conditionParams_.clear();
    const QString condition = source->where
                                  ? db::compileCondition(*source->where, catalog, conditionParams_)
                                  : QStringLiteral("1");
    const QString key = catalog.keyColumn;
    db::Result<db::Statement> range =
        reader_.prepare(QStringLiteral("SELECT min(%1), max(%1) FROM %2").arg(key, catalog.table));
    // The stored totals, as the summary adds them up for the whole cellar.
    db::Result<db::Statement> chunk =
        reader_.prepare(QStringLiteral("SELECT total(%4) FROM %1 WHERE %2 >= ? AND %2 < ? AND (%3)")
                            .arg(catalog.table, key, condition, data::kTotalValueColumn));
    if (!range || !chunk) return stop(std::nullopt);
    const db::Result<bool> row = range.value().step();
    if (!row) return stop(std::nullopt);
    // A table with no rows, where min() is null, totals zero rather than none.
    if (!*row || range.value().isNull(0)) return stop(0.0);
    nextKey_ = range.value().int64(0);
    lastKey_ = range.value().int64(1);
    chunk_ = std::move(chunk).value();
    timer_.start();
}

// One range of keys: its rows are read and the file is let go before the next event.
void ViewTotal::step() {
    // Example: nextKey_ 1 and lastKey_ 120000 give the ranges [1,50001), [50001,100001) and
    // [100001,120001); the cap at lastKey_+1 keeps the last key in.
    const qint64 end = std::min(nextKey_ + kKeysPerStep, lastKey_ + 1);
    QVariantList params{nextKey_, end};
    // The two key bounds come first because the range placeholders precede the condition's in the
    // statement.
    params.append(conditionParams_);
    if (chunk_.bindAll(params).failed()) return stop(std::nullopt);
    const db::Result<bool> row = chunk_.step();
    if (!row || !*row) {
        chunk_.reset();
        return stop(std::nullopt);
    }
    sum_ += chunk_.value(0).toDouble();
    // Resetting lets the same statement be bound again for the next range.
    chunk_.reset();
    nextKey_ = end;
    if (nextKey_ > lastKey_) stop(sum_);
}

void ViewTotal::stop(std::optional<double> value) {
    timer_.stop();
    chunk_ = db::Statement();
    value_ = value;
    done_ = true;
    emit finished();
}

}  // namespace vt::browse
