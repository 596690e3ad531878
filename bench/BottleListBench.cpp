// The bottle list at 100k and 1M bottles beside the bare SQLite C API on the same file: the
// time from Ctrl+L to the list shown with its first rows, from Ctrl+End to its last row
// shown (the main window's bottle moved there), and to the worth of the view worked out;
// then the memory the list holds beyond the main window.
//
//   bench_bottlelist CELLARS [google benchmark flags]
//
// The bare figures: the one ordered SELECT of the list's columns with the rows of a screen
// read, the same SELECT read to its last row, and the one SUM over the table. Each window
// works on a copy of the cellar.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/MainWindowHost.h"
#include "browse/BottleListWindow.h"
#include "browse/ViewTotal.h"
#include "data/Cellar.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "platform/Prompter.h"
#include "platform/SoundPlayer.h"

namespace vt::bench {
namespace {

constexpr int kScreenRows = 40;
constexpr const char* kBareListRows =
    "SELECT Winery, Type, Year, Appelation, Cellar, Stock, Cost, value, Rating, Mature, PDate "
    "FROM cabernet ORDER BY Winery, ID";
constexpr const char* kBareWorth = "SELECT total(TotalValue) FROM cabernet";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_bottlelist: %s\n", what.c_str());
    std::exit(1);
}

class NoPrompter : public platform::Prompter {
public:
    platform::Answer ask(const QString&, platform::Buttons buttons, platform::Icon) override {
        if (buttons != platform::Buttons::Ok) ++questions;
        return buttons == platform::Buttons::Ok ? platform::Answer::Ok : platform::Answer::No;
    }
    int questions = 0;
};

class NoHost : public app::MainWindowHost {
public:
    void showSplash() override {}
    void releaseSplash() override {}
    void closeMaintenanceWindow() override {}
    void openMaintenanceWindow() override {}
    void closeOtherWindows() override {}
};

// Resident memory of the process in kilobytes, from /proc.
long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct ListBench {
    std::string label;
    QTemporaryDir folder;
    std::string databasePath;
    NoPrompter prompter;
    platform::SilentSoundPlayer sounds;
    platform::FixedClock clock{QDate(2025, 6, 1)};
    platform::BasicHelpEngine help;
    NoHost host;
    std::unique_ptr<app::MainWindow> window;

    browse::BottleListWindow* list() const {
        return window->findChild<browse::BottleListWindow*>(QStringLiteral("frmList"));
    }
    QTableView* table() const {
        return list()->findChild<QTableView*>(QStringLiteral("lstBottles"));
    }
    browse::ViewTotal* total() const { return list()->findChild<browse::ViewTotal*>(); }
};

void openMainWindow(const CellarSize& size, ListBench& b) {
    b.label = size.label;
    if (!b.folder.isValid()) fail("no temporary folder");
    const QString copy = b.folder.filePath(data::kDatabaseFile);
    if (!QFile::copy(QString::fromStdString(size.folder) + "/Wine.mdb", copy)) {
        fail("cannot copy " + size.folder);
    }
    b.databasePath = copy.toStdString();
    app::AppContext context;
    context.folder = data::ProgramFolder(b.folder.path());
    context.prompter = &b.prompter;
    context.sounds = &b.sounds;
    context.clock = &b.clock;
    context.help = &b.help;
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    b.window = std::make_unique<app::MainWindow>(context, &b.host);
    b.window->load();
    QApplication::processEvents();
}

void closeList(ListBench& b) {
    if (browse::BottleListWindow* list = b.list()) list->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)b.window->dataControl().moveFirst();
}

// Runs `read` on a read-only connection of its own, opened and closed inside the figure,
// with `sql` prepared, as a plain SQLite program does.
double bareRun(const std::string& databasePath, const std::string& sql,
               const std::function<void(sqlite3_stmt*)>& read) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    read(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return millisecondsSince(start);
}

// "Bottle List" (Ctrl+L) until the list is painted with the rows in sight.
double openOurs(ListBench& b) {
    closeList(b);
    const std::int64_t start = nowNanoseconds();
    b.window->findChild<QAction*>(QStringLiteral("mnuList"))->trigger();
    if (!b.list()) fail("Ctrl+L opened no list");
    b.list()->grab();  // painted as the screen would show it
    const double ms = millisecondsSince(start);
    if (b.list()->rowsRead() == 0) fail("the list read no rows");
    return ms;
}

double openBare(ListBench& b, const std::string& sql) {
    std::int64_t sum = 0;
    const double ms = bareRun(b.databasePath, sql, [&sum](sqlite3_stmt* rows) {
        for (int i = 0; i < kScreenRows && sqlite3_step(rows) == SQLITE_ROW; ++i) {
            for (int c = 0; c < 11; ++c) sum += sqlite3_column_bytes(rows, c);
        }
    });
    benchmark::DoNotOptimize(sum);
    return ms;
}

// Ctrl+End in the list until its last row is painted and the main window shows it.
double lastRowOurs(ListBench& b) {
    if (!b.list()) openOurs(b);
    QTest::keyClick(b.table(), Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();
    const std::int64_t start = nowNanoseconds();
    QTest::keyClick(b.table(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    b.list()->grab();  // painted as the screen would show it
    const double ms = millisecondsSince(start);
    const int last = b.window->dataControl().recordCount() - 1;
    if (b.window->dataControl().absolutePosition() != last) fail("Ctrl+End went astray");
    return ms;
}

double lastRowBare(ListBench& b, const std::string& sql) {
    std::int64_t sum = 0;
    const double ms = bareRun(b.databasePath, sql, [&sum](sqlite3_stmt* rows) {
        while (sqlite3_step(rows) == SQLITE_ROW) sum += sqlite3_column_bytes(rows, 0);
    });
    benchmark::DoNotOptimize(sum);
    return ms;
}

// From the list's opening until the worth of the view stands in its count line.
double worthOurs(ListBench& b) {
    const std::int64_t start = nowNanoseconds();
    openOurs(b);
    while (b.total()->isWorking()) QApplication::processEvents();
    return millisecondsSince(start);
}

double worthBare(ListBench& b, const std::string& sql) {
    double worth = 0;
    const double ms = bareRun(b.databasePath, sql, [&worth](sqlite3_stmt* sum) {
        sqlite3_step(sum);
        worth = sqlite3_column_double(sum, 0);
    });
    benchmark::DoNotOptimize(worth);
    return ms;
}

void registerList(ListBench& b) {
    const int repetitions = b.label == "1m" ? 5 : 9;
    addComparison(
        "list-open-" + b.label, repetitions, [&b] { return openOurs(b); },
        bareForms(b.databasePath, kBareListRows,
                  [&b](const std::string& sql) { return openBare(b, sql); }));
    addComparison(
        "list-last-row-" + b.label, repetitions, [&b] { return lastRowOurs(b); },
        bareForms(b.databasePath, kBareListRows,
                  [&b](const std::string& sql) { return lastRowBare(b, sql); }));
    addComparison(
        "list-worth-" + b.label, 3, [&b] { return worthOurs(b); },
        bareForms(b.databasePath, kBareWorth,
                  [&b](const std::string& sql) { return worthBare(b, sql); }));
}

// What opening the list, its last row and its worth add to the main window's memory.
void printMemory(ListBench& b) {
    closeList(b);
    QApplication::processEvents();
    const long before = residentKilobytes();
    worthOurs(b);
    lastRowOurs(b);
    QApplication::processEvents();
    const long after = residentKilobytes();
    std::printf("list-memory-%s: %.1f MB beyond the main window (read %lld rows of %d)\n",
                b.label.c_str(), double(after - before) / 1024.0,
                static_cast<long long>(b.list()->rowsRead()),
                b.window->dataControl().recordCount());
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vt::bench::initialize(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_bottlelist CELLARS [benchmark flags]\n");
        return 2;
    }
    std::vector<std::unique_ptr<vt::bench::ListBench>> benches;
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        if (size.bottles < 100'000) continue;
        benches.push_back(std::make_unique<vt::bench::ListBench>());
        vt::bench::openMainWindow(size, *benches.back());
        vt::bench::registerList(*benches.back());
    }
    // Before any list has opened, so that no memory a list freed is used again; the
    // largest cellar first.
    for (auto bench = benches.rbegin(); bench != benches.rend(); ++bench) {
        vt::bench::printMemory(**bench);
    }
    vt::bench::runComparisons();
    for (const auto& bench : benches) {
        if (bench->prompter.questions > 0)
            std::printf("(%d questions asked)\n", bench->prompter.questions);
    }
    return 0;
}
