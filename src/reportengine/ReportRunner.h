#pragma once

#include <QDate>
#include <QLocale>

#include "db/Error.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportEngine.h"

namespace vt::reportengine {

struct RunSettings {
    QLocale locale;
    QDate printed;  // the date the pages show
    // The folder of the cellar the report file names; empty for the report file's own
    // folder, where a portable program keeps both.
    QString cellarFolder;
};

// Everything a report run does short of showing it: reads the report file, fills its
// formula fields, reads the selected bottles from the cellar the file names (on a
// read-only connection of its own) in the order of the sort fields, then the file's
// stored sort, then the hidden key, and lays them out on pages. A fault anywhere is an
// error whose message says in words what failed.
db::Result<ReportDocument> makeReport(const ReportRun& run, const RunSettings& settings);

}  // namespace vt::reportengine
