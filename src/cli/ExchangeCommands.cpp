// vintrove-cli export and import: bottles out of the cellar as CSV and into it from CSV,
// through the very code of the export and import dialogs.

#include <cstdio>

#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/CellarFiles.h"
#include "data/CountText.h"
#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "exchange/JetFile.h"
#include "exchange/JetImport.h"
#include "platform/FileOps.h"

namespace vt::cli {
namespace {

namespace ex = vt::exchange;

const char kExchangeUsage[] =
    "usage: vintrove-cli export FOLDER [--columns vintrove|service] [--source \"RECORD SOURCE\"]\n"
    "                    [--out FILE [--pictures]]\n"
    "       vintrove-cli import FOLDER FILE [--columns auto|vintrove|service]\n"
    "                    [--map \"HEADER=FIELD\"]... [--date-order ymd|mdy|dmy]\n"
    "                    [--skip-bad-rows] [--dry-run] [--add-again]\n"
    "                    [--encoding utf-8|windows-1252|utf-16le|utf-16be]\n"
    "                    [--decimal-comma|--decimal-point]\n"
    "FIELD is a cellar column (PDate) or the caption of its box in the main window\n"
    "(\"Purchase Date\"), or DrinkBy, Size, Country, Region or Picture. --pictures writes each bottle's front label picture into a\n"
    "folder beside FILE (cellar.csv: cellar-pictures); import refuses the rows that name a "
    "picture, which\n"
    "only the Import dialog reads.\n";

int exportCommand(const QStringList& arguments) {
    const Options options = readOptions(
        arguments,
        {QStringLiteral("--columns"), QStringLiteral("--source"), QStringLiteral("--out")},
        {QStringLiteral("--pictures")});
    if (options.bad || options.positional.size() != 1) return refuseWithUsage(kExchangeUsage);
    const QString columns =
        lastValue(options, QStringLiteral("--columns"), QStringLiteral("vintrove"));
    if (columns != u"vintrove" && columns != u"service") return refuseWithUsage(kExchangeUsage);
    const ex::ExportRequest request{
        lastValue(options, QStringLiteral("--source")),
        columns == u"service" ? ex::ColumnSet::Service : ex::ColumnSet::Vintrove,
        options.flags.contains(QStringLiteral("--pictures"))};
    const QString outPath = lastValue(options, QStringLiteral("--out"));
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

std::optional<ex::HeaderReading> headerReading(const QString& text) {
    if (text == u"auto") return ex::HeaderReading::Auto;
    if (text == u"vintrove") return ex::HeaderReading::Vintrove;
    if (text == u"service") return ex::HeaderReading::Service;
    return std::nullopt;
}

// The date order given, or found from the file; a service file writes month/day/year.
db::Result<ex::DateOrder> dateOrder(const Options& options, const ex::CsvFile& file,
                                    const ex::ColumnMapping& mapping) {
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
    if (options.flags.contains(QStringLiteral("--decimal-comma")))
        return ex::DecimalSeparator::Comma;
    if (options.flags.contains(QStringLiteral("--decimal-point")))
        return ex::DecimalSeparator::Point;
    const db::Result<ex::DecimalFinding> finding = ex::findDecimalSeparator(file, mapping);
    if (!finding) return finding.error();
    if (finding->separator == ex::DecimalSeparator::Comma) {
        tell(stderr, QStringLiteral("The numbers of %1 are read with a decimal comma, as they "
                                    "are written (--decimal-point reads them otherwise).")
                         .arg(file.name()));
    }
    return finding->separator;
}

// Decoding a picture needs Qt's GUI, which this program does without.
void sayWherePicturesAreRead(const std::vector<ex::RowProblem>& problems) {
    const bool pictures = std::any_of(
        problems.cbegin(), problems.cend(),
        [](const ex::RowProblem& problem) { return problem.column == ex::kPictureColumn; });
    if (!pictures) return;
    tell(stderr, QStringLiteral("The pictures of a file of bottles are read by the Import Bottles "
                                "dialog of Vintrove; --map \"Picture=ignore\" leaves them out."));
}

// Adds the bottles (or, with --dry-run, only checks them), lists the rows with problems and
// says what was done: status 0 all added, 1 rows with problems or bottles already in the
// cellar left out (not all of the file went in), 2 refused.
int addOrCheck(db::Database& cellar, const ex::BottleSource& bottles, ex::DateOrder order,
               ex::ImportChoices choices, const Options& options) {
    const bool dryRun = options.flags.contains(QStringLiteral("--dry-run"));
    const bool skipBadRows = options.flags.contains(QStringLiteral("--skip-bad-rows"));
    choices.addAgain = options.flags.contains(QStringLiteral("--add-again"));
    const db::Result<ex::ImportOutcome> outcome =
        dryRun ? ex::checkBottles(cellar, bottles, order, choices)
               : ex::addBottles(cellar, bottles, order,
                                skipBadRows ? ex::BadRows::SkipThem : ex::BadRows::AddNothing,
                                choices);
    if (!outcome) return refuse(outcome.error().message);
    listProblems(outcome->problems, outcome->rowsWithProblems);
    sayWherePicturesAreRead(outcome->problems);
    const qint64 bad = outcome->rowsWithProblems;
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
    for (const QString& note : ex::outcomeNotes(*outcome, choices.addAgain)) printLine(note);
    const bool leftOut = outcome->alreadyThere > 0 && !choices.addAgain;
    if (leftOut) printLine(QStringLiteral("(--add-again adds them all the same.)"));
    return bad > 0 || leftOut ? kFellShort : kDone;
}

// The records below the header; one that cannot be read ends the count.
qint64 recordCount(const ex::CsvFile& file) {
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
    const db::Result<ex::JetBottles> jet = ex::readJetBottles(path);
    if (!jet) return refuse(jet.error().message);
    if (!jet->columnsLeftOut.isEmpty()) {
        tell(stderr, QStringLiteral("Columns the cellar has no place for were left out: %1.")
                         .arg(jet->columnsLeftOut.join(QStringLiteral(", "))));
    }
    return addOrCheck(cellar, ex::bottlesFrom(jet->bottles), ex::DateOrder::YearMonthDay, {},
                      options);
}

int importCommand(const QStringList& arguments) {
    const Options options =
        readOptions(arguments,
                    {QStringLiteral("--columns"), QStringLiteral("--map"),
                     QStringLiteral("--date-order"), QStringLiteral("--encoding")},
                    {QStringLiteral("--skip-bad-rows"), QStringLiteral("--dry-run"),
                     QStringLiteral("--add-again"), QStringLiteral("--decimal-comma"),
                     QStringLiteral("--decimal-point")});
    if (options.bad || options.positional.size() != 2) return refuseWithUsage(kExchangeUsage);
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
    db::Result<ex::CsvFile> file = ex::CsvFile::open(options.positional[1], *encoding);
    if (!file) return refuse(file.error().message);
    if (!encoding->has_value() && !file->validUtf8()) sayEncodingFound(*file);
    const QStringList& header = file->header();
    ex::ColumnMapping mapping = ex::mappingFromHeader(header, *reading);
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
    if (const std::optional<QString> problem = ex::mappingProblem(mapping, header)) {
        return refuse(*problem);
    }
    const db::Result<ex::DateOrder> order = dateOrder(options, *file, mapping);
    if (!order) return refuse(order.error().message);
    const db::Result<ex::DecimalSeparator> decimal = decimalSeparator(options, *file, mapping);
    if (!decimal) return refuse(decimal.error().message);
    mapping.decimal = *decimal;

    if (!options.flags.contains(QStringLiteral("--dry-run"))) {
        if (db::Status room = ex::checkRoomForRows(cellar, recordCount(*file)); room.failed()) {
            return refuse(room.error().message + QStringLiteral(" Nothing was added."));
        }
    }
    return addOrCheck(cellar, ex::csvBottles(*file, mapping), *order,
                      ex::importChoices(mapping, false), options);
}

}  // namespace

bool isExchangeCommand(const QString& command) {
    return command == u"export" || command == u"import";
}

int exchangeCommand(const QStringList& arguments) {
    const QString history = QStringLiteral("--history");
    if (arguments.contains(history)) {
        QStringList rest = arguments.mid(1);
        rest.removeAll(history);
        return arguments[0] == u"export" ? historyCommand(rest) : historyImportCommand(rest);
    }
    return arguments[0] == u"export" ? exportCommand(arguments.mid(1))
                                     : importCommand(arguments.mid(1));
}

}  // namespace vt::cli
