#include "exchange/CsvExport.h"

#include <QIODevice>
#include <vector>

#include "data/Cellar.h"
#include "data/LocaleDates.h"
#include "db/Query.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

constexpr qsizetype kFlushSize = 1 << 16;
constexpr qint64 kProgressStep = 1000;

// The cellar column each of the service's columns is read from, in the service's order;
// its Location stays empty.
const char* const kServiceSources[] = {"Winery", "Type",   "Year",   "Appelation", "PurchasePlace",
                                       "Cost",   "Stock",  "PDate",  "value",      nullptr,
                                       "Cellar", "Rating", "Mature", "Comments"};
constexpr int kEmpty = -1;

// Where a column stands in a row read: every export reads the cellar's columns in the
// table's order.
int columnOf(const char* name) {
    return name ? int(data::cellarColumns().indexOf(QLatin1StringView(name))) : kEmpty;
}

const QString kNonVintage = QStringLiteral("1001");

QString selectStatement(const ExportRequest& request, QVariantList& params,
                        std::optional<db::Error>& error) {
    const db::Catalog& catalog = data::cellarCatalog();
    if (request.recordSource.trimmed().isEmpty()) {
        QStringList columns;
        for (const QString& column : catalog.columns)
            columns << QStringLiteral("\"%1\"").arg(column);
        return QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\"")
            .arg(columns.join(u','), catalog.table, catalog.keyColumn);
    }
    const db::Result<db::RecordSource> source =
        db::parseRecordSource(request.recordSource, catalog);
    if (!source) {
        error = source.error();
        return {};
    }
    if (!source->storedQuery.isEmpty()) {
        error =
            db::Error{db::ErrSyntax, QStringLiteral("A stored query holds no bottles to export: %1")
                                         .arg(source->storedQuery)};
        return {};
    }
    db::CompiledQuery query = db::compileRowsQuery(*source, catalog);
    params = std::move(query.params);
    return query.sql;
}

class LineWriter {
public:
    explicit LineWriter(QIODevice& out) : out_(out) {}

    void field(QByteArrayView utf8) {
        separate();
        appendCsvField(line_, utf8);
    }
    // A column of the row, its bytes straight from SQLite.
    void column(const db::Statement& row, int column) {
        separate();
        const qsizetype start = line_.size();
        row.appendUtf8(column, line_);
        finishCsvField(line_, start);
    }
    db::Status endLine() {
        line_ += kLineEnd;
        first_ = true;
        return line_.size() > kFlushSize ? flush() : db::Status();
    }
    db::Status flush() {
        if (!line_.isEmpty() && out_.write(line_) != line_.size()) {
            return db::Error{
                1, QStringLiteral("The file cannot be written: %1").arg(out_.errorString())};
        }
        line_.clear();
        return {};
    }

private:
    void separate() {
        if (!first_) line_ += ',';
        first_ = false;
    }
    QIODevice& out_;
    QByteArray line_;
    bool first_ = true;
};

void writeServiceRow(const db::Statement& row, LineWriter& line) {
    static const std::vector<int> order = [] {
        std::vector<int> columns;
        for (const char* name : kServiceSources) columns.push_back(columnOf(name));
        return columns;
    }();
    static const int year = columnOf("Year");
    static const int purchased = columnOf("PDate");
    for (const int column : order) {
        if (column == kEmpty) {
            line.field({});
        } else if (column == year && row.isNull(year)) {
            line.field(kNonVintage.toUtf8());
        } else if (column == purchased) {
            line.field(serviceDate(row.text(purchased)).toUtf8());
        } else {
            line.column(row, column);
        }
    }
}

}  // namespace

QString serviceDate(const QString& stored) {
    const std::optional<QDate> date = data::fromStoredDate(stored);
    if (!date) return stored;
    return QStringLiteral("%1/%2/%3").arg(date->month()).arg(date->day()).arg(date->year());
}

db::Result<qint64> exportBottles(db::Database& cellar, const ExportRequest& request, QIODevice& out,
                                 const ExportProgress& progress) {
    QVariantList params;
    std::optional<db::Error> error;
    const QString sql = selectStatement(request, params, error);
    if (error) return *error;
    db::Result<db::Statement> rows = cellar.prepare(sql);
    if (!rows) return rows.error();
    if (db::Status status = rows.value().bindAll(params); status.failed()) return status.error();

    LineWriter line(out);
    const QStringList& header =
        request.columns == ColumnSet::Service ? serviceColumns() : bottleFields();
    for (const QString& name : header) line.field(name.toUtf8());
    if (db::Status status = line.endLine(); status.failed()) return status.error();
    qint64 written = 0;
    for (;;) {
        if (progress && written % kProgressStep == 0 && !progress(written)) {
            return db::Error{kImportCancelled, QStringLiteral("The export was cancelled.")};
        }
        db::Result<bool> more = rows.value().step();
        if (!more) return more.error();
        if (!*more) break;
        if (request.columns == ColumnSet::Service) {
            writeServiceRow(rows.value(), line);
        } else {
            for (int column = 0; column < header.size(); ++column)
                line.column(rows.value(), column);
        }
        if (db::Status status = line.endLine(); status.failed()) return status.error();
        ++written;
    }
    if (db::Status status = line.flush(); status.failed()) return status.error();
    return written;
}

db::Result<qint64> exportBottlesToFile(db::Database& cellar, const ExportRequest& request,
                                       const QString& path, const ExportProgress& progress) {
    std::optional<db::Result<qint64>> exported;
    const platform::FileStatus file = platform::writeOutputFile(path, [&](QIODevice& out) {
        exported = exportBottles(cellar, request, out, progress);
        return bool(*exported);
    });
    if (file && !file->message.isEmpty()) return db::Error{1, file->message};
    return *exported;
}

}  // namespace vt::exchange
