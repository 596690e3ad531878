#include "data/ReportTables.h"

#include <QStringList>
#include <array>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"

namespace vt::data {
namespace {

struct HistoryReportColumn {
    const char* name;
    QString expression;  // over the history's own columns
    bool figures = false;
};

QString quoted(const QString& name) {
    return u'"' + name + u'"';
}

// The reason's caption for its stored keyword; a keyword the program does not know reads
// as "Other", as the history window reads it.
QString reasonCaptionSql() {
    QString sql = QStringLiteral("CASE lower(Reason)");
    for (const TakeOutReason reason : takeOutReasons()) {
        sql += QStringLiteral(" WHEN '%1' THEN '%2'")
                   .arg(reasonKeyword(reason), reasonCaption(reason));
    }
    return sql + QStringLiteral(" ELSE '%1' END").arg(reasonCaption(TakeOutReason::Other));
}

// The vintage, the winery and the type, as far as the row has them: wineDescription's rule.
QString wineSql() {
    return QStringLiteral(
        "trim(coalesce(nullif(trim(Year), '') || ' ', '') || "
        "coalesce(nullif(trim(Winery), '') || ' ', '') || coalesce(trim(Type), ''))");
}

// The occasion and the note in one column, either alone when the other is empty.
QString remarkSql() {
    return QStringLiteral(
        "CASE WHEN nullif(trim(Occasion), '') IS NULL THEN Note "
        "WHEN nullif(trim(Note), '') IS NULL THEN Occasion "
        "ELSE Occasion || ' / ' || Note END");
}

const std::vector<HistoryReportColumn>& historyReportColumns() {
    static const std::vector<HistoryReportColumn> columns = {
        {"Date", QStringLiteral("Date")},
        {"Wine", wineSql()},
        {"Bottles", QStringLiteral("Bottles"), true},
        {"Reason", reasonCaptionSql()},
        {"Occasion", QStringLiteral("Occasion")},
        {"Note", QStringLiteral("Note")},
        {"Remark", remarkSql()},
        {"Rating", QStringLiteral("Rating"), true},
        {"Type", QStringLiteral("Type")},
        {"Winery", QStringLiteral("Winery")},
        {"Year", QStringLiteral("Year")},
        {"Appelation", QStringLiteral("Appelation")},
        {"Cellar", QStringLiteral("Cellar")},
        {"Cost", QStringLiteral("Cost"), true},
        {"value", QStringLiteral("value"), true},
        // What the bottles of the row were worth, at their cost and at their value.
        {"AtCost", QStringLiteral("Cost * Bottles"), true},
        {"AtValue", QStringLiteral("value * Bottles"), true},
    };
    return columns;
}

QString historyRows(bool empty) {
    QStringList selected{empty ? QStringLiteral("NULL AS ID") : QStringLiteral("ID")};
    for (const HistoryReportColumn& column : historyReportColumns()) {
        const QString expression = empty ? QStringLiteral("NULL") : column.expression;
        selected << expression + QStringLiteral(" AS ") + quoted(QLatin1String(column.name));
    }
    const QString from =
        empty ? QStringLiteral(" WHERE 0") : QStringLiteral(" FROM ") + kHistoryTable;
    return QStringLiteral("(SELECT ") + selected.join(QStringLiteral(", ")) + from +
           QStringLiteral(") AS ") + kHistoryTable;
}

ReportTable makeHistoryTable() {
    ReportTable table;
    table.catalog.table = kHistoryTable;
    table.catalog.keyColumn = QStringLiteral("ID");
    for (const HistoryReportColumn& column : historyReportColumns()) {
        table.catalog.columns << QLatin1String(column.name);
        if (column.figures) table.catalog.numericColumns << QLatin1String(column.name);
    }
    table.rows = historyRows(false);
    return table;
}

}  // namespace

const ReportTable& bottleReportTable() {
    static const ReportTable table{cellarCatalog(), quoted(cellarCatalog().table)};
    return table;
}

const ReportTable& historyReportTable() {
    static const ReportTable table = makeHistoryTable();
    return table;
}

const ReportTable* findReportTable(const QString& name) {
    for (const ReportTable* table : {&bottleReportTable(), &historyReportTable()}) {
        if (table->catalog.table.compare(name, Qt::CaseInsensitive) == 0) return table;
    }
    return nullptr;
}

db::Result<QString> reportRowsIn(const ReportTable& table, const QString& cellarPath) {
    if (&table != &historyReportTable()) return table.rows;
    db::Database cellar;
    // A cellar that cannot be opened is said by the report's own reading, in its words.
    if (cellar.open(cellarPath, db::Database::OpenMode::ExistingReadOnly).failed())
        return table.rows;
    if (!hasHistoryTable(cellar)) return historyRows(true);
    if (db::Status status = requireHistoryTable(cellar); status.failed()) return status.error();
    return table.rows;
}

}  // namespace vt::data
