#include "reportengine/ReportPages.h"

#include <QFileInfo>

#include "db/Sqlite.h"

namespace vt::reportengine {

namespace {

// How many bottles the counting pass lays out between looks at the clock.
constexpr int kRowsBetweenLooks = 64;

}  // namespace

// The bottles of laid-out pages, read one by one by their hidden keys.
struct ReportPages::Lookup {
    db::Database cellar;
    db::Statement rowByKey;
};

namespace {

// The bottles from a position of the report on, by the keys the counting pass kept.
class RowsByKey : public RowSource {
public:
    RowsByKey(db::Statement& rowByKey, const std::vector<qint64>& keys, size_t from,
              QString cellarName)
        : rowByKey_(rowByKey), keys_(keys), next_(from), cellarName_(std::move(cellarName)) {}

    db::Result<bool> next(std::vector<QVariant>& row) override {
        if (next_ >= keys_.size()) return false;
        rowByKey_.reset();
        rowByKey_.bindKey(1, keys_[next_++]);
        const db::Result<bool> found = rowByKey_.step();
        if (!found || !*found) {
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
        return true;
    }

private:
    db::Statement& rowByKey_;
    const std::vector<qint64>& keys_;
    size_t next_;
    QString cellarName_;
};

}  // namespace

db::Result<std::unique_ptr<ReportPages>> ReportPages::open(PreparedReport report) {
    db::Result<std::unique_ptr<ReportCursor>> rows = ReportCursor::open(report, true);
    if (!rows) return rows.error();
    auto lookup = std::make_unique<Lookup>();
    if (db::Status status =
            lookup->cellar.open(report.databasePath, db::Database::OpenMode::ExistingReadOnly)) {
        return *status;
    }
    db::Result<db::Statement> rowByKey = lookup->cellar.prepare(report.rowByKeySql());
    if (!rowByKey) return rowByKey.error();
    lookup->rowByKey = std::move(rowByKey).value();
    return std::unique_ptr<ReportPages>(
        new ReportPages(std::move(report), std::move(rows).value(), std::move(lookup)));
}

ReportPages::ReportPages(PreparedReport report, std::unique_ptr<ReportCursor> rows,
                         std::unique_ptr<Lookup> lookup)
    : report_(std::move(report)),
      frame_(reportFrame(report_.definition, report_.layout)),
      rows_(std::move(rows)),
      lookup_(std::move(lookup)),
      counter_(report_.definition, report_.groupField, report_.layout, PageLayouter::Mode::Count) {
    checkpoints_.emplace_back();
    counter_.setCheckpointKeeper([this](int page, const LayoutCheckpoint& checkpoint) {
        checkpoints_.resize(size_t(page));
        checkpoints_.push_back(checkpoint);
    });
}

ReportPages::~ReportPages() = default;

db::Status ReportPages::countRow() {
    // After a bottle that cannot be read nothing more is counted: the pages before it still
    // show, and the report is never finished as if that bottle were its last.
    if (failure_) return failure_;
    const db::Result<bool> more = rows_->next(row_);
    if (!more) {
        failure_ = more.error();
        rows_.reset();
        return failure_;
    }
    if (!*more) {
        counter_.finish();
        counted_ = true;
        rows_.reset();
        return {};
    }
    keys_.push_back(rows_->lastKey());
    counter_.addRow(row_);
    return {};
}

db::Status ReportPages::countFor(const QElapsedTimer& clock, qint64 milliseconds) {
    while (!counted_ && !clock.hasExpired(milliseconds)) {
        for (int i = 0; i < kRowsBetweenLooks && !counted_; ++i) {
            if (db::Status status = countRow()) return status;
        }
    }
    return {};
}

db::Status ReportPages::countUntilReady(int index) {
    while (!counted_ && !ready(index)) {
        if (db::Status status = countRow()) return status;
    }
    return {};
}

db::Status ReportPages::countToEnd() {
    while (!counted_) {
        if (db::Status status = countRow()) return status;
    }
    return {};
}

int ReportPages::knownPages() const {
    return counter_.pagesBegun();
}

bool ReportPages::ready(int index) const {
    return index >= 0 && (counted_ ? index < knownPages() : index + 1 < knownPages());
}

db::Result<Page> ReportPages::page(int index) {
    if (!ready(index)) {
        return db::Error{
            db::ErrNoCurrentRecord,
            QStringLiteral("Page %1 of the report has not been laid out.").arg(index + 1)};
    }
    PageLayouter layouter(report_.definition, report_.groupField, report_.layout,
                          PageLayouter::Mode::Pages);
    const LayoutCheckpoint start = index > 0 ? checkpoints_[size_t(index)] : LayoutCheckpoint{};
    if (index > 0) layouter.resumeFrom(start);
    layouter.setPageCount(knownPages());
    std::optional<Page> laidOut;
    layouter.setSink([&](int at, Page&& page) {
        if (at < index) return true;
        laidOut = std::move(page);
        return false;
    });
    RowsByKey rows(lookup_->rowByKey, keys_, size_t(start.row),
                   QFileInfo(report_.databasePath).fileName());
    if (db::Status status = layouter.layOut(rows)) return *status;
    if (!laidOut) {
        return db::Error{
            db::ErrNoCurrentRecord,
            QStringLiteral("Page %1 of the report could not be laid out.").arg(index + 1)};
    }
    return std::move(*laidOut);
}

}  // namespace vt::reportengine
