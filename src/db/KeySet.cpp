#include "db/KeySet.h"

#include <QElapsedTimer>
#include <algorithm>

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
    if (Status status = statement.value().bindAll(query.params); status.failed())
        return status.error();
    return statement;
}

}  // namespace

KeyStream KeySet::startStream(bool backward) const {
    const std::optional<GroupedOrder>& grouped =
        backward ? queries_.groupedBackward : queries_.groupedForward;
    if (grouped) return KeyStream::startGrouped(*db_, *grouped);
    return KeyStream::start(*db_, backward ? queries_.backward : queries_.forward);
}

KeySet::Session::~Session() {
    if (--keys_.sessionDepth_ == 0) keys_.endRead();
}

// Inside a transaction of the caller's (a write in progress on the connection) the keys are
// read in that one.
Status KeySet::beginRead() {
    if (reading_) return {};
    if (!db_->isInTransaction()) {
        if (Status status = db_->exec(QStringLiteral("BEGIN")); status.failed()) return status;
        ownTransaction_ = true;
    }
    reading_ = true;
    Result<Statement> version = db_->prepare(QStringLiteral("PRAGMA data_version"));
    if (!version) return version.error();
    const Result<bool> row = version.value().step();
    if (!row) return row.error();
    const qint64 now = *row ? version->int64(0) : 0;
    const bool changed = dataVersion_ && *dataVersion_ != now;
    dataVersion_ = now;
    if (changed && !complete_) return noticeOutsideWrites();
    return {};
}

// The streams' statements end here, and with them SQLite's read lock.
void KeySet::endRead() {
    if (!reading_) return;
    forward_.pause();
    backward_.pause();
    if (ownTransaction_ && db_->exec(QStringLiteral("COMMIT")).failed()) {
        (void)db_->exec(QStringLiteral("ROLLBACK"));
    }
    ownTransaction_ = false;
    reading_ = false;
}

Status KeySet::noticeOutsideWrites() {
    if (!writtenOutside_) {
        writtenOutside_ = true;
        known_.insert(head_.begin(), head_.end());
        known_.insert(tail_.begin(), tail_.end());
    }
    return countUnread();
}

// The number of rows becomes those held and those now between the two ends.
Status KeySet::countUnread() {
    const Result<qint64> unread = unreadRows();
    if (!unread) return unread.error();
    viewSize_ = int(head_.size() + tail_.size() + size_t(*unread));
    if (meets()) joinTail();
    return {};
}

// The rows after the front's place, less those at or after the back's place: the rows from
// both places outwards and those between make the whole view once each.
Result<qint64> KeySet::unreadRows() const {
    const Result<qint64> afterFront = countAfter(*db_, queries_.forward, forward_.place());
    if (!afterFront) return afterFront;
    const std::optional<QVariantList> back =
        backward_.isValid() ? backward_.place() : std::optional<QVariantList>();
    if (!back) return afterFront;
    const Result<qint64> beforeBack = countAfter(*db_, queries_.backward, back);
    if (!beforeBack) return beforeBack;
    const Result<qint64> all = countAfter(*db_, queries_.forward, std::nullopt);
    if (!all) return all;
    return std::max<qint64>(0, *afterFront + *beforeBack - *all);
}

// Once another program wrote, a key may come again: a row it changed moves in the order.
bool KeySet::isKnown(qint64 key) {
    if (written_.count(key) != 0) return true;
    return writtenOutside_ && !known_.insert(key).second;
}

void KeySet::clear() {
    endRead();
    forward_ = KeyStream();
    backward_ = KeyStream();
    db_ = nullptr;
    dataVersion_.reset();
    writtenOutside_ = false;
    known_.clear();
    head_.clear();
    tail_.clear();
    appended_.clear();
    viewSize_.reset();
    complete_ = true;
    written_.clear();
    positions_.clear();
}

Status KeySet::open(Database& db, Queries queries) {
    clear();
    db_ = &db;
    queries_ = std::move(queries);
    complete_ = false;
    const Session session(*this);
    forward_ = startStream(false);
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
    const Session session(*this);
    if (position < 0) return reachFromEnd(position);
    while (!holds(position)) {
        if (complete_ || (viewSize_ && position >= *viewSize_)) return false;
        // From whichever end of what is read lies nearer.
        const int ahead = position - int(head_.size());
        const int behind = viewSize_ ? *viewSize_ - int(tail_.size()) - position : ahead + 1;
        const Status status =
            ahead <= behind ? readForward(ahead > kFarAhead) : readBackward(behind > kFarAhead);
        if (status.failed()) return status.error();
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
        if (Status status = readBackward(-position - int(tail_.size()) > kFarAhead);
            status.failed())
            return status.error();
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
    const Session session(*this);
    if (!knownSize()) {
        if (Status status = beginRead(); status.failed()) return status.error();
    }
    if (!knownSize() && writtenOutside_) {
        if (Status status = countUnread(); status.failed()) return status.error();
    }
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
    const Session session(*this);
    for (int pages = 0;; ++pages) {
        const std::optional<int> position = loadedPosition(key);
        if (position || complete_) return position;
        if (Status status = readForward(pages * kPageSize > kFarAhead); status.failed())
            return status.error();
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
    if (!backward_.isValid()) backward_ = startStream(true);
    return readPage(backward_, tail_, farAhead);
}

Status KeySet::readPage(KeyStream& stream, std::vector<qint64>& into, bool farAhead) {
    if (Status status = beginRead(); status.failed()) return status;
    if (complete_) return {};
    // Timed from the first key: the statement that goes on after the last page's key may
    // take a while to give it (a group's keys gathered anew), and the page then pays for it.
    QElapsedTimer clock;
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
        if (isKnown(key)) continue;
        if (meetsAt(into, key)) {
            joinTail();
            return {};
        }
        if (read == 0) clock.start();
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

// A statement came to its end before the count said so (a write of ours, or of another
// program since the count): every row it gave that is not read yet joins the end.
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

// Nothing is left to read: the streams go.
void KeySet::markComplete() {
    complete_ = true;
    viewSize_ = int(head_.size());
    forward_ = KeyStream();
    backward_ = KeyStream();
    written_.clear();
}

}  // namespace vt::db
