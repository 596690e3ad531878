// The report engine on the sample cellars: the "All Wineries" report written to PDF by
// vintrove-cli beside a plain program that writes the same rows with Qt's PDF writer
// (bench_plainpdf), each run as a process of its own so that its peak memory is its own;
// the first page of the preview shown, beside the bare statement's first row; and the
// whole report on two bottles of the longest texts the boxes take. Ends with the peak
// memory of each PDF run beside the 100 MB aim and the processor time of each side, and how
// the times grow from 100k to 1m.
//
//   bench_report CELLARS PROGRAM_FOLDER [google benchmark flags]
//
// CELLARS holds the sample cellars (scripts/bench.sh makes them); a 1k cellar is made
// beside them when it is missing. PROGRAM_FOLDER holds vintrove-cli and the report files.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "data/SampleCellar.h"
#include "reportengine/CellarReportEngine.h"

extern char** environ;

namespace vt::bench {
namespace {

constexpr double kMemoryAimMegabytes = 100;
constexpr double kFirstPageAimMilliseconds = 500;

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

// The time and the peak memory of every run of a program, by the comparison's name.
struct ProcessFigures {
    std::vector<double> milliseconds;
    std::vector<double> megabytes;
    // User and system time of the process: on a busy machine, steadier than the time taken.
    std::vector<double> processorSeconds;
};

std::map<std::string, ProcessFigures>& figures() {
    static std::map<std::string, ProcessFigures> all;
    return all;
}

double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double seconds(const timeval& time) {
    return double(time.tv_sec) + double(time.tv_usec) / 1e6;
}

// Runs the program to its end with its output thrown away, in the C locale (so both sides
// write A4), and keeps its time and peak memory under key.
double runProcess(const std::string& key, std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::int64_t start = nowNanoseconds();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        fail("cannot start " + arguments[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        fail(arguments[0] + " failed");
    }
    const double milliseconds = millisecondsSince(start);
    ProcessFigures& kept = figures()[key];
    kept.milliseconds.push_back(milliseconds);
    kept.megabytes.push_back(double(usage.ru_maxrss) / 1024.0);
    kept.processorSeconds.push_back(seconds(usage.ru_utime) + seconds(usage.ru_stime));
    return milliseconds;
}

std::string besideThisProgram(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

void addPdfComparison(const CellarSize& size, const std::string& programFolder) {
    const std::string name = "report-pdf-" + size.label;
    const std::string ourPdf = size.folder + "/report.pdf";
    const std::string plainPdf = size.folder + "/plain.pdf";
    const std::vector<std::string> ours = {programFolder + "/vintrove-cli",
                                           "report",
                                           size.folder,
                                           "winewinery.rpt",
                                           "--pdf",
                                           ourPdf,
                                           "--formula",
                                           "PDB=\"Vintrove Report By  All Wineries \"",
                                           "--sort",
                                           "+{cabernet.Winery}"};
    // The plain program in every plain form of its SELECT, the quickest the yardstick.
    std::vector<BareForm> plainRuns;
    for (const PlainStatement& form : plainForms(size.folder + "/Wine.mdb", kBareReport)) {
        const std::vector<std::string> plain = {besideThisProgram("bench_plainpdf"),
                                                size.folder + "/Wine.mdb", plainPdf, form.sql};
        plainRuns.push_back(
            {form.form, [=] { return runProcess(name + " plain " + form.form, plain); }});
    }
    addComparison(
        name, size.bottles >= 1'000'000 ? 3 : 5, [=] { return runProcess(name + " ours", ours); },
        plainRuns);
}

// The calls of the report dialog for the wineries report on the cellar of `size`.
void startWineryReport(reportengine::CellarReportEngine& engine, const CellarSize& size,
                       const QString& heading) {
    engine.discardRun();
    engine.setReportFile(QString::fromStdString(size.folder + "/winewinery.rpt"));
    engine.setFormula(0, QStringLiteral("PDB=\"%1\"").arg(heading));
}

// The preview opened on the report until its first page is on the screen.
double firstPreviewPage(const CellarSize& size) {
    const std::int64_t start = nowNanoseconds();
    reportengine::CellarReportEngine engine(nullptr);
    startWineryReport(engine, size, QStringLiteral("Vintrove Report By  All Wineries "));
    engine.setSortField(0, QStringLiteral("+{cabernet.Winery}"));
    QWidget owner;
    if (db::Status status = engine.previewReport(&owner); status.failed())
        fail(status.error().message.toStdString());
    QApplication::processEvents();
    const double milliseconds = millisecondsSince(start);
    figures()["preview-first-page-" + size.label].milliseconds.push_back(milliseconds);
    return milliseconds;
}

CellarSize smallCellar(const std::string& root) {
    CellarSize size{"1k", 1'000, root + "/1k"};
    if (!std::filesystem::exists(size.folder + "/Wine.mdb")) {
        if (db::Status status =
                data::createSampleCellar(QString::fromStdString(size.folder), 1'000);
            status.failed()) {
            fail(status.error().message.toStdString());
        }
    }
    return size;
}

// Two bottles whose texts are as long as the boxes take: one unbroken word, and as many
// short words. Each line the report breaks them into is measured, so these are its
// slowest bottles.
CellarSize longestValuesCellar(const std::string& root) {
    CellarSize size{"longest", 2, root + "/longest"};
    std::filesystem::remove_all(size.folder);
    if (db::Status status = data::createSampleCellar(QString::fromStdString(size.folder), 2);
        status.failed()) {
        fail(status.error().message.toStdString());
    }
    const std::string word(32767, 'W');
    std::string words;
    while (words.size() < 32760) words += "Cru ";
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    const std::string path = size.folder + "/Wine.mdb";
    const bool written =
        sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "UPDATE cabernet SET Winery = iif(ID = 1, ?1, ?2), Type = ?1,"
                           " Appelation = ?2",
                           -1, &update, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(update, 1, word.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_bind_text(update, 2, words.c_str(), -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(update) == SQLITE_DONE;
    sqlite3_finalize(update);
    sqlite3_close(db);
    if (!written) fail("cannot write the longest values into " + path);
    return size;
}

// The whole report laid out on the two bottles of the longest values.
double longestValuesReport(const CellarSize& size) {
    const std::int64_t start = nowNanoseconds();
    reportengine::CellarReportEngine engine(nullptr);
    startWineryReport(engine, size, QStringLiteral("Long"));
    if (const auto document = engine.document(); !document.ok()) {
        fail(document.error().message.toStdString());
    }
    return millisecondsSince(start);
}

// The figures kept under keys that begin with `key`: the runs of ours, or of the plain
// program in each of its forms.
std::vector<const ProcessFigures*> figuresOf(const std::string& key) {
    std::vector<const ProcessFigures*> found;
    for (auto at = figures().lower_bound(key);
         at != figures().end() && at->first.compare(0, key.size(), key) == 0; ++at) {
        found.push_back(&at->second);
    }
    return found;
}

// The highest peak memory of the runs kept under keys that begin with `key`; 0 for none.
double highestPeak(const std::string& key) {
    double peak = 0;
    for (const ProcessFigures* kept : figuresOf(key)) {
        for (double megabytes : kept->megabytes) peak = std::max(peak, megabytes);
    }
    return peak;
}

// The median of the quickest form kept under keys that begin with `key`; 0 for none.
double quickestMedian(const std::string& key, std::vector<double> ProcessFigures::*samples =
                                                  &ProcessFigures::milliseconds) {
    double quickest = 0;
    for (const ProcessFigures* kept : figuresOf(key)) {
        const double figure = median(kept->*samples);
        if (quickest == 0 || figure < quickest) quickest = figure;
    }
    return quickest;
}

void printMemoryLines(const std::vector<CellarSize>& sizes) {
    for (const CellarSize& size : sizes) {
        const std::string name = "report-pdf-" + size.label;
        const double peak = highestPeak(name + " ours");
        const double plain = highestPeak(name + " plain");
        if (peak == 0 || plain == 0) continue;
        std::printf("%s peak memory: ours %.0f MB (aim %.0f MB, %s), plain %.0f MB\n", name.c_str(),
                    peak, kMemoryAimMegabytes, peak <= kMemoryAimMegabytes ? "met" : "missed",
                    plain);
        const double oursProcessor =
            quickestMedian(name + " ours", &ProcessFigures::processorSeconds);
        const double plainProcessor =
            quickestMedian(name + " plain", &ProcessFigures::processorSeconds);
        std::printf("%s processor time: ours %.2f s, plain %.2f s, ratio %.2f\n", name.c_str(),
                    oursProcessor, plainProcessor, oursProcessor / plainProcessor);
    }
    for (const CellarSize& size : sizes) {
        const auto preview = figures().find("preview-first-page-" + size.label);
        if (preview == figures().end()) continue;
        const double shown = median(preview->second.milliseconds);
        std::printf("preview-first-page-%s: %.0f ms (aim %.0f ms, %s)\n", size.label.c_str(), shown,
                    kFirstPageAimMilliseconds,
                    shown <= kFirstPageAimMilliseconds ? "met" : "missed");
    }
}

void printGrowthLine(const std::string& stem, const std::string& ours, const std::string& other) {
    const auto at = [&](const std::string& label, const std::string& side) {
        return quickestMedian(stem + "-" + label + side);
    };
    if (at("100k", ours) == 0 || at("1m", ours) == 0) return;
    std::printf("%s growth 100k->1m: ours %.0f -> %.0f ms (x%.1f)", stem.c_str(), at("100k", ours),
                at("1m", ours), at("1m", ours) / at("100k", ours));
    if (!other.empty() && at("100k", other) > 0 && at("1m", other) > 0) {
        std::printf(", plain %.0f -> %.0f ms (x%.1f)", at("100k", other), at("1m", other),
                    at("1m", other) / at("100k", other));
    }
    std::printf("\n");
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
    const std::string programFolder = argv[2];
    std::vector<CellarSize> sizes{smallCellar(argv[1])};
    for (const CellarSize& size : findCellars(argv[1])) sizes.push_back(size);
    for (const CellarSize& size : sizes) {
        layReportFiles(programFolder, size.folder);
        addPdfComparison(size, programFolder);
    }
    for (const CellarSize& size : sizes) {
        if (size.bottles < 100'000) continue;
        const std::string database = size.folder + "/Wine.mdb";
        addComparison(
            "preview-first-page-" + size.label, 5, [size] { return firstPreviewPage(size); },
            bareFirstRowForms(database, kBareReport));
    }
    const CellarSize longest = longestValuesCellar(argv[1]);
    layReportFiles(programFolder, longest.folder);
    addMeasure("report-longest-values", 5, [longest] { return longestValuesReport(longest); });
    runComparisons();
    printMemoryLines(sizes);
    printGrowthLine("report-pdf", " ours", " plain");
    printGrowthLine("preview-first-page", "", "");
    return 0;
}
