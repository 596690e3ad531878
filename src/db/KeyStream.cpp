#include "db/KeyStream.h"

namespace vt::db {

Result<KeyStream> KeyStream::start(const Database& db, const CompiledQuery& query) {
    KeyStream stream;
    stream.db_ = &db;
    if (Status status = stream.openStatement(query)) return *status;
    return stream;
}

Result<KeyStream> KeyStream::startGrouped(const Database& db, GroupedOrder order) {
    KeyStream stream;
    stream.db_ = &db;
    if (Status status = stream.openStatement(order.firstValue)) return *status;
    const Result<bool> row = stream.statement_.step();
    if (!row) return row.error();
    stream.hold_ = std::move(stream.statement_);
    stream.stage_ = order.nullsFirst ? Stage::NullsBefore : Stage::Values;
    stream.grouped_ = std::move(order);
    return stream;
}

Result<std::optional<qint64>> KeyStream::next(bool farAhead) {
    if (farAhead && walking_ && statement_.isValid()) {
        if (Status status = sortRestOfGroup()) return *status;
    }
    for (;;) {
        if (statement_.isValid()) {
            const Result<bool> row = statement_.step();
            if (!row) return row.error();
            if (*row) {
                ++readInGroup_;
                return std::optional<qint64>(statement_.int64(0));
            }
            statement_ = Statement();
        }
        if (!grouped_ || stage_ == Stage::Done) return std::optional<qint64>();
        if (Status status = openNextGroup(farAhead)) return *status;
    }
}

Status KeyStream::openNextGroup(bool farAhead) {
    walking_ = false;
    readInGroup_ = 0;
    switch (stage_) {
        case Stage::NullsBefore:
            stage_ = Stage::Values;
            return openStatement(grouped_->nullGroup);
        case Stage::Values: {
            const Result<std::optional<QVariant>> value = nextValue();
            if (!value) return value.error();
            if (!*value) {
                stage_ = grouped_->nullsFirst ? Stage::Done : Stage::NullsAfter;
                return {};
            }
            value_ = **value;
            return openGroup(*value_, farAhead);
        }
        case Stage::NullsAfter:
            stage_ = Stage::Done;
            return openStatement(grouped_->nullGroup);
        case Stage::Done:
            return {};
    }
    return {};
}

// The first value of A, or the one after the group just read; none after the last.
Result<std::optional<QVariant>> KeyStream::nextValue() {
    const Status opened = value_ ? openStatement(grouped_->nextValue, {*value_})
                                 : openStatement(grouped_->firstValue);
    if (opened) return *opened;
    const Result<bool> row = statement_.step();
    if (!row) return row.error();
    const QVariant value = *row ? statement_.value(0) : QVariant();
    statement_ = Statement();
    if (value.isNull()) return std::optional<QVariant>();
    return std::optional<QVariant>(value);
}

Status KeyStream::openGroup(const QVariant& value, bool farAhead) {
    if (!farAhead) {
        if (Status status = openStatement(grouped_->groupSize, {value})) return status;
        const Result<bool> row = statement_.step();
        if (!row) return row.error();
        walking_ = *row && statement_.int64(0) >= grouped_->smallestWalkedGroup;
    }
    if (walking_) return openStatement(grouped_->walkGroup, {value});
    return openStatement(grouped_->sortGroup, {value}, {qint64(0)});
}

// The rows of the group after those the walk gave, in the same order.
Status KeyStream::sortRestOfGroup() {
    walking_ = false;
    return openStatement(grouped_->sortGroup, {*value_}, {readInGroup_});
}

Status KeyStream::openStatement(const CompiledQuery& query, const QVariantList& leading,
                                const QVariantList& trailing) {
    statement_ = Statement();
    Result<Statement> statement = db_->prepare(query.sql);
    if (!statement) return statement.error();
    const QVariantList params = leading + query.params + trailing;
    if (Status status = statement.value().bindAll(params)) return status;
    statement_ = std::move(statement).value();
    return {};
}

}  // namespace vt::db
