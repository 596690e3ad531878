/*
 * Serves a report's pages one at a time from a single read-only connection to the cellar. open
 * reads every report key at once and prepares a by-key statement. A Count-mode PageLayouter then
 * counts pages bottle by bottle, in slices the caller drives, and page() lays one page out afresh
 * from the checkpoint the counter kept for it. The counting pass and page() share the by-key
 * statement, and both rewind it after each bottle. A read failure is kept in failure_ and returned
 * by every later count, so counting never goes past it.
 */
#include "reportengine/ReportPages.h"

#include <QFileInfo>

#include "db/Sqlite.h"

namespace vt::reportengine {

namespace {

// How many bottles the counting pass lays out between looks at the clock.
constexpr int kRowsBetweenLooks = 64;

}  // namespace

// The bottles, read one by one by their hidden keys, and the keys in report order.
struct ReportPages::Lookup {
    db::Database cellar;
    db::Statement rowByKey;
    std::vector<qint64> keys;
    // Position in keys of the next bottle the counting pass reads; it equals keys.size() once
    // every key has been tried.
    size_t nextKey = 0;
};

namespace {

// The bottles from a position of the report on, by the keys the counting pass kept.
class RowsByKey : public RowSource {
public:
    // Holds the statement and the key list by reference, so both must outlive it. Starting at from
    // passes over the bottles laid out before the page's checkpoint.
    RowsByKey(db::Statement& rowByKey, const std::vector<qint64>& keys, size_t from,
              QString cellarName)
        : rowByKey_(rowByKey), keys_(keys), next_(from), cellarName_(std::move(cellarName)) {}

    db::Result<bool> next(std::vector<QVariant>& row) override {
        if (next_ >= keys_.size()) return false;
        rowByKey_.reset();
        rowByKey_.bindKey(1, keys_[next_++]);
        const db::Result<bool> found = rowByKey_.step();
        // These keys were all found while counting, and the checkpoints were kept with them
        // present, so a missing one is an error that ends the page; it is not skipped as countRow
        // skips one. A read error keeps its own code; a bottle that is simply gone gets
        // ErrNoCurrentRecord.
        if (!found || !*found) {
            rowByKey_.rewind();
            // Another program removed the bottle, or the file fails, while the report is shown.
            return db::Error{found ? db::ErrNoCurrentRecord : found.error().code,
                             QStringLiteral("The cellar %1 changed or could not be read while "
                                            "its report was shown. Close the preview and run "
                                            "the report again.")
                                 .arg(cellarName_)};
        }
        const int width = rowByKey_.columnCount();
        row.resize(size_t(width));
        for (int c = 0; c < width; ++c) row[size_t(c)] = rowByKey_.value(c);
        // Rewinding after the copy leaves the statement idle between calls.
        rowByKey_.rewind();
        return true;
    }

private:
    db::Statement& rowByKey_;
    const std::vector<qint64>& keys_;
    size_t next_;
    QString cellarName_;
};

// The keys of the report's bottles, in report order, read to the end at once.
db::Status readAllKeys(const db::Database& cellar, const db::CompiledQuery& query,
                       std::vector<qint64>& keys) {
    // A local statement, read to its last row and dropped on return, so nothing of it is left
    // open. Only column 0, the key, is taken.
    db::Result<db::Statement> statement = cellar.prepare(query.sql);
    if (!statement) return statement.error();
    if (db::Status status = statement.value().bindAll(query.params); status.failed()) return status;
    for (;;) {
        const db::Result<bool> row = statement.value().step();
        if (!row) return row.error();
        if (!*row) return {};
        keys.push_back(statement->int64(0));
    }
}

db::Error unreadable(const PreparedReport& report, const db::Error& error) {
    return db::Error{error.code,
                     QStringLiteral("The cellar %1 could not be read to the end for the report: %2")
                         .arg(QFileInfo(report.databasePath).fileName(), error.message)};
}

}  // namespace

// The cellar is opened, the statement prepared and the keys read before any ReportPages exists, so
// a failure returns an error and no half-built object. The messages name the file, not its folder.
db::Result<std::unique_ptr<ReportPages>> ReportPages::open(PreparedReport report) {
    auto lookup = std::make_unique<Lookup>();
    if (db::Status status =
            lookup->cellar.open(report.databasePath, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return db::Error{
            status.error().code,
            QStringLiteral("The cellar %1 cannot be opened for the report: %2")
                .arg(QFileInfo(report.databasePath).fileName(), status.error().message)};
    }
    db::Result<db::Statement> rowByKey = lookup->cellar.prepare(report.rowByKeySql());
    if (!rowByKey) return rowByKey.error();
    lookup->rowByKey = std::move(rowByKey).value();
    if (db::Status status = readAllKeys(lookup->cellar, report.keysQuery(), lookup->keys);
        status.failed()) {
        return unreadable(report, status.error());
    }
    return std::unique_ptr<ReportPages>(new ReportPages(std::move(report), std::move(lookup)));
}

ReportPages::ReportPages(PreparedReport report, std::unique_ptr<Lookup> lookup)
    : report_(std::move(report)),
      frame_(reportFrame(report_.definition, report_.layout)),
      lookup_(std::move(lookup)),
      counter_(report_.definition, report_.groupField, report_.layout, PageLayouter::Mode::Count) {
    // Page 0 starts from a default checkpoint, so checkpoints_[i] is where page i starts, from the
    // first page on.
    checkpoints_.emplace_back();
    counter_.setCheckpointKeeper([this](int page, const LayoutCheckpoint& checkpoint) {
        // Resizing to the page first puts each checkpoint at index page and drops any kept for
        // later pages: a call for page 3 leaves four entries, the last being that checkpoint.
        checkpoints_.resize(size_t(page));
        checkpoints_.push_back(checkpoint);
    });
}

ReportPages::~ReportPages() = default;

// The bottle's columns into row_; false when another program removed it meanwhile.
db::Result<bool> ReportPages::readRow(qint64 key) {
    db::Statement& rowByKey = lookup_->rowByKey;
    rowByKey.bindKey(1, key);
    const db::Result<bool> found = rowByKey.step();
    // A missing bottle gives false and a failed read gives the error, each after a rewind, so the
    // statement is ready for the next key.
    if (!found || !*found) {
        rowByKey.rewind();
        return found;
    }
    row_.resize(size_t(rowByKey.columnCount()));
    for (int c = 0; c < rowByKey.columnCount(); ++c) row_[size_t(c)] = rowByKey.value(c);
    rowByKey.rewind();
    return true;
}

db::Status ReportPages::countRow() {
    // After a bottle that cannot be read nothing more is counted: the pages before it still
    // show, and the report is never finished as if that bottle were its last.
    if (failure_.failed()) return failure_;
    // At most one bottle is laid out per call; bottles another program removed since the keys were
    // read are passed over by the loop.
    for (;;) {
        if (lookup_->nextKey == lookup_->keys.size()) {
            // finish() runs only once, because counted_ ends every caller's loop afterwards.
            counter_.finish();
            counted_ = true;
            return {};
        }
        const qint64 key = lookup_->keys[lookup_->nextKey++];
        const db::Result<bool> found = readRow(key);
        if (!found) {
            failure_ = unreadable(report_, found.error());
            return failure_;
        }
        if (!*found) continue;
        // Only bottles that were found join keys_, so the row count in a checkpoint is a position
        // in keys_, and page() reads exactly the bottles the counter laid out.
        keys_.push_back(key);
        counter_.addRow(row_);
        return {};
    }
}

db::Status ReportPages::countFor(const QElapsedTimer& clock, qint64 milliseconds) {
    // The clock is looked at only between batches of kRowsBetweenLooks bottles, so a slice can run
    // up to 63 bottles past its time. A clock already past its time counts nothing.
    while (!counted_ && !clock.hasExpired(milliseconds)) {
        for (int i = 0; i < kRowsBetweenLooks && !counted_; ++i) {
            if (db::Status status = countRow(); status.failed()) return status;
        }
    }
    return {};
}

db::Status ReportPages::countUntilReady(int index) {
    // Stops once the counter has begun the page after index, which makes index ready, or at the
    // end of the report.
    while (!counted_ && !ready(index)) {
        if (db::Status status = countRow(); status.failed()) return status;
    }
    return {};
}

db::Status ReportPages::countToEnd() {
    while (!counted_) {
        if (db::Status status = countRow(); status.failed()) return status;
    }
    return {};
}

int ReportPages::knownPages() const {
    return counter_.pagesBegun();
}

bool ReportPages::ready(int index) const {
    // While counting, the last page begun may still take bottles, so only the pages before it are
    // ready: with 3 pages begun, indexes 0 and 1; once counted, 0 to 2.
    return index >= 0 && (counted_ ? index < knownPages() : index + 1 < knownPages());
}

db::Result<Page> ReportPages::page(int index) {
    if (!ready(index)) {
        return db::Error{
            db::ErrNoCurrentRecord,
            QStringLiteral("Page %1 of the report has not been laid out.").arg(index + 1)};
    }
    // A fresh Pages-mode layouter for each call, so nothing of an earlier page is kept.
    PageLayouter layouter(report_.definition, report_.groupField, report_.layout,
                          PageLayouter::Mode::Pages);
    const LayoutCheckpoint start = index > 0 ? checkpoints_[size_t(index)] : LayoutCheckpoint{};
    if (index > 0) layouter.resumeFrom(start);
    layouter.setPageCount(knownPages());
    std::optional<Page> laidOut;
    // Pages before index are passed over, and the page at index is kept. Returning false stops the
    // layouter, so the bottles after that page are never read.
    layouter.setSink([&](int at, Page&& page) {
        if (at < index) return true;
        laidOut = std::move(page);
        return false;
    });
    // start.row counts the bottles laid out before the checkpoint, which is the position in keys_
    // to read from; for page 0 it is 0.
    RowsByKey rows(lookup_->rowByKey, keys_, size_t(start.row),
                   QFileInfo(report_.databasePath).fileName());
    if (db::Status status = layouter.layOut(rows); status.failed()) return status.error();
    if (!laidOut) {
        return db::Error{
            db::ErrNoCurrentRecord,
            QStringLiteral("Page %1 of the report could not be laid out.").arg(index + 1)};
    }
    return std::move(*laidOut);
}

}  // namespace vt::reportengine
