/*
 * Times each registered comparison through Google Benchmark and prints its own median lines
 * afterwards. The add functions push a Comparison into one static list and register a benchmark
 * that reaches it by index. During RunSpecifiedBenchmarks each repetition calls repeatPair, which
 * appends our milliseconds and every bare form's. runComparisons, called after all registering,
 * prints each median against the fastest bare form's median, then the 100k to 1m growth lines. The
 * bare side opens the cellar with the SQLite C API, and plainForms adds a NOT INDEXED statement
 * only when SQLite plans it differently.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace vt::bench {

namespace {

// One registered figure: the two runs to time and the milliseconds each repetition gave, one entry
// per repetition in ours and in each bare[f].
struct Comparison {
    std::string name;
    TimedRun runOurs;
    std::vector<BareForm> bareForms;  // none for a figure of ours alone
    std::vector<double> ours;
    std::vector<std::vector<double>> bare;  // by form
};

// Filled while Google Benchmark runs; read when it is done.
std::vector<Comparison>& comparisons() {
    static std::vector<Comparison> all;
    return all;
}

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// Takes a copy, so sorting leaves the caller's samples in run order; for {3, 1, 2} it gives 2, and
// for {4, 1, 3, 2} it gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

// The fastest bare form by its median, and that median.
std::pair<size_t, double> fastestBare(const Comparison& c) {
    // Expects at least one bare form; every caller checks that bare is not empty first, and on
    // equal medians the earlier form wins.
    std::pair<size_t, double> fastest{0, median(c.bare.front())};
    for (size_t f = 1; f < c.bare.size(); ++f) {
        const double figure = median(c.bare[f]);
        if (figure < fastest.second) fastest = {f, figure};
    }
    return fastest;
}

// One repetition runs ours and the bare forms back to back, taking turns at going first,
// so that both meet the same load of a busy machine and the same warm caches.
void repeatPair(Comparison& c, benchmark::State& state) {
    // Alternates by how many repetitions are already recorded: the first (none yet) runs ours
    // first, the second runs the bare forms first, and so on.
    const bool oursFirst = c.ours.size() % 2 == 0;
    // Sized on every call so that bare[f] lines up with bareForms[f], even on the first
    // repetition.
    c.bare.resize(c.bareForms.size());
    double fastest = 0;
    const auto runBare = [&] {
        for (size_t f = 0; f < c.bareForms.size(); ++f) {
            const double bare = c.bareForms[f].run();
            c.bare[f].push_back(bare);
            // The fastest form of this one repetition, which becomes the bare_ms counter; the
            // printed bare figure is the separate median taken later by fastestBare.
            fastest = f == 0 ? bare : std::min(fastest, bare);
        }
    };
    if (!oursFirst) runBare();
    const double ours = c.runOurs();
    if (oursFirst) runBare();
    c.ours.push_back(ours);
    // Manual time is in seconds, so 250 ms of ours becomes 0.25.
    state.SetIterationTime(ours / 1000.0);
    if (!c.bareForms.empty()) state.counters["bare_ms"] = fastest;
}

void registerComparison(Comparison comparison, int repetitions) {
    comparisons().push_back(std::move(comparison));
    // The benchmark captures the index rather than a reference, because later push_backs may move
    // the vector's elements.
    const size_t index = comparisons().size() - 1;
    benchmark::RegisterBenchmark(comparisons()[index].name.c_str(),
                                 [index](benchmark::State& state) {
                                     for (auto _ : state) repeatPair(comparisons()[index], state);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

// Reads the sixteen columns of the statement's row; their sum keeps the compiler from
// dropping the reads.
std::int64_t sumOfColumns(sqlite3_stmt* row) {
    std::int64_t sum = 0;
    for (int c = 0; c < 16; ++c) {
        switch (sqlite3_column_type(row, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(row, c);
                break;
            case SQLITE_FLOAT:
                sum += std::int64_t(sqlite3_column_double(row, c));
                break;
            case SQLITE_TEXT:
                // Text counts its first byte plus its length; NULL and blob columns add nothing.
                sum += sqlite3_column_text(row, c)[0] + sqlite3_column_bytes(row, c);
                break;
            default:
                break;
        }
    }
    return sum;
}

// The figure covers opening the file, preparing, stepping, finalizing and closing; with whole
// false the loop stops after the first row, so an empty result simply times a statement with no
// rows.
double bareView(const std::string& databasePath, const std::string& sql, bool whole) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        die("cannot open " + databasePath);
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        die(sqlite3_errmsg(db));
    }
    std::int64_t sum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        sum += sumOfColumns(statement);
        if (!whole) break;
    }
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    const double ms = millisecondsSince(start);
    // Kept after the clock is read, so keeping the sum out of the optimizer costs the figure
    // nothing.
    benchmark::DoNotOptimize(sum);
    return ms;
}

// A figure's median, with three figures kept however small it is.
std::string figure(double ms) {
    char text[32];
    // For example 12.34 prints as "12.3" and 0.04217 as "0.042".
    std::snprintf(text, sizeof text, ms >= 1 ? "%.1f" : "%.3f", ms);
    return text;
}

// Where the bare side was run in more than one form: which gave the bare figure, and the
// others' figures, as " (NOT INDEXED; as planned 3401.2 ms)".
std::string formsNote(const Comparison& c) {
    // With one form, as for a single bare run registered under the name "", there is nothing to
    // name and the note is empty.
    if (c.bare.size() < 2) return {};
    const size_t fastest = fastestBare(c).first;
    std::string text = " (" + c.bareForms[fastest].form;
    for (size_t f = 0; f < c.bare.size(); ++f) {
        if (f == fastest) continue;
        text += "; " + c.bareForms[f].form + " " + figure(median(c.bare[f])) + " ms";
    }
    return text + ")";
}

// The plan SQLite makes for a statement, as EXPLAIN QUERY PLAN words it.
std::string queryPlan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr) !=
        SQLITE_OK) {
        die(sqlite3_errmsg(db));
    }
    std::string text;
    while (sqlite3_step(plan) == SQLITE_ROW) {
        // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; two statements are treated as
        // planned alike when these lines match.
        text += reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        text += '\n';
    }
    sqlite3_finalize(plan);
    return text;
}

// For every figure taken at 100k and at 1m: how many times the larger cellar takes, beside
// the bare figure's growth; ten times the bottles should cost about ten times the time.
void printGrowth() {
    // Only names that end in "-100k" and are longer than that suffix are taken; "list-open-100k"
    // is paired with "list-open-1m", and a pair is skipped when either side has no samples, as
    // when a filter left it out.
    const std::string small = "-100k";
    for (const Comparison& c : comparisons()) {
        if (c.ours.empty() || c.name.size() <= small.size() ||
            c.name.compare(c.name.size() - small.size(), small.size(), small) != 0) {
            continue;
        }
        const std::string stem = c.name.substr(0, c.name.size() - small.size());
        const auto large =
            std::find_if(comparisons().begin(), comparisons().end(),
                         [&](const Comparison& l) { return l.name == stem + "-1m"; });
        if (large == comparisons().end() || large->ours.empty()) continue;
        std::printf("growth %s 100k->1m: ours %s -> %s ms (%.1fx)", stem.c_str(),
                    figure(median(c.ours)).c_str(), figure(median(large->ours)).c_str(),
                    median(large->ours) / median(c.ours));
        if (!c.bare.empty() && !large->bare.empty()) {
            const double before = fastestBare(c).second;
            const double grown = fastestBare(*large).second;
            std::printf(", bare %s -> %s ms (%.1fx)", figure(before).c_str(), figure(grown).c_str(),
                        grown / before);
        }
        std::printf("\n");
    }
}

}  // namespace

std::vector<CellarSize> findCellars(const std::string& root) {
    // Listed smallest first, so the result keeps that order; a size is kept only when its folder
    // holds Wine.mdb.
    const CellarSize sizes[] = {{"10k", 10'000, ""}, {"100k", 100'000, ""}, {"1m", 1'000'000, ""}};
    std::vector<CellarSize> found;
    for (CellarSize size : sizes) {
        size.folder = root + "/" + size.label;
        if (std::filesystem::exists(size.folder + "/Wine.mdb")) found.push_back(size);
    }
    if (found.empty()) die("no sample cellars under " + root + " (10k, 100k, 1m)");
    return found;
}

// The row-by-key statement is prepared once here and reused by every readRow until the destructor
// finalizes it.
BareCellar::BareCellar(const std::string& databasePath) {
    if (sqlite3_open_v2(databasePath.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        die("cannot open " + databasePath);
    }
    const std::string sql = std::string(kSixteenColumns) + " WHERE ID = ?";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &rowByKey_, nullptr) != SQLITE_OK) {
        die(sqlite3_errmsg(db_));
    }
}

BareCellar::~BareCellar() {
    sqlite3_finalize(rowByKey_);
    sqlite3_close_v2(db_);
}

std::vector<std::int64_t> BareCellar::keys(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        die(sqlite3_errmsg(db_));
    }
    std::vector<std::int64_t> keys;
    while (sqlite3_step(statement) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(statement, 0));
    sqlite3_finalize(statement);
    return keys;
}

std::int64_t BareCellar::readRow(std::int64_t key) {
    // Reset before binding so the statement can be bound again whatever state the last call left;
    // reset after so it does not stay active between reads. A key with no row gives 0.
    sqlite3_reset(rowByKey_);
    sqlite3_bind_int64(rowByKey_, 1, key);
    const std::int64_t sum = sqlite3_step(rowByKey_) == SQLITE_ROW ? sumOfColumns(rowByKey_) : 0;
    sqlite3_reset(rowByKey_);
    return sum;
}

std::vector<View> benchViews() {
    const char* const columns[] = {"Winery", "Type", "Year", "Cost", "Rating", "Cellar", "Mature"};
    std::vector<View> views;
    // The bare SQL adds ID in the same direction as a tie-breaker, so rows with equal values come
    // in one determined order; "Winery" and "Asc" give the name "winery-asc".
    for (const std::string column : columns) {
        for (const std::string direction : {"Asc", "Desc"}) {
            std::string name = column + "-" + direction;
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            views.push_back({name, "SELECT * FROM cabernet ORDER BY " + column + " " + direction,
                             std::string(kSixteenColumns) + " ORDER BY " + column + " " +
                                 direction + ", ID " + direction});
        }
    }
    views.push_back(
        {"search-winery", kWinerySearch,
         std::string(kSixteenColumns) + " WHERE Winery LIKE 'Beau%' ORDER BY Winery, ID"});
    views.push_back(
        {"search-type", "select * from cabernet where type like \"Pinot*\"order by winery asc",
         std::string(kSixteenColumns) + " WHERE Type LIKE 'Pinot%' ORDER BY Winery, ID"});
    views.push_back(
        {"search-type-exact",
         "select * from cabernet where type = \"Pinot Noir\"order by winery asc",
         std::string(kSixteenColumns) + " WHERE Type = 'Pinot Noir' ORDER BY Winery, ID"});
    views.push_back(
        {"search-noir", "select * from cabernet where type like \"*Noir*\"order by winery asc",
         std::string(kSixteenColumns) + " WHERE Type LIKE '%Noir%' ORDER BY Winery, ID"});
    // A view of two levels: the first-level index gives the order of the first column
    // only, and SQLite sorts the second within each type as it goes.
    views.push_back({"type-asc-year-desc", "SELECT * FROM cabernet ORDER BY Type Asc,Year Desc",
                     std::string(kSixteenColumns) + " ORDER BY Type Asc, Year Desc, ID DESC"});
    return views;
}

std::vector<View> benchViews(const std::vector<std::string>& names) {
    const std::vector<View> all = benchViews();
    std::vector<View> chosen;
    for (const std::string& name : names) {
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const View& v) { return v.name == name; });
        // An unknown name ends the program; a name given twice is kept twice.
        if (found == all.end()) die("no view named " + name);
        chosen.push_back(*found);
    }
    return chosen;
}

double bareFirstRow(const std::string& databasePath, const std::string& sql) {
    return bareView(databasePath, sql, false);
}

double bareWholeView(const std::string& databasePath, const std::string& sql) {
    return bareView(databasePath, sql, true);
}

std::vector<std::int64_t> spreadKeys(const std::vector<std::int64_t>& view, int count) {
    std::vector<std::int64_t> keys;
    if (view.empty()) return keys;
    // A stride prime to every size used, so that the keys visit the whole view.
    const size_t stride = 7919;
    // The index is i times 7919 modulo the view's size: over 100000 keys the first three are at 0,
    // 7919 and 15838. An empty view or a count of zero gives no keys.
    for (int i = 0; i < count; ++i) keys.push_back(view[(size_t(i) * stride) % view.size()]);
    return keys;
}

std::vector<PlainStatement> plainForms(const std::string& databasePath, const std::string& sql) {
    const std::string table = "FROM cabernet";
    // The search is case-sensitive and takes the first match, so SQL that writes "from cabernet"
    // ends the program; "... FROM cabernet ORDER BY Winery" becomes "... FROM cabernet NOT INDEXED
    // ORDER BY Winery".
    const size_t at = sql.find(table);
    if (at == std::string::npos) die("no table read in " + sql);
    std::string notIndexed = sql;
    notIndexed.insert(at + table.size(), " NOT INDEXED");
    std::vector<PlainStatement> forms{{"as planned", sql}};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        die("cannot open " + databasePath);
    }
    // The NOT INDEXED form is added only when its plan text differs, so "as planned" is always
    // form 0 and at most two forms result.
    if (queryPlan(db, sql) != queryPlan(db, notIndexed))
        forms.push_back({"NOT INDEXED", notIndexed});
    sqlite3_close(db);
    return forms;
}

std::vector<BareForm> bareForms(const std::string& databasePath, const std::string& sql,
                                const std::function<double(const std::string& sql)>& run) {
    std::vector<BareForm> forms;
    for (PlainStatement& plain : plainForms(databasePath, sql)) {
        forms.push_back(
            {plain.form, [run, statement = std::move(plain.sql)] { return run(statement); }});
    }
    return forms;
}

std::vector<BareForm> bareFirstRowForms(const std::string& databasePath, const std::string& sql) {
    // databasePath is captured by value for the same reason: the runs are called later, while
    // Google Benchmark runs.
    return bareForms(databasePath, sql, [databasePath](const std::string& form) {
        return bareFirstRow(databasePath, form);
    });
}

std::vector<BareForm> bareWholeViewForms(const std::string& databasePath, const std::string& sql) {
    return bareForms(databasePath, sql, [databasePath](const std::string& form) {
        return bareWholeView(databasePath, form);
    });
}

void addComparison(const std::string& name, int repetitions, TimedRun ours, TimedRun bare) {
    // A lone bare run becomes one form named "", which formsNote leaves out.
    addComparison(name, repetitions, std::move(ours), std::vector<BareForm>{{"", std::move(bare)}});
}

void addComparison(const std::string& name, int repetitions, TimedRun ours,
                   std::vector<BareForm> bare) {
    registerComparison({name, std::move(ours), std::move(bare), {}, {}}, repetitions);
}

void addMeasure(const std::string& name, int repetitions, TimedRun ours) {
    // With no bare forms, repeatPair sets no bare_ms counter and runComparisons prints ours alone.
    registerComparison({name, std::move(ours), {}, {}, {}}, repetitions);
}

void initialize(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
}

void runComparisons(const std::map<std::string, int>& perPress) {
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    for (const Comparison& c : comparisons()) {
        // A comparison has no samples when a benchmark filter kept it from running.
        if (c.ours.empty()) continue;  // left out by a filter
        const double ours = median(c.ours);
        if (c.bare.empty()) {
            std::printf("%s: ours %s ms\n", c.name.c_str(), figure(ours).c_str());
            continue;
        }
        const double bare = fastestBare(c).second;
        const auto each = perPress.find(c.name);
        if (each == perPress.end()) {
            std::printf("%s: ours %s ms, bare %s ms%s, ratio %.2f\n", c.name.c_str(),
                        figure(ours).c_str(), figure(bare).c_str(), formsNote(c).c_str(),
                        ours / bare);
        } else {
            // Here the figures use one decimal instead of figure(); for example ours 120 ms over
            // 40 presses shows 3.000 ms a press.
            std::printf("%s: ours %.1f ms (%.3f ms a press), bare %.1f ms%s, ratio %.2f\n",
                        c.name.c_str(), ours, ours / each->second, bare, formsNote(c).c_str(),
                        ours / bare);
        }
    }
    printGrowth();
    std::fflush(stdout);
}

std::int64_t nowNanoseconds() {
    // The steady clock only moves forward, so changes to the wall clock during a run do not
    // distort the figures.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double millisecondsSince(std::int64_t startNanoseconds) {
    return double(nowNanoseconds() - startNanoseconds) / 1e6;
}

}  // namespace vt::bench
