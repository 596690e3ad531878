#pragma once

#include <QtGlobal>
#include <optional>
#include <unordered_set>
#include <vector>

#include "db/Error.h"
#include "db/KeyIndex.h"
#include "db/KeyStream.h"
#include "db/OrderedRead.h"
#include "db/Query.h"
#include "db/Sqlite.h"

namespace vt::db {

// The ordered row keys of a view, read as they are needed. A large view is never read
// whole at once: its keys come a page at a time from the front and, when the last rows
// are wanted first, from the back; the whole number of rows comes from a count. Rows added
// join the end, after the last row of the view; a removed row leaves it.
//
// Positions count from the front, 0 the first row, or, when negative, from the end: -1 is
// the last row. Rows read from the back keep their place from the end until the number of
// rows is known, so MoveLast and the moves near the end never wait for a count; once it is
// known, a position from the end stands for the same row as the one it resolves to.
//
// Every call that reads does so in one read transaction of its own, ended before the call
// returns, so that other programs can write while the window waits for the user: between
// calls no statement is open, and each end goes on from the place of the key it read
// last (see KeyStream). The control's own writes are known: a row that was written
// (changed or added) is already in the keyset, so when a statement gives its key again,
// that key is passed over. A write of another program is noticed by SQLite's data
// version; from then on every key read is checked against those already held, so that no
// row is held twice, and the rows still unread are counted anew, so that the two ends
// meet where they now do. A row that other program added or changed shows, or not, where
// its values place it in what is still unread; one it removed stays in the keyset.
class KeySet {
public:
    struct Queries {
        OrderedRead forward;
        OrderedRead backward;
        CompiledQuery count;
        // Set for an order read group by group: these stand for forward and backward.
        std::optional<GroupedOrder> groupedForward;
        std::optional<GroupedOrder> groupedBackward;
    };

    KeySet() = default;
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    // Empty and complete; drops the statements.
    void clear();
    // Starts reading a view and reads its first page.
    Status open(Database& db, Queries queries);
    // A view whose keys are all known already.
    void setAll(std::vector<qint64> keys);

    bool isComplete() const { return complete_; }
    // True when the key at the position is read already.
    bool holds(int position) const;
    // True when a row stands at the position, reading on as far as needed. Positions past
    // either end are answered without reading the middle of the view.
    Result<bool> reach(int position);
    // The key at a position that reach() found.
    qint64 at(int position) const;
    // The position counted from the front: as given when it is, or once the number of rows
    // is known; none while a position from the end waits for the count.
    std::optional<int> fromFront(int position) const;
    // The whole number of rows: counted, never read, when the view is not read yet.
    Result<int> size();
    // The number once a count or the end of the view told it.
    std::optional<int> knownSize() const;
    int readSoFar() const { return int(head_.size() + tail_.size() + appended_.size()); }
    // The position of a key (from the end when it was read from the back and the number
    // of rows is not known), none when the view does not hold it; reads on until found.
    Result<std::optional<int>> positionOf(qint64 key);

    // To be called before the first write the control makes while the view is read:
    // counts the view first, since a count made after a write may differ from the keyset.
    // Positions from the end are to be resolved after it, as writes move the end.
    Status prepareForWrite();
    // A row of the keyset changed, or a new one was stored: its key is already here.
    void wasWritten(qint64 key);
    void append(qint64 key);
    void erase(int position);

private:
    // Holds a read transaction open from the first read of a public call to its end.
    class Session {
    public:
        explicit Session(KeySet& keys) : keys_(keys) { ++keys_.sessionDepth_; }
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        KeySet& keys_;
    };
    Status beginRead();
    void endRead();
    Status noticeOutsideWrites();
    Status countUnread();
    Result<qint64> unreadRows() const;
    bool isKnown(qint64 key);

    // `farAhead` when the keys wanted lie many pages on.
    Status readForward(bool farAhead = false);
    Status readBackward(bool farAhead = false);
    KeyStream startStream(bool backward) const;
    Status readPage(KeyStream& stream, std::vector<qint64>& into, bool farAhead);
    Result<bool> reachFromEnd(int position);
    bool meets() const;
    bool meetsAt(const std::vector<qint64>& into, qint64 key) const;
    void joinTail();
    void finishView();
    void markComplete();
    std::optional<int> loadedPosition(qint64 key);

    Database* db_ = nullptr;
    Queries queries_;
    KeyStream forward_;
    KeyStream backward_;
    std::vector<qint64> head_;      // the view's first rows, in order
    std::vector<qint64> tail_;      // its last rows, the very last first
    std::vector<qint64> appended_;  // rows added since the view was read
    std::optional<int> viewSize_;   // rows of the view, without those added
    bool complete_ = true;          // head_ holds the whole view
    std::unordered_set<qint64> written_;
    KeyIndex positions_;  // of head_, built when first asked

    int sessionDepth_ = 0;
    bool reading_ = false;         // a read transaction is open
    bool ownTransaction_ = false;  // begun by us, to be ended by us
    std::optional<qint64> dataVersion_;
    bool writtenOutside_ = false;       // another program wrote since the view was opened
    std::unordered_set<qint64> known_;  // head_ and tail_, once writtenOutside_
};

}  // namespace vt::db
