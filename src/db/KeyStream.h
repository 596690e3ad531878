#pragma once

#include <QVariant>
#include <optional>

#include "db/Error.h"
#include "db/OrderedRead.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::db {

// An order of two levels, A then B, read group by group: every value of A in turn, and the
// rows of each value in B's order. SQLite on its own walks A's index and sorts each group
// by B, looking up every row of the group before the group's first one; a large group (a
// type of a large cellar) is a long wait at the first bottle and at every group's edge.
// A large group is read instead along B's index, keeping the rows whose key is in the group
// (the group's keys come from A's index): its first rows come at once. A small group is
// still sorted, which is then quick. A reader that wants rows far ahead (a position deep in
// the view) gets the rest of the group sorted: for many rows a sort is quicker than a walk.
//
// The statements, for one direction of the view: with `?` for the group's value.
struct GroupedOrder {
    CompiledQuery firstValue;  // the first value of A in the direction, none when A is all NULL
    CompiledQuery nextValue;   // the value after ?
    CompiledQuery groupSize;   // rows whose A is ?, counted up to smallestWalkedGroup
    OrderedRead walkGroup;     // keys of the rows whose A is ?, along B's index
    OrderedRead sortGroup;     // the same keys, sorted by SQLite
    OrderedRead nullGroup;     // keys of the rows whose A is NULL, sorted
    bool nullsFirst = true;    // the NULL group comes before the values, else after them
    // A group is walked when it holds at least this many rows: the walk then passes fewer
    // than a thousand index entries between two of its rows.
    qint64 smallestWalkedGroup = 0;
};

// The keys of a view in its order (or its reverse), from one read or group by group. While
// it gives keys a statement is open; pause() ends it, and the stream then goes on from the
// place of the key given last (its order's values), by a statement of its own.
class KeyStream {
public:
    KeyStream() = default;
    KeyStream(KeyStream&&) = default;
    KeyStream& operator=(KeyStream&&) = default;

    static KeyStream start(const Database& db, OrderedRead read);
    static KeyStream startGrouped(const Database& db, GroupedOrder order);

    bool isValid() const { return db_ != nullptr; }
    // The next key; none once the view ends. `farAhead` when the reader wants many more.
    Result<std::optional<qint64>> next(bool farAhead = false);
    // Ends the statement open, if any; the next key comes after the last one all the same.
    void pause();
    // The values of the view's order terms (the key last) of the key given last; none
    // before the first.
    std::optional<QVariantList> place() const;

private:
    enum class Stage { NullsBefore, Values, NullsAfter, Done };

    Status openNextGroup(bool farAhead);
    Result<std::optional<QVariant>> nextValue();
    Status openGroup(const QVariant& value, bool farAhead);
    void sortRestOfGroup();
    void readGroup(const OrderedRead& form, const QVariantList& params,
                   std::optional<QVariantList> after = {});
    Result<Statement> run(const CompiledQuery& query, const QVariantList& leading) const;

    const Database* db_ = nullptr;
    ResumableRows rows_;  // of the one read, or of the group being read
    std::optional<GroupedOrder> grouped_;
    Stage stage_ = Stage::Done;
    std::optional<QVariant> value_;  // the value of A of the group being read
    bool inNullGroup_ = false;
    bool walking_ = false;                      // the group is read along B's index
    std::optional<QVariantList> groupsBefore_;  // the place at the end of the last group
};

}  // namespace vt::db
