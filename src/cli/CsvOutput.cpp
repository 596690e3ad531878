#include "cli/CsvOutput.h"

#include "cli/StandardOutput.h"
#include "data/Cellar.h"

namespace vt::cli {

namespace {

// Gathers CSV lines and writes them to standard output in large blocks.
class CsvWriter {
public:
    ~CsvWriter() { flush(); }

    // False once the output has failed: the rows after it would be lost too.
    bool good() const { return good_; }

    void writeHeader(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0) buffer_ += ',';
            const qsizetype start = buffer_.size();
            buffer_ += names[i].toUtf8();
            quoteIfNeeded(start);
        }
        endLine();
    }

    // One line of the statement's row, every value as a field shows it.
    void writeRow(const db::Statement& row) {
        for (int c = 0; c < row.columnCount(); ++c) {
            if (c > 0) buffer_ += ',';
            const qsizetype start = buffer_.size();
            row.appendUtf8(c, buffer_);
            quoteIfNeeded(start);
        }
        endLine();
    }

private:
    static constexpr qsizetype kFlushSize = 1 << 16;

    void endLine() {
        buffer_ += '\n';
        if (buffer_.size() > kFlushSize) flush();
    }

    void flush() {
        good_ = writeOut(buffer_) && good_;
        buffer_.clear();
    }

    // The field written from `start` to the end of the buffer, quoted when it must be.
    void quoteIfNeeded(qsizetype start) {
        const QByteArrayView field = QByteArrayView(buffer_).sliced(start);
        for (char c : field) {
            if (c == ',' || c == '"' || c == '\n' || c == '\r') {
                const QByteArray quoted = '"' + field.toByteArray().replace('"', "\"\"") + '"';
                buffer_.truncate(start);
                buffer_ += quoted;
                return;
            }
        }
    }

    QByteArray buffer_;
    bool good_ = true;
};

db::Status printRows(db::Statement& rows, const QStringList& header) {
    CsvWriter csv;
    csv.writeHeader(header);
    for (;;) {
        db::Result<bool> more = rows.step();
        if (!more) return more.error();
        if (!*more || !csv.good()) return {};
        csv.writeRow(rows);
    }
}

db::Status printStoredQuery(db::Database& db, const QString& name) {
    db::Result<db::Statement> rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
    if (!rows) return rows.error();
    QStringList header;
    for (int c = 0; c < rows->columnCount(); ++c) header << rows->columnName(c);
    return printRows(rows.value(), header);
}

// The cellar's catalog with the key as a first column, for the select list of a view that
// shows it. The record source was parsed against the cellar's own catalog, so no query
// names the key through this one.
const db::Catalog& catalogWithKeyFirst() {
    static const db::Catalog catalog = [] {
        db::Catalog keyed = data::cellarCatalog();
        keyed.columns.prepend(keyed.keyColumn);
        return keyed;
    }();
    return catalog;
}

// The view's one statement, stepped as SQLite hands the rows over: no read a row.
db::Status printTableRows(db::Database& db, const db::RecordSource& source, KeyColumn key) {
    const db::Catalog& catalog =
        key == KeyColumn::Shown ? catalogWithKeyFirst() : data::cellarCatalog();
    const db::CompiledQuery query = db::compileRowsQuery(source, catalog);
    db::Result<db::Statement> rows = db.prepare(query.sql);
    if (!rows) return rows.error();
    if (db::Status status = rows.value().bindAll(query.params); status.failed()) return status;
    return printRows(rows.value(), catalog.columns);
}

}  // namespace

db::Status printRecordSourceAsCsv(db::Database& db, const db::RecordSource& source, KeyColumn key) {
    return source.storedQuery.isEmpty() ? printTableRows(db, source, key)
                                        : printStoredQuery(db, source.storedQuery);
}

}  // namespace vt::cli
