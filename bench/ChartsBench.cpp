// The charts window on Qt's offscreen platform beside the bare SQLite C API: at 100k and
// 1M bottles, the time from opening the window on each page to its chart drawn, beside
// the one grouped statement a plain SQLite program runs for the same bars.
//
//   bench_charts CELLARS [google benchmark flags]
//
// The window only reads: it works on the cached cellars themselves.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "charts/ChartsWindow.h"
#include "data/Cellar.h"
#include "data/Settings.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vt::bench {
namespace {

constexpr int kRepetitions = 5;

// What a plain program asks of SQLite for each chart's bars.
const char* bareStatement(charts::ChartKind kind) {
    switch (kind) {
        case charts::ChartKind::Types:
            return "SELECT Type, SUM(Stock), COUNT(*) FROM cabernet WHERE Stock > 0 GROUP BY Type";
        case charts::ChartKind::Vintages:
            return "SELECT Year, SUM(Stock), COUNT(*) FROM cabernet WHERE Stock > 0 GROUP BY Year";
        case charts::ChartKind::Maturity:
            return "SELECT Mature, SUM(Stock), COUNT(*) FROM cabernet WHERE Stock > 0 "
                   "GROUP BY Mature";
        case charts::ChartKind::Value:
            return "SELECT Type, SUM(TotalCost), SUM(TotalValue) FROM cabernet GROUP BY Type";
    }
    return "";
}

double bareGrouped(const std::string& databasePath, const char* sql) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) sum += sqlite3_column_double(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

class NoPrompter : public platform::Prompter {
public:
    platform::Answer ask(const QString& text, platform::Buttons, platform::Icon) override {
        std::fprintf(stderr, "bench_charts: the window said: %s\n", text.toLocal8Bit().constData());
        return platform::Answer::Ok;
    }
};

struct Desktop {
    NoPrompter prompter;
    platform::SystemClock clock;
    QTemporaryDir settings;
};

// Opens the window on the page, shows it and draws the chart, as the user first sees it.
double firstChart(Desktop& desktop, const CellarSize& size, charts::ChartKind kind) {
    const QString ini = desktop.settings.filePath(data::kSettingsFile);
    data::WriteIniValue(ini, QStringLiteral("Charts"), QStringLiteral("Page"),
                        charts::chartKindName(kind));
    const std::int64_t start = nowNanoseconds();
    {
        charts::ChartsWindow window({QString::fromStdString(size.folder + "/Wine.mdb"), ini,
                                     &desktop.clock, &desktop.prompter, QLocale::system()});
        window.show();
        QApplication::processEvents();
        const QPixmap drawn = window.chartView(kind)->grab();
        benchmark::DoNotOptimize(drawn.cacheKey());
    }
    return millisecondsSince(start);
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vt::bench::initialize(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_charts CELLARS [benchmark flags]\n");
        return 2;
    }
    vt::bench::Desktop desktop;
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        if (size.bottles < 100'000) continue;
        for (vt::charts::ChartKind kind : vt::charts::kChartKinds) {
            vt::bench::addComparison(
                "charts-first-" + vt::charts::chartKindName(kind).toStdString() + "-" + size.label,
                vt::bench::kRepetitions,
                [&desktop, size, kind] { return vt::bench::firstChart(desktop, size, kind); },
                [size, kind] {
                    return vt::bench::bareGrouped(size.folder + "/Wine.mdb",
                                                  vt::bench::bareStatement(kind));
                });
        }
    }
    vt::bench::runComparisons();
    return 0;
}
