/*
 * Imports a drinking-history CSV into a one-bottle cellar, then reads it back through the history
 * and export commands. For each kind of run it checks the exit status, the message and the count
 * of consumed rows. The fixture reads the cellar file directly in read-only mode to see what was
 * stored, and rebuilds the cellar whenever a case needs a fresh start. Every input file is written
 * to the same in.csv path, so a later write replaces the earlier one.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "RunCli.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// A cellar of one bottle whose history is filled through the command line, and files beside
// it.
class HistoryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(cellarFolder()));
        freshCellar();
    }
    void freshCellar() {
        // The old file is removed first, so the cellar is made anew with its one bottle and no
        // history rows.
        QFile::remove(cellarFolder() + "/Wine.mdb");
        test::makeCellarWithBottles(cellarFolder() + "/Wine.mdb",
                                    {{{"Winery", "Ridge"}, {"Type", "Zinfandel"}, {"Stock", 5}}});
    }
    QString cellarFolder() const { return folder.filePath("cellar"); }
    QString file(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("in.csv", bytes));
        return folder.filePath("in.csv");
    }
    // Returns the first column of the first row, or an invalid QVariant when the statement fails
    // or yields no row; historyRows turns that invalid value into 0.
    QVariant stored(const QString& sql) const {
        db::Database db;
        EXPECT_SUCCEEDED(
            db.open(cellarFolder() + "/Wine.mdb", db::Database::OpenMode::ExistingReadOnly));
        auto statement = db.prepare(sql);
        return statement.ok() && statement.value().step().value() ? statement.value().value(0)
                                                                  : QVariant();
    }
    qint64 historyRows() const { return stored("SELECT count(*) FROM consumed").toLongLong(); }

    test::TempFolder folder;
};

// Two bottles of Ridge drunk at Easter, one given away in another year.
const QByteArray kConsumed =
    "Consumed,ShortType,ConsumptionNote,Vintage,Wine,Varietal,Appellation,Location,Bin,Value,"
    "Price\r\n"
    "4/20/2025,Red,Easter,2018,Ridge,Zinfandel,,,,40,35.5\r\n"
    "4/20/2025,Red,Easter,2018,Ridge,Zinfandel,,,,40,35.5\r\n"
    "6/1/2023,Red,,1001,Acacia,Pinot Noir,,,,,20\r\n";

TEST_F(HistoryCommandsTest, ImportsAConsumedExportOnceAndPrintsItBack) {
    const Outcome first = runCli({"import", cellarFolder(), file(kConsumed), "--history"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The two identical Easter lines become one history row of two bottles, so three CSV rows give
    // two rows and three bottles. The cabernet stock of 5 is left as it was.
    EXPECT_EQ(first.out.trimmed(), "2 rows (3 bottles) were added to the history.");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet").toInt(), 5);

    const Outcome again = runCli({"import", cellarFolder(), file(kConsumed), "--history"});
    // A second import of the same file adds nothing and returns status 1, leaving two history
    // rows.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.contains("2 rows were already in the history."))
        << again.out.toStdString();
    EXPECT_EQ(historyRows(), 2);

    const Outcome year = runCli({"history", cellarFolder(), "--year", "2025"});
    EXPECT_EQ(year.exitCode, 0) << year.err.toStdString();
    // Only the Easter row falls in 2025. Its date is rewritten as year-month-day, its note lands
    // in Note with reason drunk, and cost and value get two decimals.
    EXPECT_EQ(year.out,
              "Date,Bottles,Reason,Occasion,Note,Rating,Type,Winery,Vintage,Appellation,Bin,"
              "Cost,Value,BottleID\r\n"
              "2025-04-20,2,drunk,,Easter,,Zinfandel,Ridge,2018,,,35.50,40.00,\r\n");

    const QString out = folder.filePath("out.csv");
    const Outcome exported =
        runCli({"export", cellarFolder(), "--history", "--columns", "service", "--out", out});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The exported file is checked only by its count of CRLF line ends.
    EXPECT_EQ(written.readAll().count("\r\n"), 4);
}

TEST_F(HistoryCommandsTest, StatusesSayWhatWasDone) {
    // Row 3 counts the header as row 1, and its Bottles value none is not a number.
    const QByteArray mixed = "Date,Bottles,Winery\r\n2024-01-01,1,A\r\n2024-01-02,none,B\r\n";
    // Status 0 is success, 2 is a usage or input error, and 1 is an import that met bad rows. Only
    // --skip-bad-rows keeps the one good row; the plain and --dry-run imports add none. An empty
    // errorPart matches any error text.
    const struct {
        QStringList arguments;
        int status;
        qint64 rowsAfter;
        QString errorPart;
    } cases[] = {
        {{"history", "CELLAR"}, 0, 0, ""},
        {{"history", "CELLAR", "--year", "25"}, 2, 0, "--year takes a year"},
        {{"history", "CELLAR", "--reason", "spilt"}, 2, 0, "--reason takes drunk"},
        {{"history", "CELLAR", "--columns", "excel"}, 2, 0, "usage:"},
        {{"history", "NOWHERE"}, 2, 0, ""},
        {{"import", "CELLAR", "MIXED", "--history"}, 1, 0, "row 3, Bottles \"none\""},
        {{"import", "CELLAR", "MIXED", "--history", "--dry-run"}, 1, 0, "row 3"},
        {{"import", "CELLAR", "MIXED", "--history", "--skip-bad-rows"}, 1, 1, "row 3"},
        {{"import", "CELLAR", "BOTTLES", "--history"}, 2, 0, "holds no drinking history"},
        {{"import", "CELLAR", "MIXED", "--history", "--add-again"}, 2, 0, "usage:"},
    };
    for (const auto& c : cases) {
        // Every case starts from a cellar with no history, so rowsAfter counts only what that case
        // added.
        freshCellar();
        QStringList arguments = c.arguments;
        arguments.replaceInStrings("CELLAR", cellarFolder());
        arguments.replaceInStrings("NOWHERE", folder.filePath("nowhere"));
        // file() writes in.csv, so it is called only for a case that names that file.
        if (arguments.contains("MIXED")) arguments.replaceInStrings("MIXED", file(mixed));
        if (arguments.contains("BOTTLES")) {
            arguments.replaceInStrings("BOTTLES", file("Winery,Stock\r\nA,1\r\n"));
        }
        const Outcome outcome = runCli(arguments);
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.exitCode, c.status) << name << outcome.err.toStdString();
        EXPECT_EQ(historyRows(), c.rowsAfter) << name;
        EXPECT_TRUE(outcome.err.contains(c.errorPart)) << name << outcome.err.toStdString();
    }
}

}  // namespace
}  // namespace vt::cli
