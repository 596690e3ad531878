/*
 * Runs the find command on a folder holding a four-bottle cellar and checks its output against the
 * query command. Find with --show-query prints a record source, and query then runs that source to
 * give the same output find prints itself. Further tests pin the exact SQL for each mix of
 * criteria, the ID column that --show-key puts first, the usage errors for searches that cannot be
 * built, and a run on a folder without a cellar. Each test gets a fresh cellar from SetUp in its
 * own temporary folder.
 */
#include <gtest/gtest.h>

#include "RunCli.h"
#include "data/Cellar.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

class FindCommandTest : public ::testing::Test {
public:
    // Two wineries start with beau in different case, so case-insensitive matching shows. One
    // winery holds double quotes to test quoting, and only the first two bottles have a rating.
    void SetUp() override {
        test::makeCellarWithBottles(
            folder.filePath(data::kDatabaseFile),
            {{{"Winery", "Beaulieu"}, {"Type", "Pinot Noir"}, {"Year", "1992"}, {"Rating", 90}},
             {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Year", "1992"}, {"Rating", 95}},
             {{"Winery", "Joe \"Big\" Wines"}, {"Type", "Merlot"}, {"Year", "1990"}},
             {{"Winery", "beau rivage"}, {"Type", "Pinot Blanc"}, {"Year", "1995"}}});
    }

    // find FOLDER and the arguments.
    Outcome find(QStringList arguments) {
        // Puts the command name and the folder first, so every test case lists only the search
        // options.
        return runCli(QStringList{"find", folder.path()} + arguments);
    }

    test::TempFolder folder;
};

// The same record source as the dialog, printed through query's own printing.
TEST_F(FindCommandTest, PrintsTheBottlesFoundAsQueryPrintsTheirView) {
    const QStringList criteria[] = {
        {"--winery", "beau"},
        {"--type", "Pinot", "--winery", "Beau"},
        {"--vintage", "=", "1992", "--rating", ">=", "95"},
        {"--winery", "Joe \"Big"},
    };
    // These are the expected bottles per criterion. beau and Beau match Beaulieu and beau rivage,
    // and both of those are Pinot. Vintage 1992 with a rating of at least 95 leaves only Caymus,
    // and the quoted prefix matches the one Joe winery.
    const int counts[] = {2, 2, 1, 1};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(criteria[i].join(' ').toStdString());
        const Outcome shown = find(criteria[i] + QStringList{"--show-query"});
        ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
        const Outcome found = find(criteria[i]);
        EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
        EXPECT_EQ(found.err, QString());
        // chopped(1) drops the newline after the printed SQL, and query runs that text as its
        // record source; the two outputs must match byte for byte.
        EXPECT_EQ(found.out, runCli({"query", folder.path(), shown.out.chopped(1)}).out);
        // One header line plus one line per bottle, each ending in a newline; for beau that is 1 +
        // 2 = 3.
        EXPECT_EQ(found.out.count('\n'), 1 + counts[i]) << found.out.toStdString();
    }
    const QStringList lines = find({"--winery", "beau"}).out.split('\n');
    // Header, two bottles and the empty piece after the last newline make four. The rows start
    // Type,Winery,Year, and beau rivage sorts before Beaulieu because, ignoring case, the space
    // after beau comes before l.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].startsWith("Pinot Blanc,beau rivage,1995,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Pinot Noir,Beaulieu,1992,")) << lines[2].toStdString();
}

TEST_F(FindCommandTest, ShowQueryPrintsTheDialogsRecordSourceOnOneLine) {
    // Each expected string is compared byte for byte, so its case, spacing, quoting and ORDER BY
    // clause vary by criterion set. A double quote in the text is doubled inside the literal, and
    // a star is appended to text searches, so --cellar * ends in two stars.
    const std::pair<QStringList, QString> cases[] = {
        {{"--winery", "Beau"},
         R"(select * from cabernet where winery like "Beau*"order by winery)"},
        {{"--rating", ">=", "90"}, "SELECT * FROM cabernet where rating >=90 ORDER BY rating desc"},
        {{"--winery", "Beau", "--type", "Pinot", "--vintage", ">", "1992"},
         R"(SELECT * FROM cabernet where winery like "Beau*"and type like "Pinot*" and year>1992 ORDER BY winery)"},
        {{"--mature", "<", "2000", "--vintage", "=", "1992"},
         R"(select * from cabernet where year="1992" and mature <"2000" order by winery asc)"},
        {{"--winery", "Joe \"Big\""},
         R"(select * from cabernet where winery like "Joe ""Big""*"order by winery)"},
        {{"--cellar", "*"}, R"(select * from cabernet where cellar like "**"order by cellar asc)"},
    };
    for (const auto& [arguments, recordSource] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = find(arguments + QStringList{"--show-query"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, recordSource + "\n");
        EXPECT_EQ(run.err, QString());
    }
}

// The ID that drink takes comes first, in the view's own order; the rest of each line is what
// the view prints without it.
TEST_F(FindCommandTest, ShowKeyPrintsEachBottlesIdFirst) {
    // This query picks the same bottles as find --winery beau, though its SQL text need not match
    // find's own.
    const QString source = "select * from cabernet where winery like \"beau*\" order by winery";
    const Outcome plain = runCli({"query", folder.path(), source});
    // The three runs must agree: find, and query with --show-key placed before or after the record
    // source.
    const Outcome keyed[] = {
        find({"--winery", "beau", "--show-key"}),
        runCli({"query", folder.path(), source, "--show-key"}),
        runCli({"query", folder.path(), "--show-key", source}),
    };
    for (const Outcome& run : keyed) {
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList lines = run.out.split('\n');
        const QStringList plainLines = plain.out.split('\n');
        ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
        EXPECT_EQ(lines[0], "ID," + plainLines[0]);
        // beau rivage comes first with ID 4 and Beaulieu second with ID 1, in the order of the
        // plain output. These are the IDs the fourth and first bottles made in SetUp are expected
        // to get.
        EXPECT_EQ(lines[1], "4," + plainLines[1]);
        EXPECT_EQ(lines[2], "1," + plainLines[2]);
    }
    // A stored query sums the bottles: it has no IDs to show.
    const Outcome stored = runCli({"query", folder.path(), "TotalStock", "--show-key"});
    // Asking for keys from a stored query is a usage error, status 2, that names the option and
    // prints nothing.
    EXPECT_EQ(stored.exitCode, 2);
    EXPECT_EQ(stored.out, QString());
    EXPECT_TRUE(stored.err.contains("--show-key")) << stored.err.toStdString();
    const Outcome help = runCli({"--help"});
    // The usage text must list the option exactly twice.
    EXPECT_EQ(help.out.count("[--show-key]"), 2) << help.out.toStdString();
}

// Nothing is printed and nothing runs for a search the dialog could not make.
TEST_F(FindCommandTest, ASearchTheDialogCannotMakeIsRefused) {
    // Each message is checked only as a prefix after the program name. An empty winery counts as
    // no criterion, and a rating text holding more than a number is refused rather than placed
    // into the SQL.
    const std::pair<QStringList, QString> cases[] = {
        {{}, "no search criterion given"},
        {{"--winery", ""}, "no search criterion given"},
        {{"--cellar", "A", "--rating", ">", "90"},
         "the search dialog has no query for cellar location and rating together; it searches "
         "by winery; type; cellar location;"},
        {{"--winery", "B", "--type", "P", "--vintage", "=", "19x2"},
         "--vintage: The Vintage box must hold a number"},
        {{"--rating", "=", "90 or 1=1"}, "--rating: The Rating box must hold a number"},
        {{"--vintage", "1992"}, "--vintage needs an operator (= < > <> <= >=) before its text"},
        {{"--vintage", "=="}, "--vintage needs an operator"},
        {{"--rating", ">="}, "--rating needs a text"},
        {{"--winery", "A", "--winery", "B"}, "--winery is given twice"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"extra", "--winery", "B"}, "one FOLDER only, not also \"extra\""},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // Each case is also run with --show-query, so the refusal must come before any SQL is
        // printed.
        for (const QStringList& show : {QStringList(), QStringList{"--show-query"}}) {
            const Outcome run = find(arguments + show);
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, QString());
            EXPECT_TRUE(run.err.startsWith("vintrove-cli: " + message)) << run.err.toStdString();
        }
    }
    const Outcome noFolder = runCli({"find"});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_TRUE(noFolder.err.contains("FOLDER is missing"));
}

TEST(FindMissingCellarTest, FailsAndCreatesNothing) {
    test::TempFolder folder;
    const Outcome run = runCli({"find", folder.path(), "--winery", "Beau"});
    // A missing cellar is a run failure, status 1, not a usage error. The message names the file,
    // and no database file is left behind.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains("Wine.mdb")) << run.err.toStdString();
    EXPECT_FALSE(folder.exists(data::kDatabaseFile));
}

}  // namespace
}  // namespace vt::cli
