#pragma once

#include <QDate>
#include <QLocale>
#include <memory>

#include "db/Error.h"
#include "db/Query.h"
#include "reportengine/PageModel.h"
#include "reportengine/ReportDefinition.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportLayout.h"

namespace vt::reportengine {

struct RunSettings {
    QLocale locale;
    QDate printed;  // the date the pages show
    // The folder of the cellar the report file names; empty for the report file's own
    // folder, where a portable program keeps both.
    QString cellarFolder;
};

// A report run made ready: its definition with the formula fields filled, the statement
// that selects its bottles in order, and the cellar it reads.
struct PreparedReport {
    ReportDefinition definition;
    LayoutSettings layout;
    QString groupField;    // "" when the report is not grouped
    QString databasePath;  // the cellar
    QString columns;       // the selected columns, for SELECT
    QString table;         // what the rows are read FROM: the quoted table, or a view of it
    QString condition;     // "" for every bottle; else with its parameters
    QVariantList params;
    QString order;      // the ORDER BY terms, the hidden key last
    QString keyColumn;  // quoted

    // The statement of the bottles in report order; with the hidden key as a last column
    // when asked.
    db::CompiledQuery rowsQuery(bool withKey = false) const;
    // The statement of one bottle by its hidden key: the columns of rowsQuery().
    QString rowByKeySql() const;
    // The hidden keys of the bottles in report order.
    db::CompiledQuery keysQuery() const;
};

// Reads the report file and fills its formula fields, and compiles the selection and the
// sort: the sort fields of the run, then the file's stored sort, then the hidden key. A
// fault is an error whose message says in words what failed.
db::Result<PreparedReport> prepareReport(const ReportRun& run, const RunSettings& settings);

// The bottles of a report read with one streamed statement on a read-only connection of
// their own, each as it is asked for; a bottle that cannot be read is an error.
class ReportCursor : public RowSource {
public:
    ~ReportCursor() override;
    // Opens the cellar and starts the statement; with the hidden key read beside each
    // bottle when asked (lastKey()).
    static db::Result<std::unique_ptr<ReportCursor>> open(const PreparedReport& report,
                                                          bool withKey = false);
    db::Result<bool> next(std::vector<QVariant>& row) override;
    qint64 lastKey() const { return lastKey_; }

private:
    struct Connection;
    explicit ReportCursor(std::unique_ptr<Connection> connection, QString cellarName, bool withKey);

    std::unique_ptr<Connection> connection_;
    QString cellarName_;
    bool withKey_ = false;
    qint64 lastKey_ = 0;
};

// The number of pages the report fills: a pass that measures the bottles and builds no
// page.
db::Result<int> countPages(const PreparedReport& report);

// Lays the report out page by page, handing each page, with its foot of `pageCount`
// pages, to the sink as soon as it is laid out; no more when the sink says so.
db::Status streamPages(const PreparedReport& report, int pageCount, const PageSink& sink);

// Everything a report run does short of showing it: reads the report file, fills its
// formula fields, reads the selected bottles from the cellar the file names (on a
// read-only connection of its own) in the order of the sort fields, then the file's
// stored sort, then the hidden key, and lays them out on pages, every page kept. A fault
// anywhere is an error whose message says in words what failed.
db::Result<ReportDocument> makeReport(const ReportRun& run, const RunSettings& settings);

}  // namespace vt::reportengine
