#include "reportengine/ReportRunner.h"

#include <QFileInfo>

#include "data/Cellar.h"
#include "data/ProgramFolder.h"
#include "db/Query.h"
#include "db/Sqlite.h"
#include "reportengine/Formula.h"
#include "reportengine/ReportLayout.h"

namespace vt::reportengine {

namespace {

constexpr int kSortFieldCount = 4;

QString quotedName(const QString& name) {
    return u'"' + name + u'"';
}

// The folder and the name of the report file, however its path is written: the report
// dialog joins the program folder and the name with a backslash.
std::pair<QString, QString> splitReportPath(const QString& path) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0) return {QStringLiteral("."), path};
    return {cut == 0 ? path.left(1) : path.left(cut), path.mid(cut + 1)};
}

db::Status applyFormulas(const ReportRun& run, ReportDefinition& definition,
                         const QString& fileName) {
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

db::Result<std::vector<SortField>> sortOrder(const ReportRun& run,
                                             const ReportDefinition& definition) {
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
    texts << definition.sortFields;
    for (const QString& text : texts) {
        db::Result<SortField> field = parseSortField(text);
        if (!field) return field.error();
        order.push_back(*field);
    }
    return order;
}

struct ReportQuery {
    db::CompiledQuery query;
    QString groupField;
};

db::Result<ReportQuery> compileReportQuery(const ReportRun& run,
                                           const ReportDefinition& definition) {
    const db::Catalog& catalog = data::cellarCatalog();
    const QString selectionText = run.selectionFormula.value_or(definition.selection);
    db::Result<db::ExprPtr> selection = parseSelectionFormula(selectionText);
    if (!selection) {
        return db::Error{selection.error().code,
                         QStringLiteral("%1\nThe selection formula is: %2")
                             .arg(selection.error().message, selectionText)};
    }
    db::Result<std::vector<SortField>> order = sortOrder(run, definition);
    if (!order) return order.error();

    ReportQuery report;
    if (definition.groupByFirstSort && !order->empty()) report.groupField = order->front().column;
    QStringList columns;
    for (const ReportColumn& column : definition.columns) columns << quotedName(column.field);
    if (!report.groupField.isEmpty()) columns << quotedName(report.groupField);
    QString& sql = report.query.sql;
    sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), quotedName(catalog.table));
    if (*selection) {
        sql += QStringLiteral(" WHERE ") +
               db::compileCondition(**selection, catalog, report.query.params);
    }
    QStringList terms;
    for (const SortField& field : *order) {
        terms << quotedName(field.column) +
                     (field.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    terms << quotedName(catalog.keyColumn);
    sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    return report;
}

db::Result<ReportRows> readRows(const QString& databasePath, const ReportQuery& report) {
    db::Database cellar;
    if (db::Status status = cellar.open(databasePath, db::Database::OpenMode::ExistingReadOnly)) {
        return db::Error{status->code,
                         QStringLiteral("The cellar %1 cannot be opened for the report: %2")
                             .arg(QFileInfo(databasePath).fileName(), status->message)};
    }
    db::Result<db::Statement> statement = cellar.prepare(report.query.sql);
    if (!statement) return statement.error();
    if (db::Status status = statement.value().bindAll(report.query.params)) return *status;
    ReportRows rows;
    rows.groupField = report.groupField;
    const int width = statement->columnCount();
    for (;;) {
        db::Result<bool> more = statement.value().step();
        if (!more) return more.error();
        if (!*more) break;
        std::vector<QVariant>& row = rows.rows.emplace_back();
        row.reserve(size_t(width));
        for (int c = 0; c < width; ++c) row.push_back(statement->value(c));
    }
    return rows;
}

}  // namespace

db::Result<ReportDocument> makeReport(const ReportRun& run, const RunSettings& settings) {
    if (run.reportFile.isEmpty()) {
        return db::Error{db::ErrFileNotFound,
                         QStringLiteral("No report file has been chosen for the report.")};
    }
    const auto [folder, name] = splitReportPath(run.reportFile);
    db::Result<ReportDefinition> definition =
        readReportDefinition(data::findProgramFile(folder, name));
    if (!definition) return definition.error();
    if (db::Status status = applyFormulas(run, definition.value(), name)) return *status;
    db::Result<ReportQuery> query = compileReportQuery(run, *definition);
    if (!query) return query.error();
    const QString cellarFolder = settings.cellarFolder.isEmpty() ? folder : settings.cellarFolder;
    db::Result<ReportRows> rows =
        readRows(data::findProgramFile(cellarFolder, definition->databaseFile), *query);
    if (!rows) return rows.error();
    const LayoutSettings layout{definition->formula(QStringLiteral("PDB")),
                                definition->formula(QStringLiteral("norecords")), settings.printed,
                                settings.locale};
    return layOutReport(*definition, *rows, layout);
}

}  // namespace vt::reportengine
