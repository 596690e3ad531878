// vintrove-cli: the cellar from the command line. Prints a view of a cellar as CSV, the
// way the main window would walk it, and makes sample cellars to try the program on.

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <optional>

#include "cli/Commands.h"
#include "cli/CsvOutput.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/Cellar.h"
#include "data/CellarFiles.h"
#include "data/CountText.h"
#include "data/SampleCellar.h"
#include "db/Compaction.h"
#include "db/Query.h"
#include "db/Sqlite.h"
#include "platform/FileOps.h"

namespace {

namespace db = vt::db;
namespace data = vt::data;

using vt::cli::kDone;
using vt::cli::kFellShort;
using vt::cli::kRefused;

// Upper bound that readCount accepts; it fits in int, so readCount's narrowing from qint64 cannot
// overflow.
constexpr qint64 kMostSampleBottles = 10'000'000;

// Written to standard error by usage() for a wrong command line, and to standard output through
// writeOut for --help, so a failed write of the help shows in the exit status.
const char kUsageText[] =
    "usage: vintrove-cli query FOLDER \"RECORD SOURCE\" [--show-key]\n"
    "       vintrove-cli find FOLDER [--winery TEXT] [--type TEXT] [--cellar TEXT]\n"
    "                    [--vintage OP TEXT] [--mature OP TEXT] [--rating OP TEXT]\n"
    "                    [--show-query] [--show-key]\n"
    "       vintrove-cli drink FOLDER ID [--count N] [--date YYYY-MM-DD]\n"
    "                    [--reason drunk|gift|sold|broken|other] [--occasion TEXT]\n"
    "                    [--note TEXT] [--rating N]\n"
    "       vintrove-cli details FOLDER ID [--drink-by YYYY] [--size TEXT] [--country TEXT]\n"
    "                    [--region TEXT]\n"
    "       vintrove-cli sample FOLDER COUNT\n"
    "       vintrove-cli check|compact|repair FOLDER\n"
    "       vintrove-cli backup FOLDER [--to DIR]\n"
    "       vintrove-cli restore FOLDER --from FILE\n"
    "       vintrove-cli convert FOLDER\n"
    "       vintrove-cli report FOLDER FILE (--pdf OUT.pdf | --text) [--formula "
    "'NAME=\"VALUE\"']...\n"
    "                    [--selection FORMULA] [--sort +{cabernet.Field}]... [--year YYYY]\n"
    "       vintrove-cli chart FOLDER types|vintages|maturity|value|drunk\n"
    "                    (--out FILE | --table)\n"
    "       vintrove-cli export FOLDER [--columns vintrove|service] [--source \"RECORD SOURCE\"]\n"
    "                    [--out FILE [--pictures]]\n"
    "       vintrove-cli import FOLDER FILE [--columns auto|vintrove|service]\n"
    "                    [--map \"HEADER=FIELD\"]... [--date-order ymd|mdy|dmy]\n"
    "                    [--skip-bad-rows] [--dry-run]\n"
    "       vintrove-cli history FOLDER [--year YYYY] [--reason drunk|gift|sold|broken|other]\n"
    "                    [--columns vintrove|service] [--out FILE]\n"
    "       vintrove-cli export FOLDER --history [the options of history]\n"
    "       vintrove-cli import FOLDER FILE --history [--skip-bad-rows] [--dry-run]\n"
    "       vintrove-cli picture FOLDER ID --add FILE [--kind front|back|other]\n"
    "       vintrove-cli picture FOLDER ID --list | --export DIR | --remove N\n"
    "       vintrove-cli --help | --version\n"
    "\n"
    "query   prints the rows of the record source on the cellar in FOLDER as CSV,\n"
    "        in the order the main window shows them, for instance\n"
    "        vintrove-cli query ~/cellar \"select * from cabernet where winery like "
    "\\\"Beau*\\\"\"\n"
    "        --show-key prints each bottle's ID first, the ID that drink takes\n"
    "find    searches the cellar in FOLDER as the search dialog does and prints the\n"
    "        bottles found like query; OP is one of = < > <> <= >=; --show-query prints\n"
    "        only the record source the search dialog would show; --show-key as query\n"
    "drink   takes bottles of the bottle ID out of the cellar in FOLDER and writes the\n"
    "        drinking history's row, both or neither: 1 bottle, today and drunk unless\n"
    "        given; --rating is 1 to 100; status 2 when refused, nothing then changed\n"
    "details prints the bottle ID's last year to drink, size, country and region;\n"
    "        with options it sets those given (\"\" clears one), all or none; status 2\n"
    "        when refused, nothing then changed\n"
    "sample  makes a new cellar in FOLDER holding COUNT invented bottles\n"
    "        (0, an empty cellar, to 10000000); FOLDER must not hold a cellar yet\n"
    "check   checks every page of the cellar in FOLDER: status 0 sound, 1 damaged or\n"
    "        another program's table where the drinking history or the bottles'\n"
    "        details and pictures belong\n"
    "compact rewrites the cellar without its empty space\n"
    "repair  rebuilds a damaged cellar from every bottle, history row, bottle's details\n"
    "        and picture that can be read, keeping the damaged file beside it\n"
    "backup  writes the backup winebak.mdb in FOLDER, and copies it to DIR with --to\n"
    "restore replaces the cellar with the backup FILE, once FILE is checked (a backup\n"
    "        of the earlier cellar program is converted)\n"
    "convert converts the earlier cellar program's Wine.mdb in FOLDER into a cellar of\n"
    "        Vintrove, keeping the original unchanged beside it; status 1 when columns\n"
    "        or values were left out\n"
    "report  lays out the report file FILE (such as winewinery.rpt) on the cellar in\n"
    "        FOLDER and writes it to a PDF file, or prints the texts of its pages;\n"
    "        winedrunk.rpt --year YYYY reports the bottles drunk in that year\n"
    "export  writes the bottles of the cellar in FOLDER (or of a record source, in its\n"
    "        order) as CSV, in Vintrove's columns or the cellar services', each bottle's\n"
    "        details after its fields; --pictures writes the front label pictures into a\n"
    "        folder beside FILE (cellar.csv: cellar-pictures), named in a column Picture\n"
    "import  adds the bottles of the CSV file (or the earlier program's cellar) FILE to\n"
    "        the cellar in FOLDER, all or none:\n"
    "        status 1 when rows have problems (listed; nothing is added unless\n"
    "        --skip-bad-rows), 2 when the import is refused\n"
    "history prints the drinking history of the cellar in FOLDER as CSV, newest first,\n"
    "        in Vintrove's columns or the cellar services' Consumed columns (a row a\n"
    "        bottle); export --history does the same. import --history adds a cellar\n"
    "        service's Consumed export (or Vintrove's history) to the history, all or\n"
    "        none; bottles on hand do not change, and rows already imported are left out\n"
    "chart   draws a chart of the cellar in FOLDER (bottles by type or vintage, when to\n"
    "        drink, cost and value by type, bottles taken out by year and reason) as a\n"
    "        PNG, SVG or PDF file by FILE's ending, or prints its figures as CSV\n"
    "picture adds a label picture (JPEG, PNG or WebP, at most 20 MB and 50 megapixels,\n"
    "        kept byte for byte) to the bottle ID, front first unless --kind; --list\n"
    "        prints its pictures as CSV, N the number --remove takes; --export writes\n"
    "        each as ID-N-kind.jpg (or .png, .webp) in DIR; status 2 when refused\n"
    "Care commands exit with status 2 when they refuse; nothing is then changed. backup\n"
    "        exits with status 1 when the backup was written but not copied to DIR.\n";

// Every malformed command line ends here, with the help on standard error and kRefused.
int usage() {
    std::fputs(kUsageText, stderr);
    return kRefused;
}

// Prefixes the message with the program's name on standard error; kFellShort unless the caller
// passes another status, such as kRefused for a record source rejected before the cellar is
// opened.
int failure(const QString& message, int code = kFellShort) {
    std::fprintf(stderr, "vintrove-cli: %s\n", message.toLocal8Bit().constData());
    return code;
}

// Parses the record source against the cellar's catalog before any file is touched, so a malformed
// source is refused without opening the cellar; only then is the cellar opened and its rows
// streamed as CSV.
int query(const QString& folder, const QString& recordSource, vt::cli::KeyColumn key) {
    const db::Result<db::RecordSource> source =
        db::parseRecordSource(recordSource, data::cellarCatalog());
    if (!source) return failure(source.error().message, kRefused);
    // --show-key needs bottle rows; a source naming a stored query is refused here, still before
    // the cellar is opened.
    if (key == vt::cli::KeyColumn::Shown && !source->storedQuery.isEmpty()) {
        return failure(QStringLiteral("--show-key shows the IDs of bottles, and the stored query "
                                      "'%1' shows none.")
                           .arg(source->storedQuery),
                       kRefused);
    }

    db::Database db;
    const QString path = data::CellarFiles::resolve(folder).cellar;
    if (db::Status status = db.open(path, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        // A FIFO or a device under the cellar's name is refused, as by every command.
        const bool missing = vt::platform::fileKindOf(path) == vt::platform::FileKind::Missing;
        // Example: a folder with no cellar file gives kFellShort, while an existing file under the
        // cellar's name that cannot be opened gives kRefused.
        return failure(status.error().message, missing ? kFellShort : kRefused);
    }
    // A stored query is the program's own; one that another tool changed could run without
    // end, so it is not run at all.
    if (!source->storedQuery.isEmpty()) {
        // Each entry describes one stored query that differs from the program's; only the first is
        // reported, followed by the repair hint.
        const QStringList foreign = data::storedQueryDifferences(db);
        if (!foreign.isEmpty()) {
            return failure(foreign.first() + QStringLiteral(" Run vintrove-cli repair FOLDER to "
                                                            "put the program's own back."));
        }
    }
    db::prepareForWholeFileReads(db);
    // Whatever this status says, a failed write to standard output also raises the exit status
    // later through checkedExit in main.
    const db::Status status = vt::cli::printRecordSourceAsCsv(db, *source, key);
    return status.failed() ? failure(status.error().message) : kDone;
}

// A count of bottles: digits only, 0 (an empty cellar, to import into) to kMostSampleBottles.
std::optional<int> readCount(const QString& text) {
    // The 12-character cap keeps toLongLong far from qint64 overflow before the range check;
    // leading zeros count toward it, so "000000000001" gives 1 while any 13-character text is
    // refused.
    if (text.isEmpty() || text.size() > 12) return std::nullopt;
    for (QChar c : text) {
        // Only ASCII digits pass: a sign, a space or another script's digits give no count, so
        // "-1" and " 5" are refused.
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    const qint64 count = text.toLongLong();
    // Example: "10000000" passes, "10000001" is refused; "0" passes and makes an empty cellar.
    if (count > kMostSampleBottles) return std::nullopt;
    return int(count);
}

// A count that readCount rejects is a usage error with the help text; a failure of
// createSampleCellar ends with its message and kFellShort.
int sample(const QString& folder, const QString& countText) {
    const std::optional<int> count = readCount(countText);
    if (!count) return usage();
    if (db::Status status = data::createSampleCellar(folder, *count); status.failed()) {
        return failure(status.error().message);
    }
    // The result of printLine is not checked here; a failed write still reaches the exit status
    // through checkedExit.
    vt::cli::printLine(
        QStringLiteral("Created %1 with %2.")
            .arg(data::CellarFiles::resolve(folder).namedCellar, data::bottleCount(*count)));
    return kDone;
}

// query FOLDER "RECORD SOURCE" [--show-key], the flag anywhere after the command.
int query(QStringList arguments) {
    // removeAll takes the flag out wherever it stands, so what remains is command, folder and
    // source; the key is shown only when exactly one copy was removed.
    const QString showKey = QStringLiteral("--show-key");
    const vt::cli::KeyColumn key =
        arguments.removeAll(showKey) == 1 ? vt::cli::KeyColumn::Shown : vt::cli::KeyColumn::Hidden;
    // The list still holds the command's name, so 3 means command, FOLDER and RECORD SOURCE.
    if (arguments.size() != 3) return usage();
    return query(vt::cli::exactFolder(arguments[1]), arguments[2], key);
}

// --help, --version and a wrong option, before any command; nothing when the first
// argument is a command.
std::optional<int> answerOption(const char* first) {
    // Only argv[1] is looked at, so --help or --version after a command is left to that command.
    const QLatin1String option(first);
    if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
        // Help asked for goes to standard output and succeeds, unlike usage(), which writes the
        // same text to standard error and refuses.
        vt::cli::writeOut(kUsageText);
        return kDone;
    }
    if (option == QLatin1String("--version")) {
        // VINTROVE_VERSION is joined with the literals around it at compile time, so the line is
        // one write.
        vt::cli::writeOut("vintrove-cli " VINTROVE_VERSION "\n");
        return kDone;
    }
    // Any other leading dash in first place is refused, since a command must come before its
    // options.
    if (option.startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "vintrove-cli: unknown option %s\nTry 'vintrove-cli --help'.\n",
                     first);
        return kRefused;
    }
    // No option: the caller goes on to dispatch a command.
    return std::nullopt;
}

}  // namespace

// Lets code outside this file print a record source with the same checks, messages and statuses as
// the query command.
int vt::cli::printRecordSource(const QString& folder, const QString& recordSource, KeyColumn key) {
    return query(folder, recordSource, key);
}

namespace {

// Every command names its FOLDER first; a file given there is named for what it is, where
// the commands would look for a cellar inside it and say that none is there.
std::optional<int> refuseWhatIsNoFolder(int argc, char* argv[]) {
    // With fewer than three arguments, or an option where FOLDER would stand, the command itself
    // decides.
    if (argc < 3 || argv[2][0] == '-') return std::nullopt;
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // A path that does not exist is let through, leaving each command to report or create it.
    if (vt::platform::fileKindOf(folder) == vt::platform::FileKind::Missing) return std::nullopt;
    // requireFolder gives a status only for an existing path that is no folder; its message
    // becomes the refusal.
    if (const vt::platform::FileStatus status = vt::platform::requireFolder(folder)) {
        return vt::cli::refuse(status->message);
    }
    return std::nullopt;
}

// Order of dispatch: options, then the folder check, then commands run from raw argc and argv
// before any QCoreApplication exists here, then the rest under the one application built below.
int runCommand(int argc, char* argv[]) {
    if (argc > 1) {
        if (const std::optional<int> status = answerOption(argv[1])) return *status;
    }
    if (const std::optional<int> status = refuseWhatIsNoFolder(argc, argv)) return *status;
    // Drawing commands and picture additions get argc and argv untouched and never reach the
    // QCoreApplication constructed below.
    if (argc > 1 && (vt::cli::isDrawingCommand(QString::fromLocal8Bit(argv[1])) ||
                     vt::cli::isPictureAddition(argc, argv))) {
        return vt::cli::runDrawingProgram(argc, argv);
    }
    QCoreApplication application(argc, argv);
    // mid(1) drops the program's name, so arguments[0] is the command.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    // The first family or name that matches wins; care and exchange commands get the whole list
    // and read the command from it, the named commands below get the list without their own name.
    if (!arguments.isEmpty() && vt::cli::isCareCommand(arguments[0])) {
        return vt::cli::careCommand(arguments);
    }
    if (!arguments.isEmpty() && vt::cli::isExchangeCommand(arguments[0])) {
        return vt::cli::exchangeCommand(arguments);
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("history")) {
        return vt::cli::historyCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("convert")) {
        return vt::cli::convertCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("find")) {
        return vt::cli::findCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("drink")) {
        return vt::cli::drinkCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("picture")) {
        return vt::cli::pictureCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("details")) {
        return vt::cli::detailsCommand(arguments.mid(1));
    }
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("query")) return query(arguments);
    // Only sample is left, so any count but three is a usage error before the name is compared; an
    // empty list lands here too.
    if (arguments.size() != 3) return usage();
    const QString folder = vt::cli::exactFolder(arguments[1]);
    if (arguments[0] == QLatin1String("sample")) return sample(folder, arguments[2]);
    // A three-argument command that is not sample is also a usage error.
    return usage();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Installed first, so Qt's messages pass through quietQtMessages for the whole run.
    qInstallMessageHandler(vt::cli::quietQtMessages);
    // Every command's status passes through checkedExit, so a failed write to standard output
    // anywhere in the run shows in the exit status.
    return vt::cli::checkedExit(runCommand(argc, argv));
}
