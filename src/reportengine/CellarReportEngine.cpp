#include "reportengine/CellarReportEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include "reportengine/ReportPages.h"
#include "reportengine/ReportPreview.h"

namespace {

// The pages are counted this long before the preview opens: the whole count of a report of
// a few hundred pages, so its window opens with the count known; a longer one opens on its
// first page and counts on behind it.
constexpr qint64 kCountingBeforeOpening = 100;

}  // namespace

namespace vt::reportengine {

CellarReportEngine::CellarReportEngine(platform::Prompter* prompter, QLocale locale, Today today)
    : prompter_(prompter), locale_(std::move(locale)), today_(std::move(today)) {}

db::Result<ReportDocument> CellarReportEngine::document() const {
    return makeReport(run(), RunSettings{locale_, today_(), cellarFolder_});
}

db::Result<PreparedReport> CellarReportEngine::prepared() const {
    return prepareReport(run(), RunSettings{locale_, today_(), cellarFolder_});
}

namespace {

db::Result<std::unique_ptr<ReportPages>> openPages(const PreparedReport& report) {
    QElapsedTimer clock;
    clock.start();
    db::Result<std::unique_ptr<ReportPages>> pages = ReportPages::open(report);
    if (!pages) return pages.error();
    if (db::Status status = (*pages)->countUntilReady(0); status.failed()) return status.error();
    if (db::Status status = (*pages)->countFor(clock, kCountingBeforeOpening); status.failed())
        return status.error();
    return pages;
}

}  // namespace

db::Status CellarReportEngine::previewReport(QWidget* owner) {
    db::Result<PreparedReport> report = prepared();
    if (!report) return report.error();
    // The first page of a large cellar takes a moment; the pointer says so meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    db::Result<std::unique_ptr<ReportPages>> pages = openPages(*report);
    QGuiApplication::restoreOverrideCursor();
    if (!pages) return pages.error();
    auto* preview = new ReportPreview(std::move(pages).value(), prompter_, owner);
    preview->show();
    return {};
}

}  // namespace vt::reportengine
