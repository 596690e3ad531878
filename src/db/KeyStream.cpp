#include "db/KeyStream.h"

namespace vt::db {

Result<KeyStream> KeyStream::start(const Database& db, const CompiledQuery& query) {
    KeyStream stream;
    stream.db_ = &db;
    if (Status status = stream.openStatement(query, std::nullopt)) return *status;
    return stream;
}

KeyStream KeyStream::startGrouped(const Database& db, GroupedOrder order) {
    KeyStream stream;
    stream.db_ = &db;
    stream.stage_ = order.nullsFirst ? Stage::NullsBefore : Stage::Values;
    stream.grouped_ = std::move(order);
    return stream;
}

Result<std::optional<qint64>> KeyStream::next() {
    for (;;) {
        if (statement_.isValid()) {
            const Result<bool> row = statement_.step();
            if (!row) return row.error();
            if (*row) return std::optional<qint64>(statement_.int64(0));
            statement_ = Statement();
        }
        if (!grouped_ || stage_ == Stage::Done) return std::optional<qint64>();
        if (Status status = openNextGroup()) return *status;
    }
}

Status KeyStream::openNextGroup() {
    switch (stage_) {
        case Stage::NullsBefore:
            stage_ = Stage::Values;
            return openStatement(grouped_->nullGroup, std::nullopt);
        case Stage::Values: {
            const Result<std::optional<QVariant>> value = nextValue();
            if (!value) return value.error();
            if (!*value) {
                stage_ = grouped_->nullsFirst ? Stage::Done : Stage::NullsAfter;
                return {};
            }
            value_ = **value;
            return openGroup(*value_);
        }
        case Stage::NullsAfter:
            stage_ = Stage::Done;
            return openStatement(grouped_->nullGroup, std::nullopt);
        case Stage::Done:
            return {};
    }
    return {};
}

// The first value of A, or the one after the group just read; none after the last.
Result<std::optional<QVariant>> KeyStream::nextValue() {
    if (Status status =
            openStatement(value_ ? grouped_->nextValue : grouped_->firstValue, value_)) {
        return *status;
    }
    const Result<bool> row = statement_.step();
    if (!row) return row.error();
    const QVariant value = *row ? statement_.value(0) : QVariant();
    statement_ = Statement();
    if (value.isNull()) return std::optional<QVariant>();
    return std::optional<QVariant>(value);
}

Status KeyStream::openGroup(const QVariant& value) {
    if (Status status = openStatement(grouped_->groupSize, value)) return status;
    const Result<bool> row = statement_.step();
    if (!row) return row.error();
    const qint64 size = *row ? statement_.int64(0) : 0;
    return openStatement(
        size >= grouped_->smallestWalkedGroup ? grouped_->walkGroup : grouped_->sortGroup, value);
}

Status KeyStream::openStatement(const CompiledQuery& query, const std::optional<QVariant>& value) {
    statement_ = Statement();
    Result<Statement> statement = db_->prepare(query.sql);
    if (!statement) return statement.error();
    QVariantList params = query.params;
    if (value) params.prepend(*value);
    if (Status status = statement.value().bindAll(params)) return status;
    statement_ = std::move(statement).value();
    return {};
}

}  // namespace vt::db
