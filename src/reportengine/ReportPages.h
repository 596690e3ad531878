#pragma once

#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "db/Error.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportRunner.h"

namespace vt::reportengine {

// The pages of a report as the preview asks for them, each laid out alone when asked.
// A counting pass goes ahead a slice at a time: it keeps, for each page, the checkpoint
// the page can be laid out again from, and the hidden keys of the bottles in report order
// (8 bytes a bottle), so a page anywhere in the report is laid out from its checkpoint with
// its own bottles read by key, and no page is kept. Until the count is done the feet give
// the pages counted so far.
//
// No statement stays open between two calls, so other programs can write while the preview
// waits for the user: the keys of the report's bottles, in report order, are read at once
// as it opens (SQLite sorts every bottle of a report before it gives the first anyway),
// and the counting pass reads each bottle by its key. A bottle another program removed
// meanwhile is left out; one it added is not in this run of the report.
class ReportPages {
public:
    // Opens the cellar twice, read-only: for the counting pass and for the pages' bottles.
    static db::Result<std::unique_ptr<ReportPages>> open(PreparedReport report);
    ~ReportPages();
    ReportPages(const ReportPages&) = delete;
    ReportPages& operator=(const ReportPages&) = delete;

    const PreparedReport& report() const { return report_; }
    // The page setup, heading and font, without pages.
    const ReportDocument& frame() const { return frame_; }

    // Counts on until the time is up or the count is done.
    db::Status countFor(const QElapsedTimer& clock, qint64 milliseconds);
    // Counts on until the page can be laid out, or to the end.
    db::Status countUntilReady(int index);
    db::Status countToEnd();

    bool counted() const { return counted_; }
    // The pages counted so far: all of them once counted().
    int knownPages() const;
    // The page's bottles have all been counted, so it can be laid out.
    bool ready(int index) const;

    // Lays the page out (once ready), its foot giving knownPages().
    db::Result<Page> page(int index);

private:
    struct Lookup;
    ReportPages(PreparedReport report, std::unique_ptr<Lookup> lookup);
    db::Status countRow();
    db::Result<bool> readRow(qint64 key);

    PreparedReport report_;
    ReportDocument frame_;
    std::unique_ptr<Lookup> lookup_;
    PageLayouter counter_;
    std::vector<LayoutCheckpoint> checkpoints_;  // by page; the first page needs none
    std::vector<qint64> keys_;                   // of the bottles counted, in report order
    std::vector<QVariant> row_;
    bool counted_ = false;
    db::Status failure_;
};

}  // namespace vt::reportengine
