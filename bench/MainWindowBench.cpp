// The main window on Qt's offscreen platform beside the bare SQLite C API: at 100k bottles
// the time from load to the first bottle shown and presses of "Next"; at 100k and 1M
// bottles the time from Refresh to the first bottle shown for every first-level view order
// and three searches.
//
//   bench_mainwindow CELLARS [google benchmark flags]
//
// In Google Benchmark's table, Time is ours, bare_ms the bare run's and CPU the pair's;
// the lines at the end compare the medians. CELLARS holds the sample cellars 100k and 1m
// (scripts/bench.sh makes them). Each window works on a copy, so that what it writes while browsing
// never reaches the cached cellar.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "app/AppContext.h"
#include "app/MainWindow.h"
#include "app/MainWindowHost.h"
#include "data/Cellar.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "platform/Prompter.h"
#include "platform/SoundPlayer.h"
#include "platform/Threed.h"

namespace vt::bench {
namespace {

constexpr int kPresses = 10'000;
constexpr int kPaintedPresses = 1'000;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_mainwindow: %s\n", what.c_str());
    std::exit(1);
}

// Answers every question No and every notice OK, counting them: a benchmark has no one
// to ask, and No keeps the user's edits out of the file.
class NoPrompter : public platform::Prompter {
public:
    platform::Answer ask(const QString& text, platform::Buttons buttons, platform::Icon) override {
        if (buttons == platform::Buttons::Ok) {
            ++notices;
            lastNotice = text;
            return platform::Answer::Ok;
        }
        ++questions;
        return platform::Answer::No;
    }

    int questions = 0;
    int notices = 0;
    QString lastNotice;
};

class NoHost : public app::MainWindowHost {
public:
    void showSplash() override {}
    void releaseSplash() override {}
    void openMaintenanceWindow() override {}
    void closeMaintenanceWindow() override {}
    void closeOtherWindows() override {}
};

// The desktop as the tests give it: silent, a fixed day, United States English.
struct Desktop {
    explicit Desktop(const QString& folder) : clock(QDate(2025, 6, 1)) {
        context.folder = data::ProgramFolder(folder);
        context.prompter = &prompter;
        context.sounds = &sounds;
        context.clock = &clock;
        context.help = &help;
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    }

    NoPrompter prompter;
    platform::SilentSoundPlayer sounds;
    platform::FixedClock clock;
    platform::BasicHelpEngine help;
    NoHost host;
    app::AppContext context;
};

// A copy of a sample cellar in a program folder of its own, so that what a window writes
// never reaches the cached cellar.
struct CellarCopy {
    QTemporaryDir folder;
    std::unique_ptr<Desktop> desktop;
    std::string databasePath;
};

struct Bench : CellarCopy {
    std::unique_ptr<BareCellar> bare;
    std::vector<std::int64_t> view;
    app::MainWindow* browsing = nullptr;  // the window that the presses go to
    size_t barePosition = 0;
};

double loadOurs(Bench& b) {
    auto window = std::make_unique<app::MainWindow>(b.desktop->context, &b.desktop->host);
    const std::int64_t start = nowNanoseconds();
    window->load();
    const double ms = millisecondsSince(start);
    if (window->dataControl().bookmark() != b.view.front()) fail("load showed another bottle");
    return ms;
}

double loadBare(Bench& b, const std::string& sql) {
    const std::int64_t start = nowNanoseconds();
    auto cellar = std::make_unique<BareCellar>(b.databasePath);
    const std::vector<std::int64_t> keys = cellar->keys(sql);
    std::int64_t first = cellar->readRow(keys.front());
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(first);
    return ms;
}

app::MainWindow& browsingWindow(Bench& b) {
    if (!b.browsing) {
        b.browsing = new app::MainWindow(b.desktop->context, &b.desktop->host);
        b.browsing->load();
        QApplication::processEvents();
    }
    return *b.browsing;
}

// Each run goes on from where the last one stopped, so every press shows a new bottle.
double pressNextOurs(Bench& b, int presses, bool paint) {
    app::MainWindow& window = browsingWindow(b);
    auto* next = window.findChild<platform::SSCommand*>(QStringLiteral("cmdForward"));
    if (!next) fail("no cmdForward");
    const int before = window.dataControl().absolutePosition();
    const std::int64_t start = nowNanoseconds();
    for (int i = 0; i < presses; ++i) {
        next->click();
        if (paint) QApplication::processEvents();
    }
    const double ms = millisecondsSince(start);
    if (window.dataControl().absolutePosition() != before + presses) fail("Next went astray");
    return ms;
}

double pressNextBare(Bench& b, int presses) {
    std::int64_t sum = 0;
    const std::int64_t start = nowNanoseconds();
    for (int i = 0; i < presses; ++i) sum += b.bare->readRow(b.view[++b.barePosition]);
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return ms;
}

// Construction of the window alone, before load: a figure to know beside the load.
double constructOurs(Bench& b) {
    const std::int64_t start = nowNanoseconds();
    auto window = std::make_unique<app::MainWindow>(b.desktop->context, &b.desktop->host);
    return millisecondsSince(start);
}

bool sameFile(const std::string& first, const std::string& second) {
    QFile a(QString::fromStdString(first));
    QFile b(QString::fromStdString(second));
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hashA(QCryptographicHash::Sha256), hashB(QCryptographicHash::Sha256);
    hashA.addData(&a);
    hashB.addData(&b);
    return hashA.result() == hashB.result();
}

void copyCellar(const std::string& folder, CellarCopy& c) {
    if (!c.folder.isValid()) fail("no temporary folder");
    const QString from = QString::fromStdString(folder) + "/Wine.mdb";
    const QString to = c.folder.filePath(data::kDatabaseFile);
    if (!QFile::copy(from, to)) fail("cannot copy " + folder);
    c.databasePath = to.toStdString();
    c.desktop = std::make_unique<Desktop>(c.folder.path());
}

void copyCellar(const std::string& folder, Bench& b) {
    copyCellar(folder, static_cast<CellarCopy&>(b));
    b.bare = std::make_unique<BareCellar>(b.databasePath);
    b.view = b.bare->keys(kBareDefaultView);
}

// The offscreen platform warns on every window shown that it cannot pass size hints on;
// the benchmark's output has no use for that.
QtMessageHandler qtHandler = nullptr;

void quietOffscreenWarnings(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (qtHandler) {
        qtHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

// One window of a cellar size that the views are shown in, loaded once.
struct ViewBench : CellarCopy {
    std::unique_ptr<app::MainWindow> window;
};

// From Refresh to the first bottle shown, the file opened anew as the bare program opens it.
double showViewOurs(ViewBench& v, const View& view) {
    db::DataControl& control = v.window->dataControl();
    control.close();
    control.setRecordSource(QString::fromStdString(view.recordSource));
    const std::int64_t start = nowNanoseconds();
    const db::Status status = control.refresh();
    const double ms = millisecondsSince(start);
    if (status.failed()) fail(view.name + ": " + status.error().message.toStdString());
    if (!control.bookmark()) fail(view.name + " showed no bottle");
    return ms;
}

void registerViews(const CellarSize& size, std::vector<std::unique_ptr<ViewBench>>& benches) {
    benches.push_back(std::make_unique<ViewBench>());
    ViewBench& v = *benches.back();
    copyCellar(size.folder, v);
    v.window = std::make_unique<app::MainWindow>(v.desktop->context, &v.desktop->host);
    v.window->load();
    const int repetitions = size.bottles >= 1'000'000 ? 5 : 9;
    for (const View& view : benchViews()) {
        addComparison(
            "first-bottle-" + view.name + "-" + size.label, repetitions,
            [&v, view] { return showViewOurs(v, view); },
            bareFirstRowForms(v.databasePath, view.bareSql));
    }
}

void registerAll(Bench& b) {
    addComparison(
        "first-bottle-100k", 15, [&b] { return loadOurs(b); },
        bareForms(b.databasePath, kBareDefaultView,
                  [&b](const std::string& sql) { return loadBare(b, sql); }));
    addMeasure("window-construction", 9, [&b] { return constructOurs(b); });
    addComparison(
        "next-press-100k", 7, [&b] { return pressNextOurs(b, kPresses, false); },
        [&b] { return pressNextBare(b, kPresses); });
    addComparison(
        "next-press-painted-100k", 3, [&b] { return pressNextOurs(b, kPaintedPresses, true); },
        [&b] { return pressNextBare(b, kPaintedPresses); });
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    vt::bench::qtHandler = qInstallMessageHandler(vt::bench::quietOffscreenWarnings);
    vt::bench::initialize(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_mainwindow CELLARS [benchmark flags]\n");
        return 2;
    }
    vt::bench::Bench bench;
    vt::bench::copyCellar(std::string(argv[1]) + "/100k", bench);
    vt::bench::registerAll(bench);
    std::vector<std::unique_ptr<vt::bench::ViewBench>> views;
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        if (size.bottles >= 100'000) vt::bench::registerViews(size, views);
    }
    vt::bench::runComparisons({{"next-press-100k", vt::bench::kPresses},
                               {"next-press-painted-100k", vt::bench::kPaintedPresses}});
    delete bench.browsing;
    views.clear();
    const vt::bench::NoPrompter& prompter = bench.desktop->prompter;
    std::printf("(the window asked %d questions, all answered No, showed %d notices, and %s)\n",
                prompter.questions, prompter.notices,
                vt::bench::sameFile(std::string(argv[1]) + "/100k/Wine.mdb", bench.databasePath)
                    ? "left its copy of the cellar as it was"
                    : "changed its copy of the cellar");
    return 0;
}
