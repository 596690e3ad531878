#pragma once

#include <QVariant>
#include <optional>

#include "db/Error.h"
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
    CompiledQuery walkGroup;   // keys of the rows whose A is ?, along B's index
    CompiledQuery sortGroup;   // the same keys, sorted by SQLite, from the ?th on
    CompiledQuery nullGroup;   // keys of the rows whose A is NULL, sorted
    bool nullsFirst = true;    // the NULL group comes before the values, else after them
    // A group is walked when it holds at least this many rows: the walk then passes fewer
    // than a thousand index entries between two of its rows.
    qint64 smallestWalkedGroup = 0;
};

// The keys of a view in its order (or its reverse), from one statement or group by group.
// It holds SQLite's read lock while it has more to give.
class KeyStream {
public:
    KeyStream() = default;
    KeyStream(KeyStream&&) = default;
    KeyStream& operator=(KeyStream&&) = default;

    static Result<KeyStream> start(const Database& db, const CompiledQuery& query);
    static Result<KeyStream> startGrouped(const Database& db, GroupedOrder order);

    bool isValid() const { return db_ != nullptr; }
    // The next key; none once the view ends. `farAhead` when the reader wants many more.
    Result<std::optional<qint64>> next(bool farAhead = false);

private:
    enum class Stage { NullsBefore, Values, NullsAfter, Done };

    Status openNextGroup(bool farAhead);
    Result<std::optional<QVariant>> nextValue();
    Status openGroup(const QVariant& value, bool farAhead);
    Status sortRestOfGroup();
    Status openStatement(const CompiledQuery& query, const QVariantList& leading = {},
                         const QVariantList& trailing = {});

    const Database* db_ = nullptr;
    Statement statement_;  // of the one statement, or of the group being read
    // Between one group's statement and the next, this one, stepped once and kept, holds
    // SQLite's read lock, so that no other program changes the view while it is read.
    Statement hold_;
    std::optional<GroupedOrder> grouped_;
    Stage stage_ = Stage::Done;
    std::optional<QVariant> value_;  // the value of A of the group being read
    bool walking_ = false;           // the group is read along B's index
    qint64 readInGroup_ = 0;
};

}  // namespace vt::db
