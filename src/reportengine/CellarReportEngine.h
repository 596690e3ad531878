#pragma once

#include <QDate>
#include <QLocale>
#include <functional>

#include "reportengine/PageModel.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportRunner.h"

namespace vt::platform {
class Prompter;
}

namespace vt::reportengine {

// The program's report engine: keeps the settings of a run, and at the preview reads the
// report file and the cellar, lays the report out and shows it in a preview window.
class CellarReportEngine : public CollectingReportEngine {
public:
    using Today = std::function<QDate()>;

    // The prompter tells the preview window's own failures (a PDF that cannot be written).
    explicit CellarReportEngine(platform::Prompter* prompter, QLocale locale = QLocale(),
                                Today today = &QDate::currentDate);

    // The run laid out on pages, without any window: what the preview shows, every page
    // kept. For a report of a few pages; a long one streams from prepared().
    db::Result<ReportDocument> document() const;
    // The run made ready to be laid out page by page (writePdf, streamPages).
    db::Result<PreparedReport> prepared() const;
    // Where the cellar that report files name lies, when not beside the report files.
    void setCellarFolder(const QString& folder) { cellarFolder_ = folder; }

    db::Status previewReport(QWidget* owner) override;

private:
    platform::Prompter* prompter_;
    QLocale locale_;
    Today today_;
    QString cellarFolder_;
};

}  // namespace vt::reportengine
