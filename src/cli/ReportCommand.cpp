// vintrove-cli report: a report run from the command line, made by the same engine calls
// the report dialog makes, and written to a PDF file or printed as the texts of its pages.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "cli/Commands.h"
#include "cli/DrawingCommand.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/ProgramFolder.h"
#include "reportengine/CellarReportEngine.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportRunner.h"
#include "reports/StandardReports.h"

namespace vt::cli {

namespace {

constexpr int kMostSortFields = 4;

const char kReportUsage[] =
    "usage: vintrove-cli report FOLDER FILE (--pdf OUT.pdf | --text)\n"
    "                    [--formula 'NAME=\"VALUE\"']... [--selection FORMULA]\n"
    "                    [--sort +{cabernet.Field}]... [--year YYYY]\n"
    "FILE is a report file in FOLDER, else the program's own, such as winewinery.rpt.\n"
    "--year gives winedrunk.rpt the year of the bottles drunk, as the report dialog does\n"
    "(its heading, no-records sentence and selection; --formula and --selection replace\n"
    "them).\n"
    "--formula sets the formula fields in the order given (PDB first, then norecords);\n"
    "--selection replaces the file's stored selection; --sort (up to four) sorts before\n"
    "the file's stored sort. --text prints the laid-out pages, one line per line of the\n"
    "page.\n";

struct ReportArguments {
    QString folder;
    QString file;
    QString pdf;
    bool text = false;
    QStringList formulas;
    std::optional<QString> selection;
    QStringList sortFields;
    std::optional<QString> drunkYear;
};

// Reads the options; an error message when they cannot be used.
std::optional<QString> readArguments(const QStringList& arguments, ReportArguments& read) {
    if (arguments.size() < 2) return QStringLiteral("report needs a FOLDER and a FILE");
    read.folder = exactFolder(arguments[0]);
    read.file = arguments[1];
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        if (option == QLatin1String("--text")) {
            read.text = true;
            continue;
        }
        if (i + 1 >= arguments.size()) return QStringLiteral("%1 needs a value").arg(option);
        const QString value = arguments[++i];
        if (option == QLatin1String("--pdf"))
            read.pdf = value;
        else if (option == QLatin1String("--formula"))
            read.formulas << value;
        else if (option == QLatin1String("--selection"))
            read.selection = value;
        else if (option == QLatin1String("--sort"))
            read.sortFields << value;
        else if (option == QLatin1String("--year"))
            read.drunkYear = value;
        else
            return QStringLiteral("unknown option %1").arg(option);
    }
    if (read.text == !read.pdf.isEmpty())
        return QStringLiteral("give either --pdf OUT.pdf or --text");
    if (read.sortFields.size() > kMostSortFields)
        return QStringLiteral("at most four --sort fields");
    if (read.drunkYear) {
        if (const std::optional<QString> problem = reports::drunkYearProblem(*read.drunkYear))
            return QStringLiteral("--year: ") + problem->trimmed();
    }
    return std::nullopt;
}

using reportengine::PageText;

// The left edges of the page's columns: those of the column header's texts, which stand
// on the shaded band.
std::vector<double> columnLefts(const reportengine::Page& page) {
    std::vector<double> lefts;
    for (const PageText& text : page.texts) {
        const bool onBand =
            std::any_of(page.boxes.begin(), page.boxes.end(),
                        [&](const auto& band) { return band.box.contains(text.box); });
        if (onBand && text.style == reportengine::TextStyle::Bold) lefts.push_back(text.box.left());
    }
    std::sort(lefts.begin(), lefts.end());
    return lefts;
}

// A line of bottle cells as one field per column, an empty cell as an empty field, so the
// fields of every row line up; nothing for a line of another kind.
std::optional<QString> cellsLine(const std::vector<const PageText*>& line,
                                 const std::vector<double>& lefts) {
    QStringList fields(qsizetype(lefts.size()));
    for (const PageText* text : line) {
        const auto column = std::find_if(lefts.begin(), lefts.end(), [&](double left) {
            return std::abs(left - text->box.left()) < 0.01;
        });
        if (text->style != reportengine::TextStyle::Body || column == lefts.end()) {
            return std::nullopt;
        }
        fields[column - lefts.begin()] = text->text;
    }
    return fields.join(QStringLiteral(" | "));
}

// The page's texts as lines of plain text, top to bottom, the texts of one line left to
// right and joined by " | ".
QStringList pageLines(const reportengine::Page& page) {
    const std::vector<double> lefts = columnLefts(page);
    std::map<long, std::vector<const PageText*>> byLine;
    for (const PageText& text : page.texts)
        byLine[std::lround(text.box.top() * 10)].push_back(&text);
    QStringList lines;
    for (auto& [top, line] : byLine) {
        std::sort(line.begin(), line.end(), [](const PageText* a, const PageText* b) {
            return a->box.left() < b->box.left();
        });
        if (const std::optional<QString> cells = cellsLine(line, lefts)) {
            lines << *cells;
            continue;
        }
        QStringList parts;
        for (const PageText* text : line) parts << text->text;
        lines << parts.join(QStringLiteral(" | "));
    }
    return lines;
}

// Prints the pages' lines as each page is laid out, a blank line between pages.
db::Status printPages(const reportengine::PreparedReport& report, int pageCount) {
    return reportengine::streamPages(report, pageCount, [](int index, reportengine::Page&& page) {
        QByteArray out;
        if (index > 0) out += '\n';
        for (const QString& line : pageLines(page)) out += line.toUtf8() + '\n';
        return writeOut(out);
    });
}

// The report file: as given when absolute; else the one in FOLDER, or, when FOLDER has
// none, the program's own, which an installed program keeps in its shared folder.
QString reportFilePath(const ReportArguments& arguments) {
    if (QFileInfo(arguments.file).isAbsolute()) return arguments.file;
    const QString inFolder = data::findProgramFile(arguments.folder, arguments.file);
    if (data::existsInAnyForm(inFolder)) return inFolder;
    const QString programs = data::ProgramFolder::ofRunningProgram().file(arguments.file);
    return data::existsInAnyForm(programs) ? programs : inFolder;
}

int runReport(const ReportArguments& arguments) {
    reportengine::CellarReportEngine engine(nullptr, QLocale::system());
    engine.setCellarFolder(arguments.folder);
    engine.discardRun();
    engine.setReportFile(reportFilePath(arguments));
    // What the report dialog gives the report of the bottles drunk in a year.
    if (arguments.drunkYear)
        reports::giveTextsToEngine(reports::drunkInYearRun(*arguments.drunkYear), engine);
    for (qsizetype i = 0; i < arguments.formulas.size(); ++i) {
        if (!reportengine::readFormulaText(arguments.formulas[i])) {
            return refuse(QStringLiteral("the formula %1 is not of the form NAME=\"VALUE\"")
                              .arg(arguments.formulas[i]));
        }
        engine.setFormula(int(i), arguments.formulas[i]);
    }
    if (arguments.selection) engine.setSelectionFormula(*arguments.selection);
    for (qsizetype i = 0; i < arguments.sortFields.size(); ++i) {
        engine.setSortField(int(i), arguments.sortFields[i]);
    }
    const db::Result<reportengine::PreparedReport> report = engine.prepared();
    if (!report) return refuse(report.error().message);
    // The counting pass reads every bottle: a cellar that cannot be read is refused before
    // anything is written.
    const db::Result<int> count = reportengine::countPages(*report);
    if (!count) return refuse(count.error().message);
    const db::Status status = arguments.text
                                  ? printPages(*report, *count)
                                  : reportengine::writePdf(*report, arguments.pdf, *count);
    if (status.failed()) {
        std::fprintf(stderr, "vintrove-cli: %s\n",
                     status.error().message.toLocal8Bit().constData());
        return kFellShort;
    }
    return kDone;
}

}  // namespace

int reportCommand(int argc, char* argv[]) {
    // Fonts and PDF pages need a GUI application.
    return runDrawingCommand<QGuiApplication, ReportArguments>(argc, argv, kReportUsage,
                                                               readArguments, runReport);
}

}  // namespace vt::cli
