// vintrove-cli export and import: bottles out of the cellar as CSV and into it from CSV,
// through the very code of the export and import dialogs.

#include <cstdio>

#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ImportCommand.h"
#include "cli/StandardOutput.h"
#include "data/CellarFiles.h"
#include "data/CountText.h"
#include "exchange/CsvExport.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

namespace ex = vt::exchange;

// Sends export and import to their code, and writes the cellar's bottles as CSV for export.
// exchangeCommand takes the whole list with the command word first. With --history anywhere in it,
// the word and every --history are dropped and the rest goes to the history commands; otherwise
// export runs here and import goes to importCommand. exportCommand opens the cellar read-only and
// writes to --out, telling the count on standard error, or else to standard output.
int exportCommand(const QStringList& arguments) {
    const Options options = readOptions(
        arguments,
        {QStringLiteral("--columns"), QStringLiteral("--source"), QStringLiteral("--out")},
        {QStringLiteral("--pictures")});
    // Exactly one positional, the FOLDER.
    if (options.bad || options.positional.size() != 1) return refuseWithUsage(kExchangeUsage);
    const QString columns =
        lastValue(options, QStringLiteral("--columns"), QStringLiteral("vintrove"));
    // --columns defaults to vintrove; any other word than vintrove or service is refused.
    if (columns != u"vintrove" && columns != u"service") return refuseWithUsage(kExchangeUsage);
    const ex::ExportRequest request{
        lastValue(options, QStringLiteral("--source")),
        columns == u"service" ? ex::ColumnSet::Service : ex::ColumnSet::Vintrove,
        options.flags.contains(QStringLiteral("--pictures"))};
    const QString outPath = lastValue(options, QStringLiteral("--out"));
    // Pictures are written beside the output file, so without --out there is nowhere to put them.
    if (request.withPictures && outPath.isEmpty()) {
        return refuse(
            QStringLiteral("--pictures needs --out FILE: the pictures go into a "
                           "folder beside that file."));
    }
    db::Database cellar;
    if (db::Status status =
            openCellar(options.positional[0], cellar, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return refuse(status.error().message);
    }
    if (!outPath.isEmpty()) {
        const db::Result<qint64> written = ex::exportBottlesToFile(cellar, request, outPath);
        if (!written) return refuse(written.error().message);
        tell(stderr,
             QStringLiteral("Exported %1 to %2.").arg(data::bottleCount(*written), outPath));
        return kDone;
    }
    const db::Result<qint64> written = ex::exportBottles(cellar, request, standardOutput());
    // Output that failed is told, with its status, as the command ends.
    if (!written && !outputFailed()) return refuse(written.error().message);
    return kDone;
}

}  // namespace

bool isExchangeCommand(const QString& command) {
    return command == u"export" || command == u"import";
}

int exchangeCommand(const QStringList& arguments) {
    const QString history = QStringLiteral("--history");
    if (arguments.contains(history)) {
        // mid(1) drops the command word; removeAll drops every --history, however often it was
        // given.
        QStringList rest = arguments.mid(1);
        rest.removeAll(history);
        return arguments[0] == u"export" ? historyCommand(rest) : historyImportCommand(rest);
    }
    // Expects arguments[0] to be export or import, as isExchangeCommand tests; any word other than
    // export goes to import.
    return arguments[0] == u"export"
               ? exportCommand(arguments.mid(1))
               : importCommand(arguments.mid(1), {{}, handImportOnToDrawingProgram});
}

}  // namespace vt::cli
