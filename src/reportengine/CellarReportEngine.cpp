#include "reportengine/CellarReportEngine.h"

#include <QGuiApplication>

#include "reportengine/ReportPreview.h"
#include "reportengine/ReportRunner.h"

namespace vt::reportengine {

CellarReportEngine::CellarReportEngine(platform::Prompter* prompter, QLocale locale, Today today)
    : prompter_(prompter), locale_(std::move(locale)), today_(std::move(today)) {}

db::Result<ReportDocument> CellarReportEngine::document() const {
    return makeReport(run(), RunSettings{locale_, today_(), cellarFolder_});
}

db::Status CellarReportEngine::previewReport(QWidget* owner) {
    // A large cellar takes a moment to lay out; the pointer says so meanwhile.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    db::Result<ReportDocument> report = document();
    QGuiApplication::restoreOverrideCursor();
    if (!report) return report.error();
    auto* preview = new ReportPreview(std::move(report).value(), prompter_, owner);
    preview->show();
    return {};
}

}  // namespace vt::reportengine
