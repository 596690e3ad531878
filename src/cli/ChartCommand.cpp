// vintrove-cli chart: one of the charts of the charts window, drawn off the screen and
// written as a picture, or its figures printed as CSV.

#include <QApplication>
#include <QChartView>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <optional>

#include "charts/ChartFigures.h"
#include "charts/ChartPicture.h"
#include "cli/Commands.h"
#include "cli/DrawingCommand.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "data/CellarFiles.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"

namespace vt::cli {

namespace {

// Printed after the reason whenever readArguments refuses the command line.
const char kChartUsage[] =
    "usage: vintrove-cli chart FOLDER types|vintages|maturity|value|drunk (--out FILE | "
    "--table)\n"
    "--out writes the chart as a PNG, SVG or PDF file, by FILE's ending; --table prints its\n"
    "figures as CSV.\n";

// Filled by readArguments and then read by runChart; once reading succeeds, exactly one of out and
// table is in use.
struct ChartArguments {
    QString folder;
    charts::ChartKind kind = charts::ChartKind::Types;
    QString out;
    bool table = false;
};

// Reads the arguments after "chart"; an error message when they cannot be used.
std::optional<QString> readArguments(const QStringList& arguments, ChartArguments& read) {
    // FOLDER and the chart kind are taken by position, so they must come before any option.
    if (arguments.size() < 2) return QStringLiteral("chart needs a FOLDER and a kind of chart");
    read.folder = exactFolder(arguments[0]);
    const std::optional<charts::ChartKind> kind = charts::chartKindNamed(arguments[1]);
    if (!kind) {
        return QStringLiteral("unknown chart %1: give types, vintages, maturity, value or drunk")
            .arg(arguments[1]);
    }
    read.kind = *kind;
    // An "--out" with nothing after it fails the length check and is refused as an unknown option;
    // a repeated "--out" keeps its last FILE.
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--table")) {
            read.table = true;
        } else if (arguments[i] == QLatin1String("--out") && i + 1 < arguments.size()) {
            read.out = arguments[++i];
        } else {
            return QStringLiteral("unknown option %1").arg(arguments[i]);
        }
    }
    // Refuses both "--table --out FILE" (true == true) and neither of them (false == false); an
    // empty FILE counts as no --out.
    if (read.table == !read.out.isEmpty())
        return QStringLiteral("give either --out FILE or --table");
    // An unknown ending is refused here, before the cellar is touched.
    if (!read.table && !charts::pictureFormatOf(read.out)) return charts::kPictureEndingsMessage;
    return std::nullopt;
}

int runChart(const ChartArguments& arguments) {
    const data::CellarFiles files = data::CellarFiles::resolve(arguments.folder);
    const QString& cellar = files.cellar;
    // A missing cellar gets a message naming it as the folder names it; any other refusal keeps
    // the platform's own message.
    if (const platform::FileStatus refused = platform::requireRegularFile(cellar)) {
        if (refused->condition != platform::DiskCondition::NotFound) {
            return refuse(refused->message);
        }
        return refuse(QStringLiteral("there is no cellar %1").arg(files.namedCellar));
    }
    const db::Result<charts::ChartFigures> figures =
        charts::readChartFigures(cellar, arguments.kind, platform::SystemClock().currentYear());
    if (!figures) return refuse(figures.error().message);
    if (arguments.table) {
        // The table path never builds a view, so nothing is drawn; the CSV goes to standard output
        // as UTF-8.
        writeOut(charts::tableCsv(*figures).toUtf8());
        return kDone;
    }
    // The view is owned here and freed on every return; it is resized before saving so the picture
    // always has kPictureSize.
    const std::unique_ptr<QChartView> view(charts::newChartView(*figures, QLocale::system()));
    view->resize(charts::kPictureSize);
    if (db::Status status = charts::saveChartPicture(*view, arguments.out); status.failed()) {
        return refuse(status.error().message);
    }
    return kDone;
}

}  // namespace

// runDrawingCommand hands readArguments the arguments from the third on, after the program's name
// and "chart".
int chartCommand(int argc, char* argv[]) {
    // Charts are drawn with widgets.
    return runDrawingCommand<QApplication, ChartArguments>(argc, argv, kChartUsage, readArguments,
                                                           runChart);
}

}  // namespace vt::cli
