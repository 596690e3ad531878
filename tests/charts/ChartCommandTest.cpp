/*
 * Tests the command-line chart command by running it over a cellar that SetUp builds in a
 * temporary folder. Each case calls runCli and checks the exit code, the standard output or error,
 * or the first bytes of the written file. The cases cover the file form taken from the ending, CSV
 * tables and their guarded names, the maturity and drunk figures, refusals with status 2, and a
 * run with no display.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "ChartCellars.h"
#include "RunCli.h"
#include "charts/ChartPicture.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

class ChartCommandTest : public ::testing::Test {
protected:
    // Two bottles: a Merlot from 1990 with 2 on hand and totals 20/30, and "Chianti, Classico"
    // from 1992 with 1 and totals 5/7.5. The comma in the second type checks that the tables quote
    // it.
    void SetUp() override {
        test::makeCellarWithBottles(folder.filePath(data::kDatabaseFile),
                                    {{{"Type", "Merlot"},
                                      {"Year", "1990"},
                                      {"Stock", 2},
                                      {"TotalCost", 20},
                                      {"TotalValue", 30}},
                                     {{"Type", "Chianti, Classico"},
                                      {"Year", "1992"},
                                      {"Stock", 1},
                                      {"TotalCost", 5},
                                      {"TotalValue", 7.5}}});
    }
    // Puts "chart" and the cellar folder in front of the arguments, so each test passes only the
    // kind and its options.
    Outcome chart(const QStringList& arguments) {
        return runCli(QStringList{QStringLiteral("chart"), folder.path()} + arguments);
    }

    test::TempFolder folder;
};

TEST_F(ChartCommandTest, WritesEachKindAsEachFormByTheFilesEnding) {
    for (const QString kind : {"types", "vintages", "maturity", "value"}) {
        for (const QString ending : {"png", "svg", "pdf"}) {
            const QString out = folder.filePath(kind + "." + ending);
            const Outcome outcome = chart({kind, "--out", out});
            EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << out.toStdString();
            const QByteArray head = file.read(5);
            // Each form is told by its first bytes: the PNG signature, "%PDF-", or an XML
            // declaration for svg. Five bytes are read, but the PNG prefix holds only four, so
            // startsWith is used rather than equality.
            const QByteArray expected = ending == "png"   ? QByteArray("\x89PNG")
                                        : ending == "pdf" ? QByteArray("%PDF-")
                                                          : QByteArray("<?xml");
            EXPECT_TRUE(head.startsWith(expected)) << out.toStdString();
        }
    }
    EXPECT_EQ(QImage(folder.filePath("types.png")).size(), charts::kPictureSize);
}

TEST_F(ChartCommandTest, TablePrintsTheFiguresAsCsv) {
    const Outcome types = chart({"types", "--table"});
    EXPECT_EQ(types.exitCode, 0);
    // One row per type gives the bottles on hand and the number of records; the type holding a
    // comma comes out in double quotes.
    EXPECT_EQ(types.out, "Type,Bottles,Records\nMerlot,2,1\n\"Chianti, Classico\",1,1\n");
    EXPECT_EQ(chart({"value", "--table"}).out,
              "Type,Cost,Value,Bottles\nMerlot,20.00,30.00,2\n\"Chianti, Classico\",5.00,7.50,1\n");
    EXPECT_EQ(chart({"vintages", "--table"}).out, "Vintage,Bottles,Records\n1990,2,1\n1992,1,1\n");
}

// A bottle whose Drink By has gone is counted past its window; the rest as before.
TEST_F(ChartCommandTest, MaturityTableCountsTheBottlesPastTheirWindow) {
    {
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(folder.filePath(data::kDatabaseFile)));
        // Key 1 is the Merlot, so it gets a Drink By year long gone. Its 2 bottles in 1 record
        // then fall past their window, and the Chianti, with no maturity year, ends the table with
        // 1,1.
        ASSERT_SUCCEEDED(data::writeDetails(cellar, 1, {"2000", {}, {}, {}}));
    }
    const Outcome maturity = chart({"maturity", "--table"});
    EXPECT_EQ(maturity.exitCode, 0) << maturity.err.toStdString();
    // The present year's row between them follows the clock.
    EXPECT_TRUE(maturity.out.contains(
        "\nPast its window,2,1,Past its window: its Drink By year has gone\n"))
        << maturity.out.toStdString();
    EXPECT_TRUE(maturity.out.endsWith("\nNo maturity year,1,1,No maturity year\n"));
}

// The table is CSV a spreadsheet may open: names it would run as formulas are guarded as
// the export guards them, and read back whole by the import.
TEST_F(ChartCommandTest, TableGuardsNamesASpreadsheetWouldRun) {
    // The SetUp cellar is removed first, so the new one holds only the four names under test.
    ASSERT_TRUE(QFile::remove(folder.filePath(data::kDatabaseFile)));
    test::makeCellarWithBottles(folder.filePath(data::kDatabaseFile),
                                {{{"Type", "=HYPERLINK(\"http://x.example\",\"y\")"}, {"Stock", 3}},
                                 {{"Type", "@SUM(1)"}, {"Stock", 2}},
                                 {{"Type", "-Rosé"}, {"Stock", 1}},
                                 {{"Type", "'Quoted"}, {"Stock", 1}}});
    const Outcome types = chart({"types", "--table"});
    EXPECT_EQ(types.exitCode, 0) << types.err.toStdString();
    // The names starting with =, @ or - gain a leading apostrophe. The formula is also wrapped in
    // double quotes, because it holds commas and quotes, and its inner quotes are doubled.
    EXPECT_EQ(types.out,
              QString::fromUtf8("Type,Bottles,Records\n"
                                "\"'=HYPERLINK(\"\"http://x.example\"\",\"\"y\"\")\",3,1\n"
                                "'@SUM(1),2,1\n"
                                "'Quoted,1,1\n"
                                "'-Ros\xC3\xA9,1,1\n"));
}

TEST_F(ChartCommandTest, RefusesWithStatusTwoAndWritesNothing) {
    const QString out = folder.filePath("c.png");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each case must exit with 2 and name its fault: an unknown kind, a folder without a cellar,
    // an output folder that does not exist, an unsupported ending, and --out and --table both
    // missing or both given.
    const Case cases[] = {
        {{"chart", folder.path(), "pie", "--out", out}, "unknown chart pie"},
        {{"chart", folder.filePath("nowhere"), "types", "--out", out}, "there is no cellar"},
        {{"chart", folder.path(), "types", "--out", folder.filePath("no/dir/c.png")},
         "could not be saved"},
        {{"chart", folder.path(), "types", "--out", folder.filePath("c.gif")},
         ".png, .svg or .pdf"},
        {{"chart", folder.path(), "types"}, "either --out FILE or --table"},
        {{"chart", folder.path(), "types", "--table", "--out", out},
         "either --out FILE or --table"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runCli(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message)) << outcome.err.toStdString();
        // No refused run may leave c.png behind, including the runs whose --out names some other
        // file.
        EXPECT_FALSE(QFile::exists(out));
    }
    // Refusing a missing cellar must not create the folder it named.
    EXPECT_FALSE(QFile::exists(folder.filePath("nowhere")));
}

// The drunk chart is drawn and tabled as the others; a cellar that never took a bottle
// out charts nothing, and a table of the history's name that another program made is
// refused.
TEST_F(ChartCommandTest, DrunkChartsTheBottlesTakenOutByYear) {
    const QString cellar = folder.filePath(data::kDatabaseFile);
    // Before any history exists, the drunk table is only its header line.
    const Outcome none = chart({"drunk", "--table"});
    EXPECT_EQ(none.exitCode, 0) << none.err.toStdString();
    EXPECT_EQ(none.out, "Year,Bottles,Value,Drunk,Given away,Sold,Broken or spoilt,Other\n");

    // The 2024 Bottles figure is 2 + 1 = 3. The Value figure is 2 × 30 = 60 plus 15.5 = 75.50: the
    // gift has no value, so its cost counts in its place.
    test::addChartHistory(cellar, {{"2024-03-01", 2, data::TakeOutReason::Drunk, "30", "20"},
                                   {"2024-07-04", 1, data::TakeOutReason::Gift, "", "15.5"}});
    const Outcome table = chart({"drunk", "--table"});
    EXPECT_EQ(table.exitCode, 0) << table.err.toStdString();
    EXPECT_TRUE(table.out.endsWith("\n2024,3,75.50,2,1,0,0,0\n")) << table.out.toStdString();
    const QString out = folder.filePath("drunk.svg");
    const Outcome drawn = chart({"drunk", "--out", out});
    EXPECT_EQ(drawn.exitCode, 0) << drawn.err.toStdString();
    QFile drawing(out);
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(drawing.readAll());
    for (const char* expected : {"Drunk by year", "Given away", "2024"}) {
        EXPECT_TRUE(text.contains(expected)) << expected;
    }

    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar));
        // Replaces the history table with one of the same name but another shape, which the
        // command must refuse with status 2 and no output.
        ASSERT_SUCCEEDED(db.exec("DROP TABLE consumed; CREATE TABLE consumed (Wine TEXT)"));
    }
    const Outcome refused = chart({"drunk", "--table"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("is not the drinking history")) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.isEmpty());
}

TEST_F(ChartCommandTest, DrawsWithoutADisplay) {
    // Starts the cli program straight from VINTROVE_PROGRAM_DIR with the display variables
    // removed, so the maturity svg has to be drawn without a window system. The run may take up to
    // 60 seconds.
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    const QString out = folder.filePath("m.svg");
    process.start(qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + "/vintrove-cli",
                  {"chart", folder.path(), "maturity", "--out", out});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(out));
}

}  // namespace
}  // namespace vt::cli
