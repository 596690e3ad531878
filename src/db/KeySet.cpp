#include "db/KeySet.h"

#include <QElapsedTimer>

namespace vt::db {

namespace {

// Keys read at a time: a page costs a fraction of a millisecond, so a move that needs
// the next one never pauses, and the first row waits for one page only. A statement that
// passes over many rows between its keys (a search walked along the order's index) ends
// its page early, once it took the time a full page takes elsewhere.
constexpr int kPageSize = 512;
constexpr qint64 kPageNanoseconds = 300'000;
// Keys wanted further on than this are read for throughput rather than for the first ones.
constexpr int kFarAhead = 4 * kPageSize;

Result<Statement> startStatement(const Database& db, const CompiledQuery& query) {
    Result<Statement> statement = db.prepare(query.sql);
    if (!statement) return statement.error();
    if (Status status = statement.value().bindAll(query.params)) return *status;
    return statement;
}

}  // namespace

Result<KeyStream> KeySet::startStream(bool backward) const {
    const std::optional<GroupedOrder>& grouped =
        backward ? queries_.groupedBackward : queries_.groupedForward;
    if (grouped) return KeyStream::startGrouped(*db_, *grouped);
    return KeyStream::start(*db_, backward ? queries_.backward : queries_.forward);
}

void KeySet::clear() {
    forward_ = KeyStream();
    backward_ = KeyStream();
    db_ = nullptr;
    head_.clear();
    tail_.clear();
    appended_.clear();
    viewSize_.reset();
    complete_ = true;
    written_.clear();
    positions_.clear();
}

Status KeySet::open(const Database& db, Queries queries) {
    clear();
    db_ = &db;
    queries_ = std::move(queries);
    complete_ = false;
    Result<KeyStream> stream = startStream(false);
    if (!stream) return stream.error();
    forward_ = std::move(stream).value();
    return readForward();
}

void KeySet::setAll(std::vector<qint64> keys) {
    clear();
    head_ = std::move(keys);
    viewSize_ = int(head_.size());
}

bool KeySet::holds(int position) const {
    if (position < 0) {
        const std::optional<int> front = fromFront(position);
        if (!front) return -qint64(position) <= qint64(tail_.size());
        if (*front < 0) return false;
        position = *front;
    }
    const size_t at = size_t(position);
    if (at < head_.size()) return true;
    if (complete_) return at < head_.size() + appended_.size();
    if (!viewSize_) return false;
    const int view = *viewSize_;
    if (position >= view) return size_t(position - view) < appended_.size();
    return position >= view - int(tail_.size());
}

std::optional<int> KeySet::fromFront(int position) const {
    if (position >= 0) return position;
    if (const std::optional<int> rows = knownSize()) return *rows + position;
    return std::nullopt;
}

Result<bool> KeySet::reach(int position) {
    if (position < 0) return reachFromEnd(position);
    while (!holds(position)) {
        if (complete_ || (viewSize_ && position >= *viewSize_)) return false;
        // From whichever end of what is read lies nearer.
        const int ahead = position - int(head_.size());
        const int behind = viewSize_ ? *viewSize_ - int(tail_.size()) - position : ahead + 1;
        const Status status =
            ahead <= behind ? readForward(ahead > kFarAhead) : readBackward(behind > kFarAhead);
        if (status) return *status;
    }
    return true;
}

// Reads from the back until the position is read or the number of rows is known, which
// turns it into a position from the front.
Result<bool> KeySet::reachFromEnd(int position) {
    for (;;) {
        if (const std::optional<int> front = fromFront(position)) {
            if (*front < 0) return false;
            return reach(*front);
        }
        if (holds(position)) return true;
        if (Status status = readBackward(-position - int(tail_.size()) > kFarAhead)) return *status;
    }
}

qint64 KeySet::at(int position) const {
    Q_ASSERT(holds(position));
    if (position < 0) {
        const std::optional<int> front = fromFront(position);
        if (!front) return tail_[size_t(-(position + 1))];
        position = *front;
    }
    const size_t at = size_t(position);
    if (at < head_.size()) return head_[at];
    const int view = complete_ ? int(head_.size()) : *viewSize_;
    if (position >= view) return appended_[size_t(position - view)];
    return tail_[size_t(view - 1 - position)];
}

std::optional<int> KeySet::knownSize() const {
    if (complete_) return int(head_.size() + appended_.size());
    if (viewSize_) return *viewSize_ + int(appended_.size());
    return std::nullopt;
}

Result<int> KeySet::size() {
    if (!knownSize()) {
        Result<Statement> count = startStatement(*db_, queries_.count);
        if (!count) return count.error();
        Result<bool> row = count.value().step();
        if (!row) return row.error();
        viewSize_ = *row ? int(count.value().int64(0)) : 0;
        if (meets()) joinTail();
    }
    return *knownSize();
}

Result<std::optional<int>> KeySet::positionOf(qint64 key) {
    for (int pages = 0;; ++pages) {
        const std::optional<int> position = loadedPosition(key);
        if (position || complete_) return position;
        if (Status status = readForward(pages * kPageSize > kFarAhead)) return *status;
    }
}

std::optional<int> KeySet::loadedPosition(qint64 key) {
    if (!positions_.isBuilt()) positions_.build(head_);
    const int inHead = positions_.positionOf(key);
    if (inHead >= 0) return inHead;
    for (size_t i = 0; i < tail_.size(); ++i) {
        if (tail_[i] == key) return viewSize_ ? *viewSize_ - 1 - int(i) : -1 - int(i);
    }
    // Rows are added only after a count, so the view's size is known when there are any.
    const int view = complete_ ? int(head_.size()) : viewSize_.value_or(int(head_.size()));
    for (size_t i = 0; i < appended_.size(); ++i) {
        if (appended_[i] == key) return view + int(i);
    }
    return std::nullopt;
}

Status KeySet::prepareForWrite() {
    if (knownSize()) return {};
    Result<int> counted = size();
    if (!counted) return counted.error();
    return {};
}

void KeySet::wasWritten(qint64 key) {
    if (!complete_) written_.insert(key);
}

void KeySet::append(qint64 key) {
    wasWritten(key);
    appended_.push_back(key);
}

void KeySet::erase(int position) {
    Q_ASSERT(holds(position) && fromFront(position));
    position = fromFront(position).value_or(position);
    wasWritten(at(position));
    const size_t at = size_t(position);
    const int view = complete_ ? int(head_.size()) : *viewSize_;
    if (at < head_.size()) {
        head_.erase(head_.begin() + position);
        positions_.clear();
        viewSize_ = view - 1;
    } else if (position >= view) {
        appended_.erase(appended_.begin() + (position - view));
    } else {
        tail_.erase(tail_.begin() + (view - 1 - position));
        viewSize_ = view - 1;
    }
    if (!complete_ && meets()) joinTail();
}

Status KeySet::readForward(bool farAhead) {
    return readPage(forward_, head_, farAhead);
}

Status KeySet::readBackward(bool farAhead) {
    if (!backward_.isValid()) {
        Result<KeyStream> stream = startStream(true);
        if (!stream) return stream.error();
        backward_ = std::move(stream).value();
    }
    return readPage(backward_, tail_, farAhead);
}

Status KeySet::readPage(KeyStream& stream, std::vector<qint64>& into, bool farAhead) {
    QElapsedTimer clock;
    clock.start();
    for (int read = 0;
         read < kPageSize && (read == 0 || clock.nsecsElapsed() < kPageNanoseconds);) {
        if (meets()) {
            joinTail();
            return {};
        }
        const Result<std::optional<qint64>> next = stream.next(farAhead);
        if (!next) {
            // A statement that failed would start over if stepped again: the view ends
            // with what was read.
            finishView();
            return next.error();
        }
        if (!*next) {
            finishView();
            return {};
        }
        const qint64 key = **next;
        if (written_.count(key) != 0) continue;
        if (meetsAt(into, key)) {
            joinTail();
            return {};
        }
        into.push_back(key);
        if (&into == &head_ && positions_.isBuilt()) positions_.add(key, int(head_.size()) - 1);
        ++read;
    }
    if (meets()) joinTail();
    return {};
}

bool KeySet::meets() const {
    return viewSize_ && head_.size() + tail_.size() >= size_t(*viewSize_);
}

// Before the count, the two statements meet where one gives the row the other gave last:
// both give the same rows in exactly opposite orders, the key breaking every tie.
bool KeySet::meetsAt(const std::vector<qint64>& into, qint64 key) const {
    if (viewSize_) return false;
    const std::vector<qint64>& other = &into == &head_ ? tail_ : head_;
    return !other.empty() && other.back() == key;
}

// The rows read from the front and those read from the back now make the whole view.
void KeySet::joinTail() {
    for (auto key = tail_.rbegin(); key != tail_.rend(); ++key) {
        head_.push_back(*key);
        if (positions_.isBuilt()) positions_.add(*key, int(head_.size()) - 1);
    }
    tail_.clear();
    markComplete();
}

// A statement came to its end before the count said so (the count is taken while the
// statements hold the file still, so only a write of ours can cause it): every row it
// gave that is not read yet joins the end.
void KeySet::finishView() {
    if (!tail_.empty()) {
        const std::unordered_set<qint64> read(head_.begin(), head_.end());
        for (auto key = tail_.rbegin(); key != tail_.rend(); ++key) {
            if (read.count(*key) == 0) head_.push_back(*key);
        }
        tail_.clear();
        positions_.clear();
    }
    markComplete();
}

// Nothing is left to read: the statements go, and with them SQLite's read lock.
void KeySet::markComplete() {
    complete_ = true;
    viewSize_ = int(head_.size());
    forward_ = KeyStream();
    backward_ = KeyStream();
    written_.clear();
}

}  // namespace vt::db
