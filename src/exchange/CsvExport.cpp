/*
 * Writes a cellar's bottles as CSV. selectStatement builds one query over the cellar's columns
 * plus its key, either the whole table in key order or a parsed record source; writeBottles steps
 * through it and hands each row to writeRow, which emits it through LineWriter in the cellar's
 * field order or reordered into the service's columns. BesideBottles uses the key that sits one
 * past the cellar's columns to look up each bottle's details and, when asked, its front picture,
 * which PictureFolder writes as a file beside the CSV. exportBottlesToFile runs all this inside
 * platform::writeOutputFile; exportBottles has no path and so refuses pictures.
 */
#include "exchange/CsvExport.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <vector>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/LocaleDates.h"
#include "data/TableShape.h"
#include "db/Query.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

// LineWriter keeps appending whole lines to one buffer and writes it to the device only once it
// passes 64 KiB (1 << 16), so the device sees a few large writes rather than one per row.
constexpr qsizetype kFlushSize = 1 << 16;
// Progress is asked for when the count written is a multiple of this: at 0 before the first row,
// then at 1000, 2000 and so on.
constexpr qint64 kProgressStep = 1000;

// The cellar column each of the service's columns is read from, in the service's order;
// its Location stays empty.
const char* const kServiceSources[] = {"Winery", "Type",   "Year",   "Appelation", "PurchasePlace",
                                       "Cost",   "Stock",  "PDate",  "value",      nullptr,
                                       "Cellar", "Rating", "Mature", "Comments"};
// Marks a service column that has no cellar source (the nullptr entry); writeServiceRow writes an
// empty field for it.
constexpr int kEmpty = -1;

// Where a column stands in a row read: every export reads the cellar's columns in the
// table's order.
int columnOf(const char* name) {
    // indexOf gives -1 for a name missing from the cellar's columns, the same value as kEmpty, so
    // writeServiceRow would write such a column empty.
    return name ? int(data::cellarColumns().indexOf(QLatin1StringView(name))) : kEmpty;
}

// Written in place of a null Year in a service export; CsvImport clears this same text back to no
// year.
const QString kNonVintage = QStringLiteral("1001");

// The cellar's columns, then its key, by which the details of each bottle are looked up.
const db::Catalog& catalogWithKey() {
    // Built once on first use. Appending the key after the cellar's columns puts it at index
    // kKeyColumn in every row read with this catalog.
    static const db::Catalog catalog = [] {
        db::Catalog withKey = data::cellarCatalog();
        withKey.columns << withKey.keyColumn;
        return withKey;
    }();
    return catalog;
}
// The key follows all the cellar's columns, so its index equals their count; with 20 columns, the
// key is column 20.
const int kKeyColumn = int(data::cellarColumns().size());

// params and error are out-parameters. On failure error is set and an empty string is returned, so
// the caller must test error before it uses the SQL.
QString selectStatement(const ExportRequest& request, QVariantList& params,
                        std::optional<db::Error>& error) {
    const db::Catalog& catalog = data::cellarCatalog();
    // A blank or whitespace-only record source exports every bottle, ordered by the key column.
    if (request.recordSource.trimmed().isEmpty()) {
        QStringList columns;
        for (const QString& column : catalogWithKey().columns)
            columns << QStringLiteral("\"%1\"").arg(column);
        // Yields SELECT "A","B",…,"<key>" FROM "<table>" ORDER BY "<key>"; each name is wrapped in
        // double quotes but its contents are not escaped.
        return QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY \"%3\"")
            .arg(columns.join(u','), catalog.table, catalog.keyColumn);
    }
    const db::Result<db::RecordSource> source =
        db::parseRecordSource(request.recordSource, catalog);
    if (!source) {
        error = source.error();
        return {};
    }
    // A record source naming a stored query is refused with ErrSyntax rather than exported.
    if (!source->storedQuery.isEmpty()) {
        error =
            db::Error{db::ErrSyntax, QStringLiteral("A stored query holds no bottles to export: %1")
                                         .arg(source->storedQuery)};
        return {};
    }
    // Compiled against the catalog that carries the key, since writeRow reads the key at
    // kKeyColumn from every row, whichever branch made the statement.
    db::CompiledQuery query = db::compileRowsQuery(*source, catalogWithKey());
    params = std::move(query.params);
    return query.sql;
}

// Builds the output one field at a time: first_ says whether the next field needs a comma before
// it, and line_ holds lines not yet written to the device.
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
    // Resets first_ so the next field starts a new line. Below kFlushSize it only buffers, so the
    // caller must call flush() after the last line.
    db::Status endLine() {
        line_ += kLineEnd;
        first_ = true;
        return line_.size() > kFlushSize ? flush() : db::Status();
    }
    db::Status flush() {
        // A short write counts as failure, reported as error code 1 with the device's error
        // string; an empty buffer writes nothing.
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

// What is kept beside each bottle, looked up by its key; nothing in a cellar without the
// tables or with tables of those names that another program made.
class BesideBottles {
public:
    // With no details table, or one that detailsTableProblems objects to, both statements stay
    // empty, and each lookup then reports nothing found. The picture statement is prepared only
    // when pictures were asked for and the pictures table exists.
    static db::Result<BesideBottles> prepare(const db::Database& cellar, bool pictures) {
        BesideBottles beside;
        if (!data::hasTable(cellar, data::kDetailsTable) ||
            !data::detailsTableProblems(cellar).isEmpty()) {
            return beside;
        }
        db::Result<db::Statement> details = cellar.prepare(QStringLiteral(
            "SELECT DrinkBy, Size, Country, Region FROM details WHERE BottleID = ?"));
        if (!details) return details.error();
        beside.details_ = std::move(details).value();
        if (!pictures || !data::hasTable(cellar, data::kPicturesTable)) return beside;
        db::Result<db::Statement> front = cellar.prepare(
            QStringLiteral("SELECT Format, Image FROM pictures WHERE BottleID = ? AND Kind = "
                           "'front' ORDER BY Sequence, ID LIMIT 1"));
        if (!front) return front.error();
        beside.front_ = std::move(front).value();
        return beside;
    }

    // Writes exactly one field per detail column, empty when the bottle has no details row, so
    // every line keeps the header's width. The found row's columns are written by position, in the
    // order the SELECT lists them.
    db::Status writeDetails(qint64 bottleId, LineWriter& line) {
        const db::Result<bool> found = lookUp(details_, bottleId);
        if (!found) return found.error();
        // Counted once, on the first call; a static keeps the same count for every later call.
        static const qsizetype columns = data::detailsColumnNames().size();
        for (int column = 0; column < columns; ++column) {
            if (*found) {
                line.column(*details_, column);
            } else {
                line.field({});
            }
        }
        return {};
    }

    struct Picture {
        QString format;
        QByteArray bytes;
    };
    // Gives an empty optional when the bottle has no front picture or no picture statement was
    // prepared. Format and bytes come from the row the lookup stepped onto.
    db::Result<std::optional<Picture>> frontPicture(qint64 bottleId) {
        const db::Result<bool> found = lookUp(front_, bottleId);
        if (!found) return found.error();
        if (!*found) return std::optional<Picture>();
        return std::optional<Picture>(Picture{front_->text(0), front_->blob(1)});
    }

private:
    // Resets the statement before binding so that one prepared statement serves every bottle.
    // Returns false for an absent statement; otherwise returns whether step() reached a row,
    // leaving that row readable by the caller.
    static db::Result<bool> lookUp(std::optional<db::Statement>& statement, qint64 bottleId) {
        if (!statement) return false;
        statement->reset();
        statement->bindKey(1, bottleId);
        return statement->step();
    }
    std::optional<db::Statement> details_;
    std::optional<db::Statement> front_;
};

// A picture's file name: the bottle's row in the file and its winery, kept to letters,
// digits and a few marks so that any file system takes it and it leads nowhere else.
QString pictureFileName(qint64 row, const QString& winery, const QString& format) {
    // Row 7, winery "Les Clos", format "JPEG" gives "7-Les_Clos.jpg". A blank or apostrophe
    // becomes "_", the winery is cut to 40 characters, and an unknown format such as "gif" gets
    // "img". The row number keeps the names apart when wineries repeat.
    constexpr qsizetype kLongestWinery = 40;
    QString safe;
    for (const QChar c : winery.left(kLongestWinery)) {
        safe += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : u'_';
    }
    const QString kind = format.toLower();
    const QString extension = kind == u"jpeg" || kind == u"jpg"   ? QStringLiteral("jpg")
                              : kind == u"png" || kind == u"webp" ? kind
                                                                  : QStringLiteral("img");
    // An empty winery gives just the row, as in "7.jpg".
    return safe.isEmpty() ? QStringLiteral("%1.%2").arg(row).arg(extension)
                          : QStringLiteral("%1-%2.%3").arg(row).arg(safe, extension);
}

db::Error exportFailure(const QString& message) {
    return db::Error{1, message};
}

// Where the pictures of an export go, and the name the CSV file gives that folder.
class PictureFolder {
public:
    // relative_ is the folder's last path component. The CSV sits in that folder's parent, so a
    // picture's column reads "cellar-pictures/7-Les_Clos.jpg".
    explicit PictureFolder(const QString& csvPath)
        : folder_(picturesFolder(csvPath)), relative_(QFileInfo(folder_).fileName()) {}

    // The picture written, and its name relative to the CSV file.
    db::Result<QString> write(qint64 row, const QString& winery, const QString& format,
                              const QByteArray& bytes) {
        // The folder is made on the first picture written, so an export that finds no pictures
        // makes none.
        if (db::Status status = makeFolder(); status.failed()) return status.error();
        const QString name = pictureFileName(row, winery, format);
        const QString path = QDir(folder_).filePath(name);
        const QFileInfo target(path);
        // A directory, or a dangling symbolic link (isSymLink true, isFile false), is refused. A
        // regular file of that name, or a link leading to one, is replaced.
        if ((target.exists() || target.isSymLink()) && !target.isFile()) {
            return exportFailure(
                QStringLiteral("'%1' is not a regular file; it is left as it is.").arg(path));
        }
        // writeOutputFile's status is truthy on failure. The callback reports false when fewer
        // bytes were written than the picture holds.
        const platform::FileStatus written = platform::writeOutputFile(
            path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); });
        if (written) {
            return exportFailure(written->message.isEmpty()
                                     ? QStringLiteral("'%1' cannot be written.").arg(path)
                                     : written->message);
        }
        return relative_ + u'/' + name;
    }

private:
    db::Status makeFolder() {
        if (made_) return {};
        const QFileInfo folder(folder_);
        // Fails when something that is not a directory stands at the path or mkpath fails. made_
        // records success so later pictures skip the check.
        if ((folder.exists() && !folder.isDir()) || !QDir().mkpath(folder_)) {
            return exportFailure(
                QStringLiteral("The folder '%1' for the pictures cannot be made.").arg(folder_));
        }
        made_ = true;
        return {};
    }
    QString folder_;
    QString relative_;
    bool made_ = false;
};

// Writes an empty field for a bottle without a front picture. rowInFile is the bottle's 1-based
// position among the rows written, not the spreadsheet row; the winery is read from the row for
// the file name.
db::Status writePictureColumn(const db::Statement& row, qint64 rowInFile, BesideBottles& beside,
                              PictureFolder& pictures, LineWriter& line) {
    db::Result<std::optional<BesideBottles::Picture>> front =
        beside.frontPicture(row.int64(kKeyColumn));
    if (!front) return front.error();
    if (!*front) {
        line.field({});
        return {};
    }
    static const int winery = columnOf("Winery");
    const db::Result<QString> name =
        pictures.write(rowInFile, row.text(winery), (*front)->format, (*front)->bytes);
    if (!name) return name.error();
    line.field(name->toUtf8());
    return {};
}

// The service's column order is resolved to cellar column indexes once, on the first call.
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
            // PDate is rewritten through serviceDate into M/D/YYYY; text that is not a stored date
            // passes through unchanged.
            line.field(serviceDate(row.text(purchased)).toUtf8());
        } else {
            line.column(row, column);
        }
    }
}

}  // namespace

// A stored date read as 5 March 2021 becomes "3/5/2021": the numbers are not zero-padded.
QString serviceDate(const QString& stored) {
    const std::optional<QDate> date = data::fromStoredDate(stored);
    if (!date) return stored;
    return QStringLiteral("%1/%2/%3").arg(date->month()).arg(date->day()).arg(date->year());
}

namespace {

QStringList headerOf(const ExportRequest& request) {
    // Must list the columns in the order writeRow writes them: the base columns, then the detail
    // columns, then Picture last when pictures were asked for.
    QStringList header = request.columns == ColumnSet::Service ? serviceColumns() : bottleFields();
    // For the service set, detailColumns renames the first detail column EndConsume.
    header << detailColumns(request.columns);
    if (request.withPictures) header << kPictureColumn;
    return header;
}

db::Status writeRow(const db::Statement& row, const ExportRequest& request, qint64 rowInFile,
                    BesideBottles& beside, PictureFolder* pictures, LineWriter& line) {
    if (request.columns == ColumnSet::Service) {
        writeServiceRow(row, line);
    } else {
        // Writes the row's first columns, as many as bottleFields() names, in the row's own order.
        for (int column = 0; column < bottleFields().size(); ++column) line.column(row, column);
    }
    // The key comes from kKeyColumn, after the cellar's columns in every row.
    if (db::Status status = beside.writeDetails(row.int64(kKeyColumn), line); status.failed()) {
        return status;
    }
    if (pictures) return writePictureColumn(row, rowInFile, beside, *pictures, line);
    return {};
}

db::Result<qint64> writeBottles(db::Database& cellar, const ExportRequest& request, QIODevice& out,
                                const ExportProgress& progress, PictureFolder* pictures) {
    QVariantList params;
    std::optional<db::Error> error;
    const QString sql = selectStatement(request, params, error);
    if (error) return *error;
    db::Result<db::Statement> rows = cellar.prepare(sql);
    if (!rows) return rows.error();
    // Binds the parameters of a compiled record source; the whole-table select has none.
    if (db::Status status = rows.value().bindAll(params); status.failed()) return status.error();
    db::Result<BesideBottles> beside = BesideBottles::prepare(cellar, pictures != nullptr);
    if (!beside) return beside.error();

    LineWriter line(out);
    for (const QString& name : headerOf(request)) line.field(name.toUtf8());
    if (db::Status status = line.endLine(); status.failed()) return status.error();
    qint64 written = 0;
    for (;;) {
        // Checked before each step, the first included, so a cancel can end the export before any
        // row is written. It gives kImportCancelled, and lines already flushed stay in out.
        if (progress && written % kProgressStep == 0 && !progress(written)) {
            return db::Error{kImportCancelled, QStringLiteral("The export was cancelled.")};
        }
        db::Result<bool> more = rows.value().step();
        if (!more) return more.error();
        if (!*more) break;
        // written + 1 numbers the bottles from 1 for picture file names.
        if (db::Status status =
                writeRow(rows.value(), request, written + 1, beside.value(), pictures, line);
            status.failed()) {
            return status.error();
        }
        if (db::Status status = line.endLine(); status.failed()) return status.error();
        ++written;
    }
    // Writes what is left below the flush threshold, which is at least the last lines.
    if (db::Status status = line.flush(); status.failed()) return status.error();
    return written;
}

}  // namespace

// "/home/u/wines.old.csv" gives "/home/u/wines.old-pictures": completeBaseName drops only the last
// suffix.
QString picturesFolder(const QString& csvPath) {
    const QFileInfo csv(csvPath);
    return csv.absoluteDir().filePath(csv.completeBaseName() + QStringLiteral("-pictures"));
}

db::Result<qint64> exportBottles(db::Database& cellar, const ExportRequest& request, QIODevice& out,
                                 const ExportProgress& progress) {
    if (request.withPictures) {
        return exportFailure(
            QStringLiteral("Pictures are exported only into a file, beside which their folder "
                           "is made."));
    }
    return writeBottles(cellar, request, out, progress, nullptr);
}

db::Result<qint64> exportBottlesToFile(db::Database& cellar, const ExportRequest& request,
                                       const QString& path, const ExportProgress& progress) {
    std::optional<db::Result<qint64>> exported;
    // The callback's bool tells writeOutputFile whether the export succeeded, and exported keeps
    // the export's own result. The PictureFolder lives only for this one write.
    const platform::FileStatus file = platform::writeOutputFile(path, [&](QIODevice& out) {
        PictureFolder pictures(path);
        exported = writeBottles(cellar, request, out, progress,
                                request.withPictures ? &pictures : nullptr);
        return bool(*exported);
    });
    // A failure writeOutputFile reports with a message takes precedence; otherwise the export's
    // own result is given, its error included.
    if (file && !file->message.isEmpty()) return db::Error{1, file->message};
    return *exported;
}

}  // namespace vt::exchange
