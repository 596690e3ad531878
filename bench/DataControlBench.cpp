// The data control beside the bare SQLite C API on the same sample cellars: Refresh of
// the default view and of a winery search, MoveNext, bookmark writes, and whole views read
// in one pass as vintrove-cli prints them; the slowest single move of a walk from either
// end; the middle row of a view beside a plain program's whole view; the time to add bottles to a
// copy, beside a copy without indexes; and the file beside the file without indexes.
//
//   bench_datacontrol CELLARS [google benchmark flags]
//
// In Google Benchmark's table, Time is ours, bare_ms the bare run's and CPU the pair's;
// the lines at the end compare the medians. CELLARS holds the sample cellars 10k, 100k and 1m
// (scripts/bench.sh makes them).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

#include "BenchSupport.h"
#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/DataControl.h"
#include "db/Query.h"

namespace vt::bench {
namespace {

constexpr int kMoves = 10'000;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_datacontrol: %s\n", what.c_str());
    std::exit(1);
}

// One cellar as the main window sees it (a data control with sixteen text fields bound)
// and as the bare C API sees it.
struct Subject {
    explicit Subject(const CellarSize& size)
        : path(size.folder + "/Wine.mdb"), control(data::cellarCatalog()), bare(path) {
        for (const QString& column : data::cellarColumns()) {
            fields.push_back(std::make_unique<db::TextField>(column));
            control.bind(fields.back().get());
        }
        control.setDatabaseName(QString::fromStdString(path));
        view = bare.keys(kBareDefaultView);
        spread = spreadKeys(view, kMoves);
        showView(data::kDefaultView);
        if (control.recordCount() != int(view.size())) fail("the views differ on " + path);
    }

    void showView(const QString& source) {
        if (control.recordSource() == source && control.recordCount() > 0) return;
        control.setRecordSource(source);
        if (db::Status status = control.refresh(); status.failed())
            fail(status.error().message.toStdString());
    }

    std::string path;
    db::DataControl control;
    std::vector<std::unique_ptr<db::TextField>> fields;
    BareCellar bare;
    std::vector<std::int64_t> view;    // the default view's keys, in order
    std::vector<std::int64_t> spread;  // keys over the whole view for the bookmark writes
};

double refreshOurs(Subject& s, const QString& source, size_t expectedRows) {
    s.control.setRecordSource(source);
    const std::int64_t start = nowNanoseconds();
    const db::Status status = s.control.refresh();
    const double ms = millisecondsSince(start);
    if (status.failed()) fail(status.error().message.toStdString());
    if (size_t(s.control.recordCount()) != expectedRows) fail("Refresh found other rows");
    return ms;
}

double refreshBare(Subject& s, const std::string& sql) {
    const std::int64_t start = nowNanoseconds();
    std::vector<std::int64_t> keys = s.bare.keys(sql);
    std::int64_t first = keys.empty() ? 0 : s.bare.readRow(keys.front());
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(first);
    return ms;
}

// Moves on from the first row; at the end of a small view the walk starts over.
double moveNextOurs(Subject& s) {
    s.showView(data::kDefaultView);
    (void)s.control.moveFirst();
    const std::int64_t start = nowNanoseconds();
    for (int i = 0; i < kMoves; ++i) {
        (void)s.control.moveNext();
        if (s.control.eof()) (void)s.control.moveFirst();
    }
    const double ms = millisecondsSince(start);
    if (s.control.bookmark() != s.view[kMoves % s.view.size()]) fail("MoveNext went astray");
    return ms;
}

double moveNextBare(Subject& s) {
    std::int64_t sum = 0;
    const std::int64_t start = nowNanoseconds();
    for (int i = 0; i < kMoves; ++i) sum += s.bare.readRow(s.view[(size_t(i) + 1) % s.view.size()]);
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return ms;
}

double bookmarksOurs(Subject& s) {
    s.showView(data::kDefaultView);
    (void)s.control.setBookmark(s.view.back());  // the key index is built by the first write
    const std::int64_t start = nowNanoseconds();
    for (std::int64_t key : s.spread) (void)s.control.setBookmark(key);
    const double ms = millisecondsSince(start);
    if (s.control.bookmark() != s.spread.back()) fail("a bookmark write went astray");
    return ms;
}

double bookmarksBare(Subject& s) {
    std::int64_t sum = 0;
    const std::int64_t start = nowNanoseconds();
    for (std::int64_t key : s.spread) sum += s.bare.readRow(key);
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The first bookmark write of a view builds the index of its keys: measured on its own,
// once per size, as a figure to know rather than to compare.
double firstBookmarkOurs(Subject& s) {
    s.control.setRecordSource(QString());  // forces a fresh Refresh below
    s.showView(data::kDefaultView);
    const std::int64_t start = nowNanoseconds();
    (void)s.control.setBookmark(s.view.back());
    return millisecondsSince(start);
}

// A whole view read in one pass, the way vintrove-cli prints it: the file opened, the view's
// one statement of the sixteen columns stepped to its end, every value read as its text.
double wholeViewOurs(const std::string& path, const View& view) {
    const std::int64_t start = nowNanoseconds();
    db::Database db;
    if (db::Status status = db.open(QString::fromStdString(path)); status.failed()) {
        fail(status.error().message.toStdString());
    }
    const db::Result<db::RecordSource> source =
        db::parseRecordSource(QString::fromStdString(view.recordSource), data::cellarCatalog());
    if (!source) fail(source.error().message.toStdString());
    const db::CompiledQuery query = db::compileRowsQuery(*source, data::cellarCatalog());
    db::Result<db::Statement> rows = db.prepare(query.sql);
    if (!rows || rows.value().bindAll(query.params).failed()) fail("cannot run " + view.name);
    qsizetype sum = 0;
    while (rows.value().step().value()) {
        for (int c = 0; c < rows->columnCount(); ++c) sum += rows->text(c).size();
    }
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return ms;
}

// The first bottle of a view: Refresh alone, which shows it once the first page of keys is
// read, beside a plain program's first row of the same ordered SELECT.
double firstBottleOurs(Subject& s, const View& view) {
    s.control.setRecordSource(QString::fromStdString(view.recordSource));
    const std::int64_t start = nowNanoseconds();
    const db::Status status = s.control.refresh();
    const double ms = millisecondsSince(start);
    if (status.failed() || !s.control.bookmark()) fail("no first bottle in " + view.name);
    return ms;
}

// MoveLast straight after Refresh: the count and the last page of keys, never the middle.
double moveLastOurs(Subject& s) {
    s.control.setRecordSource(QString());
    s.showView(data::kDefaultView);
    const std::int64_t start = nowNanoseconds();
    (void)s.control.moveLast();
    const double ms = millisecondsSince(start);
    if (s.control.bookmark() != s.view.back()) fail("MoveLast went astray");
    return ms;
}

std::vector<BareForm> moveLastBare(Subject& s) {
    return bareFirstRowForms(s.path,
                             std::string(kSixteenColumns) + " ORDER BY Winery DESC, ID DESC");
}

// Moves back from the last bottle, where the keys are read from the end of the view.
double movePreviousOurs(Subject& s) {
    s.showView(data::kDefaultView);
    (void)s.control.moveLast();
    const std::int64_t start = nowNanoseconds();
    for (int i = 0; i < kMoves && !s.control.bof(); ++i) (void)s.control.movePrevious();
    const double ms = millisecondsSince(start);
    const size_t back = std::min(size_t(kMoves), s.view.size());
    if (s.view.size() > size_t(kMoves) &&
        s.control.bookmark() != s.view[s.view.size() - 1 - back]) {
        fail("MovePrevious went astray");
    }
    return ms;
}

double movePreviousBare(Subject& s) {
    std::int64_t sum = 0;
    const std::int64_t start = nowNanoseconds();
    for (size_t i = 0; i < size_t(kMoves) && i < s.view.size(); ++i) {
        sum += s.bare.readRow(s.view[s.view.size() - 1 - i]);
    }
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(sum);
    return ms;
}

// RecordCount of a view not read to its end: one count by SQLite.
double countOurs(Subject& s) {
    s.control.setRecordSource(QString());
    s.showView(QString::fromLatin1(kWinerySearch));
    const std::int64_t start = nowNanoseconds();
    const int count = s.control.recordCount();
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(count);
    return ms;
}

double countBare(Subject& s, const std::string& sql) {
    const std::int64_t start = nowNanoseconds();
    std::vector<std::int64_t> keys = s.bare.keys(sql);
    const double ms = millisecondsSince(start);
    benchmark::DoNotOptimize(keys);
    return ms;
}

// Bottles added to a copy of the cellar, so that the cached one stays as it was: 10,000 in
// one transaction, and 100 one at a time as the main window saves them, each through the
// sample generator's INSERT of every column. What the indexes cost a cellar that grows,
// beside the same on a copy without an index.
struct Growing {
    explicit Growing(const std::string& path, bool withoutIndexes = false) {
        const QString copy = folder.filePath(data::kDatabaseFile);
        if (!folder.isValid() || !QFile::copy(QString::fromStdString(path), copy)) {
            fail("cannot copy " + path);
        }
        if (db::Status status = db.open(copy); status.failed())
            fail(status.error().message.toStdString());
        if (withoutIndexes) dropIndexes(db);
    }

    static void dropIndexes(db::Database& db) {
        for (const QString& name : data::cellarIndexNames()) {
            if (db::Status status = db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + name);
                status.failed()) {
                fail(status.error().message.toStdString());
            }
        }
    }

    double add(int bottles, int perTransaction) {
        const std::int64_t start = nowNanoseconds();
        for (int added = 0; added < bottles; added += perTransaction) {
            if (db::Status status = data::fillSampleCellar(db, perTransaction, ++seed);
                status.failed()) {
                fail(status.error().message.toStdString());
            }
        }
        return millisecondsSince(start);
    }

    QTemporaryDir folder;
    db::Database db;
    quint32 seed = 0;
};

// The slowest single move of a walk from Refresh (MoveNext) and from MoveLast
// (MovePrevious), 3,000 moves each way: where a page of keys is read, a group sorted, or
// the walk crosses from the rows read at one end into the others. Timed by the thread's
// own processor time: on a busy machine a move's wall time holds whole scheduler ticks
// (4 ms) spent in other programs.
std::int64_t threadNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double threadMillisecondsSince(std::int64_t start) {
    return double(threadNanoseconds() - start) / 1e6;
}

double slowestMove(Subject& s, const View& view) {
    constexpr int kSteps = 3'000;
    s.control.setRecordSource(QString::fromStdString(view.recordSource));
    double slowest = 0;
    const auto timed = [&slowest](const std::function<db::Status()>& move) {
        const std::int64_t start = threadNanoseconds();
        const db::Status status = move();
        slowest = std::max(slowest, threadMillisecondsSince(start));
        if (status.failed()) fail(status.error().message.toStdString());
    };
    if (db::Status status = s.control.refresh(); status.failed())
        fail(status.error().message.toStdString());
    for (int i = 0; i < kSteps && !s.control.eof(); ++i)
        timed([&s] { return s.control.moveNext(); });
    if (db::Status status = s.control.refresh(); status.failed())
        fail(status.error().message.toStdString());
    timed([&s] { return s.control.moveLast(); });
    for (int i = 0; i < kSteps && !s.control.bof(); ++i) {
        timed([&s] { return s.control.movePrevious(); });
    }
    return slowest;
}

// The middle row of a view reached straight after Refresh and RecordCount, as the bottle
// list does when its scroll bar is dragged there: the keys read from the nearer end.
double middleRowOurs(Subject& s, const View& view) {
    s.control.setRecordSource(QString::fromStdString(view.recordSource));
    if (db::Status status = s.control.refresh(); status.failed())
        fail(status.error().message.toStdString());
    const int middle = s.control.recordCount() / 2;
    const std::int64_t start = nowNanoseconds();
    const std::optional<qint64> key = s.control.keyAt(middle);
    const double ms = millisecondsSince(start);
    if (!key) fail("no middle row in " + view.name);
    return ms;
}

// The cellar file beside the same file without its indexes, compacted: what the indexes
// cost on disk. Printed after the timed lines.
struct FileSizes {
    std::string label;
    double ours = 0;
    double indexFree = 0;
};

std::vector<FileSizes>& fileSizes() {
    static std::vector<FileSizes> all;
    return all;
}

double megabytes(const QString& path) {
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void measureFileSize(const CellarSize& size, const std::string& path) {
    QTemporaryDir folder;
    const QString copy = folder.filePath(data::kDatabaseFile);
    if (!folder.isValid() || !QFile::copy(QString::fromStdString(path), copy)) {
        fail("cannot copy " + path);
    }
    {
        db::Database db;
        if (db::Status status = db.open(copy); status.failed())
            fail(status.error().message.toStdString());
        Growing::dropIndexes(db);
        if (db::Status status = db.exec(QStringLiteral("VACUUM")); status.failed()) {
            fail(status.error().message.toStdString());
        }
    }
    fileSizes().push_back({size.label, megabytes(QString::fromStdString(path)), megabytes(copy)});
}

void printFileSizes() {
    for (const FileSizes& f : fileSizes()) {
        std::printf("file-size-%s: ours %.1f MB, index-free %.1f MB, ratio %.2f\n", f.label.c_str(),
                    f.ours, f.indexFree, f.ours / f.indexFree);
    }
    if (fileSizes().size() >= 2) {
        const FileSizes& small = fileSizes()[fileSizes().size() - 2];
        const FileSizes& large = fileSizes().back();
        std::printf("growth file-size %s->%s: ours %.2fx, index-free %.2fx\n", small.label.c_str(),
                    large.label.c_str(), large.ours / small.ours,
                    large.indexFree / small.indexFree);
    }
}

void registerSize(const CellarSize& size, std::vector<std::unique_ptr<Subject>>& subjects) {
    subjects.push_back(std::make_unique<Subject>(size));
    Subject& s = *subjects.back();
    const int repetitions = size.bottles >= 1'000'000 ? 7 : 15;
    const QString search = QString::fromLatin1(kWinerySearch);
    const size_t searchRows = s.bare.keys(kBareWinerySearch).size();

    addComparison(
        "refresh-default-" + size.label, repetitions,
        [&s] { return refreshOurs(s, data::kDefaultView, s.view.size()); },
        bareForms(s.path, kBareDefaultView,
                  [&s](const std::string& sql) { return refreshBare(s, sql); }));
    addComparison(
        "refresh-search-" + size.label, repetitions,
        [&s, search, searchRows] { return refreshOurs(s, search, searchRows); },
        bareForms(s.path, kBareWinerySearch,
                  [&s](const std::string& sql) { return refreshBare(s, sql); }));
    addComparison(
        "movenext-10000-" + size.label, repetitions, [&s] { return moveNextOurs(s); },
        [&s] { return moveNextBare(s); });
    addComparison(
        "bookmark-10000-" + size.label, repetitions, [&s] { return bookmarksOurs(s); },
        [&s] { return bookmarksBare(s); });
    addMeasure("first-bookmark-" + size.label, 3, [&s] { return firstBookmarkOurs(s); });
    addComparison(
        "movelast-" + size.label, repetitions, [&s] { return moveLastOurs(s); }, moveLastBare(s));
    addComparison(
        "moveprevious-10000-from-last-" + size.label, repetitions,
        [&s] { return movePreviousOurs(s); }, [&s] { return movePreviousBare(s); });
    addComparison(
        "count-search-" + size.label, repetitions, [&s] { return countOurs(s); },
        bareForms(s.path, "SELECT COUNT(*) FROM cabernet WHERE Winery LIKE 'Beau%'",
                  [&s](const std::string& sql) { return countBare(s, sql); }));
    for (const View& view : benchViews()) {
        addComparison(
            "first-bottle-" + view.name + "-" + size.label, repetitions,
            [&s, view] { return firstBottleOurs(s, view); },
            bareFirstRowForms(s.path, view.bareSql));
    }
    for (const View& view :
         benchViews({"winery-asc", "search-type", "search-type-exact", "type-asc-year-desc"})) {
        addMeasure("slowest-move-" + view.name + "-" + size.label, 3,
                   [&s, view] { return slowestMove(s, view); });
    }
    for (const View& view : benchViews({"winery-asc", "search-type", "type-asc-year-desc"})) {
        addComparison(
            "middle-row-" + view.name + "-" + size.label, 3,
            [&s, view] { return middleRowOurs(s, view); },
            bareWholeViewForms(s.path, view.bareSql));
    }
    auto growing = std::make_shared<Growing>(s.path);
    auto indexFree = std::make_shared<Growing>(s.path, true);
    addComparison(
        "add-10000-" + size.label, 3, [growing] { return growing->add(10'000, 10'000); },
        [indexFree] { return indexFree->add(10'000, 10'000); });
    addMeasure("add-100-singly-" + size.label, 3, [growing] { return growing->add(100, 1); });
    for (const View& view : benchViews({"winery-asc", "rating-desc", "search-winery"})) {
        addComparison(
            "whole-view-" + view.name + "-" + size.label, size.bottles >= 1'000'000 ? 3 : 7,
            [&s, view] { return wholeViewOurs(s.path, view); },
            bareWholeViewForms(s.path, view.bareSql));
    }
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    vt::bench::initialize(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_datacontrol CELLARS [benchmark flags]\n");
        return 2;
    }
    std::vector<std::unique_ptr<vt::bench::Subject>> subjects;
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        vt::bench::registerSize(size, subjects);
    }
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        if (size.bottles >= 100'000) {
            vt::bench::measureFileSize(size, size.folder + "/Wine.mdb");
        }
    }
    vt::bench::runComparisons();
    vt::bench::printFileSizes();
    return 0;
}
