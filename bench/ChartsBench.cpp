// The charts window on Qt's offscreen platform beside the bare SQLite C API: at 100k and
// 1M bottles, the time from opening the window on each page to its chart drawn, beside
// the one grouped statement a plain SQLite program runs for the same bars, in its fastest
// form (as SQLite plans it, or NOT INDEXED). Then the types
// chart of a cellar of 100k bottles in 10k and in 100k distinct types (a cellar whose
// types were typed in free form, or imported so): the figures as `vintrove-cli chart
// FOLDER types --table` prints them, and the window's first chart, beside the plain
// grouped statement. Those cellars are made once from the 100k sample, beside it.
//
//   bench_charts CELLARS [google benchmark flags]
//
// The window only reads: it works on the cached cellars themselves.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChartView>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "BenchSupport.h"
#include "charts/ChartFigures.h"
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
        case charts::ChartKind::Drunk:
            return "SELECT substr(Date, 1, 4), Reason, SUM(Bottles) FROM consumed GROUP BY 1, 2";
    }
    return "";
}

double bareGrouped(const std::string& databasePath, const std::string& sql) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    double sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) sum += sqlite3_column_double(statement, 1);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

// The chart's grouped statement in every plain form: walking an index in the order of the
// groups looks every row up by its key, where a pass over the table grouped apart may be
// quicker.
std::vector<BareForm> groupedForms(const std::string& databasePath, charts::ChartKind kind) {
    return bareForms(databasePath, bareStatement(kind), [databasePath](const std::string& sql) {
        return bareGrouped(databasePath, sql);
    });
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

// The sample cellar of 100k bottles with its types rewritten into `types` distinct ones,
// each spelt in two cases (every other run of ids in capitals), made once beside it.
std::string manyTypesCellar(const CellarSize& sample, int types, const std::string& label) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(sample.folder).parent_path() / ("types-" + label);
    const fs::path cellar = folder / "Wine.mdb";
    if (fs::exists(cellar)) return cellar.string();
    fs::create_directories(folder);
    const fs::path made = folder / "Wine.mdb.making";
    fs::copy_file(fs::path(sample.folder) / "Wine.mdb", made, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string sql = "UPDATE cabernet SET Type = printf('%s %06d', CASE WHEN (ID / " +
                            std::to_string(types) + ") % 2 THEN 'TYPE' ELSE 'Type' END, ID % " +
                            std::to_string(types) + ")";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench_charts: %s\n", error ? error : "cannot rewrite the types");
        std::exit(1);
    }
    sqlite3_close(db);
    fs::rename(made, cellar);
    return cellar.string();
}

// What `vintrove-cli chart FOLDER types --table` does after it starts: the figures read
// and written as CSV.
double typesTable(const std::string& cellar) {
    const std::int64_t start = nowNanoseconds();
    const db::Result<charts::ChartFigures> figures =
        charts::readChartFigures(QString::fromStdString(cellar), charts::ChartKind::Types,
                                 platform::SystemClock().currentYear());
    const QString csv = figures ? charts::tableCsv(*figures) : QString();
    benchmark::DoNotOptimize(csv.size());
    return millisecondsSince(start);
}

void addManyTypes(Desktop& desktop, const CellarSize& sample) {
    for (const auto& [types, label] : {std::pair(10'000, "10k"), std::pair(100'000, "100k")}) {
        const std::string cellar = manyTypesCellar(sample, types, label);
        const CellarSize many{std::string("types-") + label, sample.bottles,
                              std::filesystem::path(cellar).parent_path().string()};
        addComparison(
            std::string("charts-table-types-") + label + "-types", kRepetitions,
            [cellar] { return typesTable(cellar); },
            groupedForms(cellar, charts::ChartKind::Types));
        addComparison(
            std::string("charts-first-types-") + label + "-types", kRepetitions,
            [&desktop, many] { return firstChart(desktop, many, charts::ChartKind::Types); },
            groupedForms(cellar, charts::ChartKind::Types));
    }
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
                vt::bench::groupedForms(size.folder + "/Wine.mdb", kind));
        }
    }
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        if (size.label == "100k") vt::bench::addManyTypes(desktop, size);
    }
    vt::bench::runComparisons();
    return 0;
}
