#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What the benchmark programs share: the sample cellars, the bare SQLite side of each
// comparison, and the runs registered with Google Benchmark whose medians are printed as
// "NAME: ours X ms, bare Y ms, ratio Z" lines at the end. The bare figure is the fastest
// plain form of the statement, named where there was more than one:
// "bare 2310.4 ms (NOT INDEXED; as planned 3401.2 ms)".
namespace vt::bench {

// A sample cellar folder of the benchmark build, by its size.
struct CellarSize {
    std::string label;  // "10k", "100k", "1m"
    int bottles = 0;
    std::string folder;  // holds Wine.mdb
};

// The cellars found under `root` (root/10k, root/100k, root/1m), smallest first.
std::vector<CellarSize> findCellars(const std::string& root);

// The bare C API on the same file: the keyset statement and the row read by key, the
// way a hand-written program would do them.
class BareCellar {
public:
    explicit BareCellar(const std::string& databasePath);
    ~BareCellar();
    BareCellar(const BareCellar&) = delete;
    BareCellar& operator=(const BareCellar&) = delete;

    // Prepares and runs `sql`, which selects one key column, and returns the keys.
    std::vector<std::int64_t> keys(const std::string& sql);
    // Reads the sixteen columns of the row with that key; a sum of what was read keeps the
    // compiler from dropping the reads.
    std::int64_t readRow(std::int64_t key);

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* rowByKey_ = nullptr;
};

// The keyset statements beside the ones the data control compiles.
inline constexpr const char* kBareDefaultView = "SELECT \"ID\" FROM cabernet ORDER BY Winery, ID";
inline constexpr const char* kBareWinerySearch =
    "SELECT \"ID\" FROM cabernet WHERE Winery LIKE 'Beau%' ORDER BY Winery, ID";
inline constexpr const char* kWinerySearch =
    "select * from cabernet where winery like \"Beau*\"order by winery";

// The sixteen columns of the cellar, as a plain program selects them.
inline constexpr const char* kSixteenColumns =
    "SELECT Type, Winery, Year, Appelation, PurchasePlace, Cost, Stock, PDate, value,"
    " TasteLocation, Comments, Rating, Mature, Cellar, TotalCost, TotalValue FROM cabernet";

// A view of the cellar as the windows ask for it, beside the one SELECT of the sixteen
// columns that a plain SQLite program would run for the same rows in the same order.
struct View {
    std::string name;          // "winery-desc", "search-type", ...
    std::string recordSource;  // as the view options or the search dialog write it
    std::string bareSql;
};

// The fourteen first-level orders (the seven sortable columns, both directions), a winery
// search, a type search ordered by winery (by a pattern and by a type), a type search with a
// wildcard inside, and one order of two levels.
std::vector<View> benchViews();
// The views by name, in the order given.
std::vector<View> benchViews(const std::vector<std::string>& names);

// What a plain SQLite program does to show a view: opens the file, prepares the SELECT and
// reads the sixteen columns of its first row (the time to a first bottle) or of every row
// (the whole view). Returns the milliseconds of all of it.
double bareFirstRow(const std::string& databasePath, const std::string& sql);
double bareWholeView(const std::string& databasePath, const std::string& sql);

// `count` keys spread over the view: a fixed stride through it, wrapping at its end.
std::vector<std::int64_t> spreadKeys(const std::vector<std::int64_t>& view, int count);

// A measured run returns the milliseconds of the part it times, so that setting up
// (opening, moving to the first row) stays out of the figure.
using TimedRun = std::function<double()>;

// One way a plain program may write the bare side of a comparison, and its run.
struct BareForm {
    std::string form;  // "as planned", "NOT INDEXED"; "" for the one way there is
    TimedRun run;
};

// A statement as a plain SQLite program may write it for the same rows.
struct PlainStatement {
    std::string form;
    std::string sql;
};

// The plain forms of `sql`, which reads the table as "FROM cabernet": as SQLite plans it,
// and with the table read NOT INDEXED (a scan of the table, sorted or grouped apart) when
// that is another plan. Walking an index looks every row up by its key, which a scan of a
// large table may beat.
std::vector<PlainStatement> plainForms(const std::string& databasePath, const std::string& sql);

// The plain forms of `sql`, each timed by `run` given its statement.
std::vector<BareForm> bareForms(const std::string& databasePath, const std::string& sql,
                                const std::function<double(const std::string& sql)>& run);
// bareFirstRow and bareWholeView in every plain form of the statement.
std::vector<BareForm> bareFirstRowForms(const std::string& databasePath, const std::string& sql);
std::vector<BareForm> bareWholeViewForms(const std::string& databasePath, const std::string& sql);

// Registers NAME with Google Benchmark: each of its `repetitions` runs ours and the bare
// run back to back (Google Benchmark's time is ours; the counter bare_ms the bare run's).
// The medians make the comparison line.
void addComparison(const std::string& name, int repetitions, TimedRun ours, TimedRun bare);
// The same beside every plain form given: the bare figure is the fastest form's median,
// and the line names it and gives the others' beside it.
void addComparison(const std::string& name, int repetitions, TimedRun ours,
                   std::vector<BareForm> bare);

// Registers NAME with ours alone: a figure printed as "NAME: ours X ms".
void addMeasure(const std::string& name, int repetitions, TimedRun ours);

// Takes Google Benchmark's own flags out of the command line.
void initialize(int& argc, char** argv);

// Runs everything registered (Google Benchmark prints its table) and then prints one
// comparison line per name, in the order registered. `perPress` names comparisons
// whose line also shows ours divided by that many presses.
void runComparisons(const std::map<std::string, int>& perPress = {});

// A steady clock reading, and the milliseconds passed since one.
std::int64_t nowNanoseconds();
double millisecondsSince(std::int64_t startNanoseconds);

}  // namespace vt::bench
