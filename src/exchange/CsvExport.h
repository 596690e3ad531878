#pragma once

#include <QString>
#include <functional>

#include "db/Error.h"
#include "db/Sqlite.h"
#include "exchange/CsvImport.h"

class QIODevice;

// The bottles of a cellar written as a CSV file (RFC 4180: UTF-8 without byte-order mark,
// commas, CRLF, quotes only where needed), in Vintrove's columns or the cellar services'.
namespace vt::exchange {

// Which bottles: those of a record source (a view, in its order), or, for an empty
// source, the whole cellar in the order the bottles were entered.
struct ExportRequest {
    QString recordSource;
    ColumnSet columns = ColumnSet::Vintrove;
    // Each bottle's front picture written as its own file into a folder beside the CSV file
    // (cellar.csv: cellar-pictures/), named in a last column, Picture. Only into a file.
    bool withPictures = false;
};

// Called now and then with the bottles written so far; returns false to cancel.
using ExportProgress = std::function<bool(qint64 bottlesWritten)>;

// Writes the header and a line a bottle to `out`, reading the rows with one statement; the
// bottle's details follow its fields. Gives the number of bottles written.
db::Result<qint64> exportBottles(db::Database& cellar, const ExportRequest& request, QIODevice& out,
                                 const ExportProgress& progress = {});

// Writes the file whole or not at all: into a temporary file beside it, renamed over the
// target once complete, so that a failed export leaves an earlier file as it was. The
// pictures are written as the rows are; a file of that name that is not a regular file is
// never replaced: the export stops there.
db::Result<qint64> exportBottlesToFile(db::Database& cellar, const ExportRequest& request,
                                       const QString& path, const ExportProgress& progress = {});

// The folder the pictures of an export into `csvPath` are written into.
QString picturesFolder(const QString& csvPath);

// The service's date form, M/D/YYYY, of a stored date; other text as it stands.
QString serviceDate(const QString& stored);

}  // namespace vt::exchange
