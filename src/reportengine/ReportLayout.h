#pragma once

#include <QDate>
#include <QLocale>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "db/Error.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportDefinition.h"

namespace vt::reportengine {

// The selected bottles in their order, one at a time: for each, the values of the
// definition's columns, then the value of the grouping field when the report is grouped.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Fills row with the next bottle: true when there was one, false after the last; an
    // error when a bottle cannot be read, which ends the report.
    virtual db::Result<bool> next(std::vector<QVariant>& row) = 0;
};

struct LayoutSettings {
    QString heading;    // PDB
    QString noRecords;  // norecords
    QDate printed;
    QLocale locale;
};

// The paper of a definition: its own choice, or the locale's (Letter in the Americas
// that use it, A4 elsewhere).
QPageSize paperFor(PaperChoice choice, const QLocale& locale);

// The page setup, heading and font of a report, without pages.
ReportDocument reportFrame(const ReportDefinition& definition, const LayoutSettings& settings);

// Where the layout stood as a bottle was about to be laid out: enough to lay the pages
// out again from that bottle on, without the bottles before it.
struct LayoutCheckpoint {
    qint64 row = 0;  // the bottles laid out before it
    int page = 0;    // the page it stood on
    double y = 0;
    std::optional<QString> group;
    std::vector<double> groupSums;
    std::vector<double> grandSums;
};

// Takes each page as it is finished, with its index; false when no more pages are wanted.
using PageSink = std::function<bool(int index, Page&& page)>;

// Lays the bottles out on pages as they come: the heading and the date printed at the top
// of each page, the column header under them, the bottles in groups of the grouping field
// with a group heading and a subtotal line, the grand totals at the end, "Page N of M" at
// the foot. Long texts wrap within their column, up to three lines, and are cut short
// after that. Only the page being laid out is held, so a report of any length takes the
// memory of a page; a first pass that only counts builds no page at all, and its
// checkpoints let any page be laid out again on its own.
class PageLayouter {
public:
    enum class Mode {
        Count,  // pages are measured, not built: for the page count and the checkpoints
        Pages,  // every page is built and handed to the sink with its foot
    };

    // groupField is "" when the report is not grouped.
    PageLayouter(const ReportDefinition& definition, const QString& groupField,
                 const LayoutSettings& settings, Mode mode);
    ~PageLayouter();
    PageLayouter(const PageLayouter&) = delete;
    PageLayouter& operator=(const PageLayouter&) = delete;

    // The report's page setup, heading and font, without pages.
    const ReportDocument& frame() const;
    // The count the feet give; the pages laid out so far when it is not set.
    void setPageCount(int count);
    void setSink(PageSink sink);
    // Told the checkpoint from which each page after the first can be laid out again.
    void setCheckpointKeeper(std::function<void(int page, const LayoutCheckpoint&)> keeper);
    // Goes on from a checkpoint, as if the bottles before it had been laid out.
    void resumeFrom(const LayoutCheckpoint& checkpoint);

    void addRow(const std::vector<QVariant>& row);
    // After the last bottle: the last subtotal and the grand totals, or the note that
    // there is nothing to report; then the last page goes to the sink.
    void finish();
    // Lays out every bottle of the source and finishes, unless the sink wanted no more.
    db::Status layOut(RowSource& rows);

    // The sink wanted no more pages.
    bool stopped() const;
    // The pages begun so far.
    int pagesBegun() const;
    // The foot of a page: "Page N of M".
    PageText foot(int index, int count) const;

private:
    class Layouter;
    std::unique_ptr<Layouter> layouter_;
};

// The whole report at once, every page kept.
db::Result<ReportDocument> layOutReport(const ReportDefinition& definition,
                                        const QString& groupField, const LayoutSettings& settings,
                                        RowSource& rows);

}  // namespace vt::reportengine
