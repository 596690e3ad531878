// vintrove-cli history, export --history and import --history: the drinking history out of
// the cellar as CSV and into it from a cellar service's Consumed export, through the code of
// the export and import dialogs.

#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/CountText.h"
#include "exchange/HistoryCsv.h"
#include "exchange/HistoryImport.h"

namespace vt::cli {
namespace {

namespace ex = vt::exchange;

// Writes the drinking history as CSV, filtered by year and reason, and adds rows to it from a CSV
// file, or with --dry-run only checks them. Both commands read their options with readOptions and
// lastValue. filterOf and columnsOf turn option text into the filter and column set the exchange
// functions take. addOrCheckHistory turns an import outcome into printed lines and an exit status.
// exchangeCommand in the exchange commands also reaches both, through export or import with
// --history.
const char kHistoryUsage[] =
    "usage: vintrove-cli history FOLDER [--year YYYY] [--reason drunk|gift|sold|broken|other]\n"
    "                    [--columns vintrove|service] [--out FILE]\n"
    "       vintrove-cli export FOLDER --history [the options of history]\n"
    "       vintrove-cli import FOLDER FILE --history [--skip-bad-rows] [--dry-run]\n";

// Four characters that read as a positive int: "2024" gives 2024, "824" fails on length, "0000"
// fails as below 1.
std::optional<int> yearOf(const QString& text) {
    bool ok = false;
    const int year = text.toInt(&ok);
    if (!ok || text.size() != 4 || year < 1) return std::nullopt;
    return year;
}

// The filter the options give; a year or a reason that is none refuses.
db::Result<data::HistoryFilter> filterOf(const Options& options) {
    // A filter field stays unset when its option is absent or empty, so that option does not
    // narrow the export.
    data::HistoryFilter filter;
    const QString year = lastValue(options, QStringLiteral("--year"));
    if (!year.isEmpty()) {
        filter.year = yearOf(year);
        if (!filter.year) {
            return db::Error{
                1, QStringLiteral("--year takes a year such as 2024, not \"%1\".").arg(year)};
        }
    }
    const QString reason = lastValue(options, QStringLiteral("--reason"));
    if (!reason.isEmpty()) {
        // The same keyword reader as drink's --reason.
        filter.reason = data::reasonFromText(reason);
        if (!filter.reason) {
            return db::Error{1, QStringLiteral("--reason takes drunk, gift, sold, broken or "
                                               "other, not \"%1\".")
                                    .arg(reason)};
        }
    }
    return filter;
}

std::optional<ex::HistoryColumns> columnsOf(const QString& text) {
    if (text == u"vintrove") return ex::HistoryColumns::Vintrove;
    if (text == u"service") return ex::HistoryColumns::Service;
    return std::nullopt;
}

// countOf picks "row" or "rows" by the number.
QString rowCount(qint64 rows) {
    return data::countOf(rows, QStringLiteral("row"), QStringLiteral("rows"));
}

// Adds the rows (or, with --dry-run, only checks them) and says what was done: status 0
// all added, 1 rows with problems or rows already in the history left out, 2 refused.
int addOrCheckHistory(db::Database& cellar, const ex::CsvFile& file, const Options& options) {
    // The dry run calls checkHistory, which takes no bad-row choice; a real run adds nothing when
    // any row is bad unless --skip-bad-rows is given.
    const bool dryRun = options.flags.contains(QStringLiteral("--dry-run"));
    const bool skipBadRows = options.flags.contains(QStringLiteral("--skip-bad-rows"));
    const db::Result<ex::HistoryImportOutcome> outcome =
        dryRun ? ex::checkHistory(cellar, file)
               : ex::addHistory(cellar, file,
                                skipBadRows ? ex::BadRows::SkipThem : ex::BadRows::AddNothing);
    if (!outcome) return refuse(outcome.error().message);
    // Problems are listed before the summary on every path.
    listProblems(outcome->problems, outcome->rowsWithProblems);
    const qint64 bad = outcome->rowsWithProblems;
    if (dryRun) {
        printLine(ex::historyPreviewText(*outcome));
    } else if (bad > 0 && !skipBadRows) {
        printLine(QStringLiteral("Nothing was added: %1 (--skip-bad-rows adds the good rows "
                                 "only).")
                      .arg(ex::rowsWithProblemsText(bad)));
    } else {
        printLine(ex::historyAddedText(*outcome));
    }
    // A dry run that finds problems or rows already there also gives status 1. Example: 10 rows, 2
    // bad, --skip-bad-rows: the 8 good rows are added and the status is 1.
    return bad > 0 || outcome->alreadyThere > 0 ? kFellShort : kDone;
}

}  // namespace

int historyCommand(const QStringList& arguments) {
    const Options options = readOptions(arguments,
                                        {QStringLiteral("--year"), QStringLiteral("--reason"),
                                         QStringLiteral("--columns"), QStringLiteral("--out")},
                                        {});
    // Exactly one positional, the FOLDER.
    if (options.bad || options.positional.size() != 1) return refuseWithUsage(kHistoryUsage);
    const std::optional<ex::HistoryColumns> columns =
        columnsOf(lastValue(options, QStringLiteral("--columns"), QStringLiteral("vintrove")));
    if (!columns) return refuseWithUsage(kHistoryUsage);
    const db::Result<data::HistoryFilter> filter = filterOf(options);
    // A bad --year or --reason is refused with its own message and the usage text.
    if (!filter) return refuseWithUsage(filter.error().message, kHistoryUsage);
    db::Database cellar;
    // Exporting only reads, so the cellar opens read-only.
    if (db::Status status =
            openCellar(options.positional[0], cellar, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return refuse(status.error().message);
    }
    const QString outPath = lastValue(options, QStringLiteral("--out"));
    if (!outPath.isEmpty()) {
        const db::Result<qint64> written =
            ex::exportHistoryToFile(cellar, *filter, *columns, outPath);
        if (!written) return refuse(written.error().message);
        // The count goes to standard error, with the rows in the file.
        tell(stderr,
             QStringLiteral("Exported %1 of the history to %2.").arg(rowCount(*written), outPath));
        return kDone;
    }
    const db::Result<qint64> written =
        ex::exportHistory(cellar, *filter, *columns, standardOutput());
    // Output that failed is told, with its status, as the command ends.
    if (!written && !outputFailed()) return refuse(written.error().message);
    return kDone;
}

int historyImportCommand(const QStringList& arguments) {
    const Options options = readOptions(
        arguments, {}, {QStringLiteral("--skip-bad-rows"), QStringLiteral("--dry-run")});
    // Two positionals, the FOLDER and the FILE.
    if (options.bad || options.positional.size() != 2) return refuseWithUsage(kHistoryUsage);
    const bool dryRun = options.flags.contains(QStringLiteral("--dry-run"));
    db::Database cellar;
    // A dry run opens the cellar read-only, so checking a file needs no write access.
    if (db::Status status = openCellar(options.positional[0], cellar,
                                       dryRun ? db::Database::OpenMode::ExistingReadOnly
                                              : db::Database::OpenMode::ExistingReadWrite);
        status.failed()) {
        return refuse(status.error().message);
    }
    db::Result<ex::CsvFile> file = ex::CsvFile::open(options.positional[1]);
    if (!file) return refuse(file.error().message);
    return addOrCheckHistory(cellar, *file, options);
}

}  // namespace vt::cli
