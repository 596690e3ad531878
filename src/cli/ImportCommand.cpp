// vintrove-cli import FOLDER FILE: bottles into the cellar from CSV (or the earlier program's
// cellar), through the very code of the Import Bottles dialog. Both programs run it:
// vintrove-cli for a file without pictures, vintrove-cli-draw, which can decode them, for one
// with.

#include "cli/ImportCommand.h"

#include <algorithm>
#include <cstdio>

#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/CountText.h"
#include "exchange/CsvImport.h"
#include "exchange/JetFile.h"
#include "exchange/JetImport.h"

namespace vt::cli {

// Adds bottles to a cellar from a file, or with --dry-run only checks them. importCommand checks
// its options, then opens the cellar, read-only for a dry run, and looks at the file's signature.
// A cellar of the earlier program goes to importJetCellar, an Ace database is refused, and
// anything else is read as CSV. For CSV, the header gives a column mapping and each --map changes
// it in turn. Only then are the date order and decimal separator found, since both look at the
// mapped columns. After a room check, addOrCheck does the work. exportCommand shares this usage
// text.
const char kExchangeUsage[] =
    "usage: vintrove-cli export FOLDER [--columns vintrove|service] [--source \"RECORD SOURCE\"]\n"
    "                    [--out FILE [--pictures]]\n"
    "       vintrove-cli import FOLDER FILE [--columns auto|vintrove|service]\n"
    "                    [--map \"HEADER=FIELD\"]... [--date-order ymd|mdy|dmy]\n"
    "                    [--skip-bad-rows] [--dry-run] [--add-again]\n"
    "                    [--encoding utf-8|windows-1252|utf-16le|utf-16be]\n"
    "                    [--decimal-comma|--decimal-point]\n"
    "FIELD is a cellar column (PDate) or the caption of its box in the main window\n"
    "(\"Purchase Date\"), or DrinkBy, Size, Country, Region or Picture. --pictures writes\n"
    "each bottle's front label picture into a folder beside FILE (cellar.csv:\n"
    "cellar-pictures); import reads the pictures that column Picture names back.\n";

namespace {

namespace ex = vt::exchange;

// auto, vintrove and service only; any other word is refused with the usage.
std::optional<ex::HeaderReading> headerReading(const QString& text) {
    if (text == u"auto") return ex::HeaderReading::Auto;
    if (text == u"vintrove") return ex::HeaderReading::Vintrove;
    if (text == u"service") return ex::HeaderReading::Service;
    return std::nullopt;
}

// The date order given, or found from the file; a service file writes month/day/year.
db::Result<ex::DateOrder> dateOrder(const Options& options, const ex::CsvFile& file,
                                    const ex::ColumnMapping& mapping) {
    // A given order wins even when the dates would fit another. With none given, findDateOrder
    // decides, and a single fitting order is taken.
    const QString given = lastValue(options, QStringLiteral("--date-order"));
    if (!given.isEmpty()) {
        if (auto order = ex::dateOrderFromCode(given)) return *order;
        return db::Error{
            1, QStringLiteral("--date-order takes ymd, mdy or dmy, not \"%1\".").arg(given)};
    }
    const db::Result<ex::DateOrderFinding> finding = ex::findDateOrder(file, mapping);
    if (!finding) return finding.error();
    if (auto order = finding->found()) return *order;
    const auto& fitting = finding->fitting;
    // Several orders fit: dates such as 03/04/2021 read as month/day/year and as day/month/year. A
    // service file then gets month/day/year if it fits; any other file is refused, with the
    // fitting orders named.
    if (mapping.set == ex::ColumnSet::Service &&
        std::find(fitting.begin(), fitting.end(), ex::DateOrder::MonthDayYear) != fitting.end()) {
        return ex::DateOrder::MonthDayYear;
    }
    QStringList names;
    for (ex::DateOrder order : fitting) names << ex::dateOrderName(order);
    return db::Error{
        1, QStringLiteral("The dates of %1 read as %2 alike; give --date-order ymd, mdy or dmy.")
               .arg(file.name(), names.join(QStringLiteral(" or ")))};
}

// A file that is not UTF-8 throughout is read in the encoding found for it, which the user
// should know of.
void sayEncodingFound(const ex::CsvFile& file) {
    // UTF-16 files pass without a word. Only Windows-1252 and partly-UTF-8 files are told, and
    // importCommand calls this only when no --encoding was given.
    if (file.encoding() == ex::TextEncoding::Utf16LE ||
        file.encoding() == ex::TextEncoding::Utf16BE) {
        return;
    }
    tell(stderr,
         file.encoding() == ex::TextEncoding::Windows1252
             ? QStringLiteral("%1 is not UTF-8 text: it is read as Windows-1252 (--encoding "
                              "gives another encoding).")
                   .arg(file.name())
             : QStringLiteral("%1 is UTF-8 text with rows that are not: those rows are listed "
                              "as problems (--encoding gives another encoding).")
                   .arg(file.name()));
}

// The encoding given, if any; a name that is none is refused.
db::Result<std::optional<ex::TextEncoding>> givenEncoding(const Options& options) {
    // Three results: a refusal, no encoding (the file's own is then found on open), or the
    // encoding named.
    const QString given = lastValue(options, QStringLiteral("--encoding"));
    if (given.isEmpty()) return std::optional<ex::TextEncoding>();
    if (auto encoding = ex::encodingFromCode(given)) return std::optional(*encoding);
    return db::Error{1, QStringLiteral("--encoding takes utf-8, windows-1252, utf-16le or "
                                       "utf-16be, not \"%1\".")
                            .arg(given)};
}

// The decimal separator given, or found from the file; a separator found for the user
// from a file's numbers is said.
db::Result<ex::DecimalSeparator> decimalSeparator(const Options& options, const ex::CsvFile& file,
                                                  const ex::ColumnMapping& mapping) {
    // importCommand refuses both flags together before this runs, so checking comma first decides
    // nothing.
    if (options.flags.contains(QStringLiteral("--decimal-comma")))
        return ex::DecimalSeparator::Comma;
    if (options.flags.contains(QStringLiteral("--decimal-point")))
        return ex::DecimalSeparator::Point;
    const db::Result<ex::DecimalFinding> finding = ex::findDecimalSeparator(file, mapping);
    if (!finding) return finding.error();
    // Only a comma found in the file is told; a point is taken silently.
    if (finding->separator == ex::DecimalSeparator::Comma) {
        tell(stderr, QStringLiteral("The numbers of %1 are read with a decimal comma, as they "
                                    "are written (--decimal-point reads them otherwise).")
                         .arg(file.name()));
    }
    return finding->separator;
}

// Adds the bottles (or, with --dry-run, only checks them), lists the rows with problems and
// says what was done: status 0 all added, 1 rows with problems or bottles already in the
// cellar left out (not all of the file went in), 2 refused.
int addOrCheck(db::Database& cellar, const ex::BottleSource& bottles, ex::DateOrder order,
               ex::ImportChoices choices, const Options& options) {
    const bool dryRun = options.flags.contains(QStringLiteral("--dry-run"));
    const bool skipBadRows = options.flags.contains(QStringLiteral("--skip-bad-rows"));
    // Set from the flag here, whatever the caller's choices held.
    choices.addAgain = options.flags.contains(QStringLiteral("--add-again"));
    const db::Result<ex::ImportOutcome> outcome =
        dryRun ? ex::checkBottles(cellar, bottles, order, choices)
               : ex::addBottles(cellar, bottles, order,
                                skipBadRows ? ex::BadRows::SkipThem : ex::BadRows::AddNothing,
                                choices);
    if (!outcome) return refuse(outcome.error().message);
    listProblems(outcome->problems, outcome->rowsWithProblems);
    const qint64 bad = outcome->rowsWithProblems;
    // A dry run reports what could be added, whether or not --skip-bad-rows was given.
    if (dryRun) {
        printLine(QStringLiteral("%1 can be added; %2.")
                      .arg(data::bottleCount(outcome->added), ex::rowsWithProblemsText(bad)));
    } else if (bad > 0 && !skipBadRows) {
        printLine(QStringLiteral("Nothing was added: %1 "
                                 "(--skip-bad-rows adds the good rows only).")
                      .arg(ex::rowsWithProblemsText(bad)));
    } else if (bad > 0) {
        printLine(QStringLiteral("Added %1; %2 left out.")
                      .arg(data::bottleCount(outcome->added),
                           data::countOf(bad, QStringLiteral("row with problems was"),
                                         QStringLiteral("rows with problems were"))));
    } else {
        printLine(QStringLiteral("Added %1.").arg(data::bottleCount(outcome->added)));
    }
    // outcomeNotes is told addAgain so its notes fit the choice made.
    for (const QString& note : ex::outcomeNotes(*outcome, choices.addAgain)) printLine(note);
    // Bottles already in the cellar count as left out only without --add-again. Example: 5 already
    // there with --add-again gives no hint and, with no bad rows, status 0.
    const bool leftOut = outcome->alreadyThere > 0 && !choices.addAgain;
    if (leftOut) printLine(QStringLiteral("(--add-again adds them all the same.)"));
    return bad > 0 || leftOut ? kFellShort : kDone;
}

// The records below the header; one that cannot be read ends the count.
qint64 recordCount(const ex::CsvFile& file) {
    // Used by the room check before adding.
    qint64 count = 0;
    ex::CsvFile::Reader reader = file.rows();
    for (auto record = reader.next(); record.ok() && record.value(); record = reader.next()) {
        ++count;
    }
    return count;
}

// The bottles of the earlier program's cellar: its columns are known by name, its dates are
// read as they are stored, so the CSV options of columns, mapping and date order do not apply.
int importJetCellar(db::Database& cellar, const QString& path, const Options& options) {
    // Columns are known by name, so no encoding, mapping or date-order option is consulted.
    const db::Result<ex::JetBottles> jet = ex::readJetBottles(path);
    if (!jet) return refuse(jet.error().message);
    if (!jet->columnsLeftOut.isEmpty()) {
        tell(stderr, QStringLiteral("Columns the cellar has no place for were left out: %1.")
                         .arg(jet->columnsLeftOut.join(QStringLiteral(", "))));
    }
    // Default choices and a fixed year-month-day order, as the stored dates need no reading.
    return addOrCheck(cellar, ex::bottlesFrom(jet->bottles), ex::DateOrder::YearMonthDay, {},
                      options);
}

// True when the mapping gives a detail for the picture column.
bool namesPictures(const ex::ColumnMapping& mapping) {
    return mapping.detailOfColumn.contains(ex::kPictureColumn);
}

}  // namespace

int importCommand(const QStringList& arguments, const PictureReading& pictures) {
    const Options options =
        readOptions(arguments,
                    {QStringLiteral("--columns"), QStringLiteral("--map"),
                     QStringLiteral("--date-order"), QStringLiteral("--encoding")},
                    {QStringLiteral("--skip-bad-rows"), QStringLiteral("--dry-run"),
                     QStringLiteral("--add-again"), QStringLiteral("--decimal-comma"),
                     QStringLiteral("--decimal-point")});
    if (options.bad || options.positional.size() != 2) return refuseWithUsage(kExchangeUsage);
    // The two separator flags contradict each other and are refused with the usage.
    if (options.flags.contains(QStringLiteral("--decimal-comma")) &&
        options.flags.contains(QStringLiteral("--decimal-point"))) {
        return refuseWithUsage(kExchangeUsage);
    }
    const std::optional<ex::HeaderReading> reading =
        headerReading(lastValue(options, QStringLiteral("--columns"), QStringLiteral("auto")));
    if (!reading) return refuseWithUsage(kExchangeUsage);
    const bool dryRun = options.flags.contains(QStringLiteral("--dry-run"));

    db::Database cellar;
    if (db::Status status = openCellar(options.positional[0], cellar,
                                       dryRun ? db::Database::OpenMode::ExistingReadOnly
                                              : db::Database::OpenMode::ExistingReadWrite);
        status.failed()) {
        return refuse(status.error().message);
    }
    // The signature is checked before the encoding and mapping options, so those options do not
    // affect a non-CSV file.
    const ex::JetSignature signature = ex::jetSignatureOf(options.positional[1]);
    if (ex::isJetCellar(signature)) return importJetCellar(cellar, options.positional[1], options);
    if (signature == ex::JetSignature::Ace) {
        return refuse(QStringLiteral("%1 is an Access 2007 (or later) database, a format that "
                                     "cannot be read here. Save it in the Access 2000-2003 "
                                     "format, or export its bottles as CSV, and import that.")
                          .arg(options.positional[1]));
    }
    const db::Result<std::optional<ex::TextEncoding>> encoding = givenEncoding(options);
    if (!encoding) return refuse(encoding.error().message);
    // With no --encoding the optional is empty and the encoding is found from the file.
    db::Result<ex::CsvFile> file = ex::CsvFile::open(options.positional[1], *encoding);
    if (!file) return refuse(file.error().message);
    const QStringList& header = file->header();
    ex::ColumnMapping mapping = ex::mappingFromHeader(header, *reading);
    // --map entries apply in the order given. Splitting at the last '=' lets a header contain '=':
    // "A=B=Purchase Date" maps header "A=B" to Purchase Date.
    for (const auto& [option, text] : options.valued) {
        if (option != u"--map") continue;
        const qsizetype equals = text.lastIndexOf(u'=');
        if (equals < 0)
            return refuse(QStringLiteral("--map takes \"HEADER=FIELD\", not \"%1\".").arg(text));
        if (db::Status status =
                ex::remapColumn(mapping, header, text.left(equals), text.mid(equals + 1));
            status.failed()) {
            return refuse(status.error().message);
        }
    }
    // When pictures.read tests false and the mapping names the picture column, the run goes to
    // pictures.readElsewhere, whose status is returned.
    if (!pictures.read && namesPictures(mapping)) return pictures.readElsewhere();
    // Only when no encoding was given and the file is not valid UTF-8 throughout.
    if (!encoding->has_value() && !file->validUtf8()) sayEncodingFound(*file);
    // Checked after every --map, so a problem a later --map solves is never reported.
    if (const std::optional<QString> problem = ex::mappingProblem(mapping, header)) {
        return refuse(*problem);
    }
    const db::Result<ex::DateOrder> order = dateOrder(options, *file, mapping);
    if (!order) return refuse(order.error().message);
    const db::Result<ex::DecimalSeparator> decimal = decimalSeparator(options, *file, mapping);
    if (!decimal) return refuse(decimal.error().message);
    mapping.decimal = *decimal;

    if (!options.flags.contains(QStringLiteral("--dry-run"))) {
        // A dry run adds nothing, so only a real run checks for room, counting the file's readable
        // records first.
        if (db::Status room = ex::checkRoomForRows(cellar, recordCount(*file)); room.failed()) {
            return refuse(room.error().message + QStringLiteral(" Nothing was added."));
        }
    }
    // importChoices is given false for adding again; addOrCheck sets that choice from --add-again.
    return addOrCheck(cellar, ex::csvBottles(*file, mapping, pictures.read), *order,
                      ex::importChoices(mapping, false), options);
}

}  // namespace vt::cli
