// The report engine beside the bare SQLite C API on the same sample cellars: the "All
// Wineries" report laid out and written to PDF, and the first page of its preview shown,
// each beside reading the same rows with the bare statement. Ends with the peak memory.
//
//   bench_report CELLARS PROGRAM_FOLDER [google benchmark flags]
//
// CELLARS holds the sample cellars (scripts/bench.sh makes them); a 1k cellar is made
// beside them when it is missing.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BenchSupport.h"
#include "data/SampleCellar.h"
#include "reportengine/CellarReportEngine.h"
#include "reportengine/PagePainter.h"

namespace vt::bench {
namespace {

const char* const kReportFiles[] = {"winewinery.rpt"};
const char kBareReport[] =
    "SELECT Winery, Type, Year, Appelation, Cellar, Rating, Mature, Stock, Cost, value,"
    " TotalCost, TotalValue, Winery FROM cabernet ORDER BY Winery ASC, Year ASC, ID";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_report: %s\n", what.c_str());
    std::exit(1);
}

// The report files of the build, laid beside each sample cellar.
void layReportFiles(const std::string& programFolder, const std::string& cellarFolder) {
    for (const char* name : kReportFiles) {
        const QString target = QDir(QString::fromStdString(cellarFolder)).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(QDir(QString::fromStdString(programFolder)).filePath(name), target)) {
            fail("cannot copy " + std::string(name) + " to " + cellarFolder);
        }
    }
}

// Every row of the report read with the bare statement, each value touched.
double bareRead(const std::string& databasePath) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kBareReport, -1, &statement, nullptr) != SQLITE_OK) {
        fail("cannot read " + databasePath);
    }
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            sum += sqlite3_column_bytes(statement, c);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    return millisecondsSince(start);
}

void startAllWineries(reportengine::CellarReportEngine& engine, const CellarSize& size) {
    engine.discardRun();
    engine.setReportFile(QString::fromStdString(size.folder + "/winewinery.rpt"));
    engine.setFormula(0, QStringLiteral("PDB=\"Vintrove Report By  All Wineries \""));
    engine.setSortField(0, QStringLiteral("+{cabernet.Winery}"));
}

double reportToPdf(const CellarSize& size) {
    const std::int64_t start = nowNanoseconds();
    reportengine::CellarReportEngine engine(nullptr);
    startAllWineries(engine, size);
    const db::Result<reportengine::ReportDocument> document = engine.document();
    if (!document) fail(document.error().message.toStdString());
    const QString pdf = QString::fromStdString(size.folder + "/report.pdf");
    if (db::Status status = reportengine::writePdf(*document, pdf)) {
        fail(status->message.toStdString());
    }
    const double milliseconds = millisecondsSince(start);
    QFile::remove(pdf);
    return milliseconds;
}

double firstPreviewPage(const CellarSize& size) {
    const std::int64_t start = nowNanoseconds();
    reportengine::CellarReportEngine engine(nullptr);
    startAllWineries(engine, size);
    QWidget owner;
    if (db::Status status = engine.previewReport(&owner)) fail(status->message.toStdString());
    QApplication::processEvents();
    return millisecondsSince(start);
}

CellarSize smallCellar(const std::string& root) {
    CellarSize size{"1k", 1'000, root + "/1k"};
    if (!std::filesystem::exists(size.folder + "/Wine.mdb")) {
        if (db::Status status =
                data::createSampleCellar(QString::fromStdString(size.folder), 1'000)) {
            fail(status->message.toStdString());
        }
    }
    return size;
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    vt::bench::initialize(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_report CELLARS PROGRAM_FOLDER [benchmark flags]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    using namespace vt::bench;
    std::vector<CellarSize> sizes{smallCellar(argv[1])};
    for (const CellarSize& size : findCellars(argv[1])) {
        if (size.bottles <= 100'000) sizes.push_back(size);
    }
    for (const CellarSize& size : sizes) {
        layReportFiles(argv[2], size.folder);
        const std::string database = size.folder + "/Wine.mdb";
        addComparison(
            "report-pdf-" + size.label, size.bottles >= 100'000 ? 3 : 5,
            [size] { return reportToPdf(size); }, [database] { return bareRead(database); });
        if (size.label == "10k") {
            addComparison(
                "preview-first-page-" + size.label, 5, [size] { return firstPreviewPage(size); },
                [database] { return bareRead(database); });
        }
    }
    runComparisons();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.0f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}
