/*
 * Gives the keys of a view one at a time, either from one resumable read or, for a grouped order,
 * group by group through a stage machine: the NULL group before or after the values, and between
 * them each value of A found by firstValue, then nextValue. next() steps the current rows and,
 * when a group runs out, records the place after it and opens the next group. Each group is walked
 * along B's index or sorted, chosen by a bounded count. place() joins the group's value with the
 * place inside the group, so a paused stream can resume.
 */
#include "db/KeyStream.h"

namespace vt::db {

KeyStream KeyStream::start(const Database& db, OrderedRead read) {
    KeyStream stream;
    stream.db_ = &db;
    stream.rows_ = ResumableRows(db, std::move(read));
    return stream;
}

KeyStream KeyStream::startGrouped(const Database& db, GroupedOrder order) {
    KeyStream stream;
    stream.db_ = &db;
    stream.stage_ = order.nullsFirst ? Stage::NullsBefore : Stage::Values;
    stream.grouped_ = std::move(order);
    return stream;
}

Result<std::optional<qint64>> KeyStream::next(bool farAhead) {
    // A reader wanting many keys switches a walked group to the sorted read, which starts after
    // the last key given.
    if (farAhead && walking_ && rows_.isValid()) sortRestOfGroup();
    for (;;) {
        if (rows_.isValid()) {
            const Result<bool> row = rows_.next();
            if (!row) return row.error();
            if (*row) {
                const Statement& statement = rows_.row();
                // The key is the last column, after the values of the order's terms.
                return std::optional<qint64>(statement.int64(statement.columnCount() - 1));
            }
            // One read ending ends the view; a group ending leaves a place holding only its value
            // of A, NULL for the NULL group.
            if (!grouped_) return std::optional<qint64>();
            // After every row of the group.
            groupsBefore_ = QVariantList{inNullGroup_ ? QVariant() : value_.value_or(QVariant())};
            rows_ = ResumableRows();
        }
        // The loop goes on to the next group after one that gave no rows, so empty groups are
        // passed over.
        if (!grouped_ || stage_ == Stage::Done) return std::optional<qint64>();
        if (Status status = openNextGroup(farAhead); status.failed()) return status.error();
    }
}

void KeyStream::pause() {
    if (rows_.isValid()) rows_.pause();
}

std::optional<QVariantList> KeyStream::place() const {
    if (!rows_.isValid()) return groupsBefore_;
    std::optional<QVariantList> within = rows_.place();
    // For one read the inner place is the whole place; in a group with no key given yet it is the
    // place after the previous group.
    if (!grouped_ || !within) return grouped_ ? groupsBefore_ : within;
    QVariantList place{inNullGroup_ ? QVariant() : value_.value_or(QVariant())};
    return place + *within;
}

Status KeyStream::openNextGroup(bool farAhead) {
    walking_ = false;
    inNullGroup_ = false;
    switch (stage_) {
        case Stage::NullsBefore:
            stage_ = Stage::Values;
            inNullGroup_ = true;
            readGroup(grouped_->nullGroup, {});
            return {};
        case Stage::Values: {
            const Result<std::optional<QVariant>> value = nextValue();
            if (!value) return value.error();
            if (!*value) {
                // With NULLs first their group was read already, so the last value ends the view;
                // otherwise the NULL group follows.
                stage_ = grouped_->nullsFirst ? Stage::Done : Stage::NullsAfter;
                return {};
            }
            value_ = **value;
            return openGroup(*value_, farAhead);
        }
        case Stage::NullsAfter:
            stage_ = Stage::Done;
            inNullGroup_ = true;
            readGroup(grouped_->nullGroup, {});
            return {};
        case Stage::Done:
            return {};
    }
    return {};
}

Result<Statement> KeyStream::run(const CompiledQuery& query, const QVariantList& leading) const {
    Result<Statement> statement = db_->prepare(query.sql);
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(leading + query.params); status.failed())
        return status.error();
    const Result<bool> row = statement.value().step();
    if (!row) return row.error();
    // An invalid Statement stands for no row; a valid one has already been stepped onto its first
    // row.
    if (!*row) return Statement();
    return statement;
}

// The first value of A, or the one after the group just read; none after the last.
Result<std::optional<QVariant>> KeyStream::nextValue() {
    const Result<Statement> found =
        value_ ? run(grouped_->nextValue, {*value_}) : run(grouped_->firstValue, {});
    if (!found) return found.error();
    const QVariant value = found->isValid() ? found->value(0) : QVariant();
    // No row, or a NULL value, means no further value: NULLs form a group of their own.
    if (value.isNull()) return std::optional<QVariant>();
    return std::optional<QVariant>(value);
}

Status KeyStream::openGroup(const QVariant& value, bool farAhead) {
    // Far ahead, the count is skipped and walking_ stays false, so the group is sorted.
    if (!farAhead) {
        const Result<Statement> size = run(grouped_->groupSize, {value});
        if (!size) return size.error();
        // Example: with smallestWalkedGroup 5000, a count of 5000 walks the group, one of 4999
        // sorts it.
        walking_ = size->isValid() && size->int64(0) >= grouped_->smallestWalkedGroup;
    }
    readGroup(walking_ ? grouped_->walkGroup : grouped_->sortGroup, {value});
    return {};
}

// The rows of the group after those the walk gave, in the same order.
void KeyStream::sortRestOfGroup() {
    walking_ = false;
    rows_.pause();
    readGroup(grouped_->sortGroup, {*value_}, rows_.place());
}

void KeyStream::readGroup(const OrderedRead& form, const QVariantList& params,
                          std::optional<QVariantList> after) {
    OrderedRead read = form;
    // The group's value binds first, ahead of the form's own parameters.
    read.params = params + read.params;
    rows_ = ResumableRows(*db_, std::move(read), std::move(after));
}

}  // namespace vt::db
