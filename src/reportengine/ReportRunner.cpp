/*
 * Turns a report run into the SQL text and layout settings a report needs, then reads the selected
 * bottles and lays them out. prepareReport reads the report file, applies the run's formula
 * fields, and compiles the selection and sort into the plain strings of PreparedReport: columns,
 * condition with its params, order and key column. selectInReportOrder joins those strings into
 * one SELECT. ReportCursor opens its own read-only connection to the cellar and steps that
 * statement one row per call. countPages, streamPages and makeReport each open a fresh cursor and
 * run a layout pass over it.
 */
#include "reportengine/ReportRunner.h"

#include <QFileInfo>

#include "data/ProgramFolder.h"
#include "data/ReportTables.h"
#include "db/Query.h"
#include "db/Sqlite.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportLayout.h"

namespace vt::reportengine {

namespace {

// The run's sort field indices are accepted from 0 to 3.
constexpr int kSortFieldCount = 4;

// Double quotes make SQL read the name as an identifier, so Year becomes "Year".
QString quotedName(const QString& name) {
    return u'"' + name + u'"';
}

// The folder and the name of the report file, however its path is written: the report
// dialog joins the program folder and the name with a backslash.
std::pair<QString, QString> splitReportPath(const QString& path) {
    // Either kind of slash may be last. For "C:\prog\custm.rpt" the folder is "C:\prog" and the
    // name is "custm.rpt". For "/x.rpt" the folder is "/", so the root does not become an empty
    // folder.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0) return {QStringLiteral("."), path};
    return {cut == 0 ? path.left(1) : path.left(cut), path.mid(cut + 1)};
}

db::Status applyFormulas(const ReportRun& run, ReportDefinition& definition,
                         const QString& fileName) {
    // The first bad or unknown setting stops the run. Names are matched without regard to case, so
    // an unknown name fails the whole report instead of being ignored.
    for (const auto& [index, text] : run.formulas) {
        const std::optional<FormulaSetting> setting = readFormulaText(text);
        if (!setting) {
            return db::Error{db::ErrSyntax,
                             QStringLiteral("The formula field setting %1 cannot be read: it is a "
                                            "name, \"=\" and a text in double quotes.")
                                 .arg(text)};
        }
        const bool known = std::any_of(
            definition.formulas.begin(), definition.formulas.end(), [&](const auto& field) {
                return field.first.compare(setting->name, Qt::CaseInsensitive) == 0;
            });
        if (!known) {
            return db::Error{db::ErrUnknownName,
                             QStringLiteral("The report file %1 has no formula field named %2.")
                                 .arg(fileName, setting->name)};
        }
        definition.setFormula(setting->name, setting->value);
    }
    return {};
}

// Every index is checked before any sort text is parsed, and the first field that does not parse
// against the catalog ends the call.
db::Result<std::vector<SortField>> sortOrder(const ReportRun& run,
                                             const ReportDefinition& definition,
                                             const db::Catalog& catalog) {
    std::vector<SortField> order;
    QStringList texts;
    for (const auto& [index, text] : run.sortFields) {
        if (index < 0 || index >= kSortFieldCount) {
            return db::Error{db::ErrSyntax,
                             QStringLiteral("A report is sorted by at most four fields; sort "
                                            "field %1 cannot be used.")
                                 .arg(index)};
        }
        texts << text;
    }
    // The file's stored sort follows the run's fields, so the run's fields lead the order and the
    // stored ones only break their ties.
    texts << definition.sortFields;
    for (const QString& text : texts) {
        db::Result<SortField> field = parseSortField(text, catalog);
        if (!field) return field.error();
        order.push_back(*field);
    }
    return order;
}

// What the rows are grouped by: the grouping field, or the year and month of its date.
QString groupValue(const PreparedReport& report) {
    // For a date held as text such as 2021-03-15, substr(..., 1, 7) yields 2021-03, so all bottles
    // of a month share one group value.
    const QString field = quotedName(report.groupField);
    return report.definition.groupByMonth ? QStringLiteral("substr(%1, 1, 7)").arg(field) : field;
}

db::Status compileQuery(const ReportRun& run, PreparedReport& report) {
    // The definition's table supplies the catalog that both the selection and the sort fields are
    // parsed against.
    const db::Catalog& catalog = data::findReportTable(report.definition.table)->catalog;
    // A selection formula given by the run, even an empty one, replaces the file's own. A parse
    // error is returned with the formula text added to its message.
    const QString selectionText = run.selectionFormula.value_or(report.definition.selection);
    db::Result<db::ExprPtr> selection = parseSelectionFormula(selectionText, catalog);
    if (!selection) {
        return db::Error{selection.error().code,
                         QStringLiteral("%1\nThe selection formula is: %2")
                             .arg(selection.error().message, selectionText)};
    }
    db::Result<std::vector<SortField>> order = sortOrder(run, report.definition, catalog);
    if (!order) return order.error();

    // Grouping follows the first sort column, which is the run's first sort field when the run
    // gives one. With no sort at all the report stays ungrouped.
    if (report.definition.groupByFirstSort && !order->empty())
        report.groupField = order->front().column;
    QStringList columns;
    for (const ReportColumn& column : report.definition.columns)
        columns << quotedName(column.field);
    // The group value is selected after all the definition's columns, as the last column of a row.
    if (!report.groupField.isEmpty()) columns << groupValue(report);
    report.columns = columns.join(u',');
    report.keyColumn = quotedName(catalog.keyColumn);
    // A null expression means every bottle, so the condition stays empty and no WHERE is written.
    // compileCondition appends the values it uses to report.params.
    if (*selection) report.condition = db::compileCondition(**selection, catalog, report.params);
    QStringList terms;
    for (const SortField& field : *order) {
        terms << quotedName(field.column) +
                     (field.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    // The hidden key as the final term makes the order total. The separate queries of the counting
    // pass and the page pass therefore return tied bottles in the same order.
    terms << report.keyColumn;
    report.order = terms.join(QStringLiteral(", "));
    return {};
}

QString cellarName(const PreparedReport& report) {
    return QFileInfo(report.databasePath).fileName();
}

// The connection opens an existing file only, read-only. A failure message names the cellar by its
// file name.
db::Result<db::Database> openCellar(const PreparedReport& report) {
    db::Database cellar;
    if (db::Status status =
            cellar.open(report.databasePath, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return db::Error{status.error().code,
                         QStringLiteral("The cellar %1 cannot be opened for the report: %2")
                             .arg(cellarName(report), status.error().message)};
    }
    return cellar;
}

// For example: SELECT "Name","Year" FROM <table> WHERE <condition> ORDER BY "Year" DESC, <key>.
// The WHERE part is left out when the condition is empty.
db::CompiledQuery selectInReportOrder(const PreparedReport& report, const QString& list) {
    db::CompiledQuery query;
    query.sql = QStringLiteral("SELECT %1 FROM %2").arg(list, report.table);
    if (!report.condition.isEmpty()) query.sql += QStringLiteral(" WHERE ") + report.condition;
    query.sql += QStringLiteral(" ORDER BY ") + report.order;
    query.params = report.params;
    return query;
}

}  // namespace

db::CompiledQuery PreparedReport::rowsQuery(bool withKey) const {
    // The key is added after all other columns, which is where ReportCursor::next reads it.
    return selectInReportOrder(*this, withKey ? columns + u',' + keyColumn : columns);
}

QString PreparedReport::rowByKeySql() const {
    // This takes no condition and no order, and its one ? parameter is bound to the key.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns, table, keyColumn);
}

db::CompiledQuery PreparedReport::keysQuery() const {
    return selectInReportOrder(*this, keyColumn);
}

// The steps run in a set order: read the definition, apply the formulas, compile the query, then
// find the cellar and its rows table. Each one needs what the step before it filled.
db::Result<PreparedReport> prepareReport(const ReportRun& run, const RunSettings& settings) {
    if (run.reportFile.isEmpty()) {
        return db::Error{db::ErrFileNotFound,
                         QStringLiteral("No report file has been chosen for the report.")};
    }
    const auto [folder, name] = splitReportPath(run.reportFile);
    db::Result<ReportDefinition> definition =
        readReportDefinition(data::findProgramFile(folder, name));
    if (!definition) return definition.error();
    PreparedReport report;
    report.definition = std::move(definition).value();
    if (db::Status status = applyFormulas(run, report.definition, name); status.failed())
        return status.error();
    if (db::Status status = compileQuery(run, report); status.failed()) return status.error();
    // An empty cellar folder means the cellar is looked for beside the report file.
    const QString cellarFolder = settings.cellarFolder.isEmpty() ? folder : settings.cellarFolder;
    report.databasePath = data::findProgramFile(cellarFolder, report.definition.databaseFile);
    // The history's rows depend on the cellar: one without the history yet has none.
    db::Result<QString> rows =
        data::reportRowsIn(*data::findReportTable(report.definition.table), report.databasePath);
    if (!rows) return rows.error();
    report.table = *rows;
    // The PDB and norecords fields are read after applyFormulas, so the values set by the run
    // reach the layout.
    report.layout = LayoutSettings{report.definition.formula(QStringLiteral("PDB")),
                                   report.definition.formula(QStringLiteral("norecords")),
                                   settings.printed, settings.locale};
    return report;
}

// Members are destroyed in reverse order, so the statement is finalized before its database
// closes.
struct ReportCursor::Connection {
    db::Database cellar;
    db::Statement rows;
};

ReportCursor::ReportCursor(std::unique_ptr<Connection> connection, QString cellarName, bool withKey)
    : connection_(std::move(connection)), cellarName_(std::move(cellarName)), withKey_(withKey) {}

ReportCursor::~ReportCursor() = default;

db::Result<std::unique_ptr<ReportCursor>> ReportCursor::open(const PreparedReport& report,
                                                             bool withKey) {
    // Each cursor gets a connection of its own, so the counting and page passes never share a
    // statement.
    auto connection = std::make_unique<Connection>();
    db::Result<db::Database> cellar = openCellar(report);
    if (!cellar) return cellar.error();
    connection->cellar = std::move(cellar).value();
    const db::CompiledQuery query = report.rowsQuery(withKey);
    db::Result<db::Statement> statement = connection->cellar.prepare(query.sql);
    if (!statement) return statement.error();
    connection->rows = std::move(statement).value();
    if (db::Status status = connection->rows.bindAll(query.params); status.failed())
        return status.error();
    return std::unique_ptr<ReportCursor>(
        new ReportCursor(std::move(connection), cellarName(report), withKey));
}

// At the end of the rows it returns false and leaves the row untouched. A failed step is an error
// naming the cellar.
db::Result<bool> ReportCursor::next(std::vector<QVariant>& row) {
    db::Statement& rows = connection_->rows;
    const db::Result<bool> more = rows.step();
    if (!more) {
        // The pages so far stand on bottles read; a report short of the rest would be wrong.
        return db::Error{more.error().code,
                         QStringLiteral("The cellar %1 could not be read to the end for the "
                                        "report: %2")
                             .arg(cellarName_, more.error().message)};
    }
    if (!*more) return false;
    // The hidden key is not part of the row. With three selected columns plus the key, the row
    // holds 3 values and the key is column 3.
    const int width = rows.columnCount() - (withKey_ ? 1 : 0);
    row.resize(size_t(width));
    for (int c = 0; c < width; ++c) row[size_t(c)] = rows.value(c);
    if (withKey_) lastKey_ = rows.int64(width);
    return true;
}

// The count mode builds no pages, and pagesBegun is the number of pages the bottles would fill.
db::Result<int> countPages(const PreparedReport& report) {
    db::Result<std::unique_ptr<ReportCursor>> rows = ReportCursor::open(report);
    if (!rows) return rows.error();
    PageLayouter layouter(report.definition, report.groupField, report.layout,
                          PageLayouter::Mode::Count);
    if (db::Status status = layouter.layOut(**rows); status.failed()) return status.error();
    return layouter.pagesBegun();
}

db::Status streamPages(const PreparedReport& report, int pageCount, const PageSink& sink) {
    db::Result<std::unique_ptr<ReportCursor>> rows = ReportCursor::open(report);
    if (!rows) return rows.error();
    PageLayouter layouter(report.definition, report.groupField, report.layout,
                          PageLayouter::Mode::Pages);
    // Giving the count up front lets each page's foot show the total while pages are still being
    // handed out.
    layouter.setPageCount(pageCount);
    layouter.setSink(sink);
    return layouter.layOut(**rows);
}

db::Result<ReportDocument> makeReport(const ReportRun& run, const RunSettings& settings) {
    db::Result<PreparedReport> report = prepareReport(run, settings);
    if (!report) return report.error();
    db::Result<std::unique_ptr<ReportCursor>> rows = ReportCursor::open(*report);
    if (!rows) return rows.error();
    // Unlike streamPages, this keeps every page in the returned document.
    return layOutReport(report->definition, report->groupField, report->layout, **rows);
}

}  // namespace vt::reportengine
