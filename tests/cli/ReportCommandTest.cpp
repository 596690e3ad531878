/*
 * Runs vintrove-cli's report command in a temporary folder set up like a program folder. SetUp
 * copies every .rpt file from VINTROVE_PROGRAM_DIR and writes a cellar of three bottles. report()
 * runs winewinery.rpt on that folder with the options a test gives. The tests cover text pages,
 * PDF output and refusals with status 2 that leave no output behind. They also cover the drunk
 * report chosen by year, a copy of the program without its drawing program, a cellar damaged part
 * way through, and report files that are pipes or devices.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/DamagedCellar.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// A program folder with the build's report files and three bottles.
class ReportCommandTest : public ::testing::Test {
protected:
    // A fresh folder holds no .rpt files, so QFile::copy, which does not overwrite, can succeed
    // for each one.
    void SetUp() override {
        const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
        for (const QString& name : program.entryList({QStringLiteral("*.rpt")})) {
            ASSERT_TRUE(QFile::copy(program.filePath(name), folder.filePath(name)));
        }
        // The numbers feed the totals checked below. Beaulieu and Beringer hold 2 + 3 = 5 bottles
        // and cost 20 + 9.5 = 29.50, while Mondavi is the one the "B*" selection leaves out.
        test::makeCellarWithBottles(
            folder.filePath(data::kDatabaseFile),
            {{{"Winery", "Beaulieu"}, {"Year", "1990"}, {"Stock", 2}, {"TotalCost", 20}},
             {{"Winery", "Mondavi"}, {"Year", "1985"}, {"Stock", 1}, {"TotalCost", 5}},
             {{"Winery", "Beringer"}, {"Year", "2001"}, {"Stock", 3}, {"TotalCost", 9.5}}});
    }

    // Every call names winewinery.rpt; the options only add to that run.
    Outcome report(const QStringList& options) {
        return runCli(
            QStringList{QStringLiteral("report"), folder.path(), QStringLiteral("winewinery.rpt")} +
            options);
    }

    test::TempFolder folder;
};

TEST_F(ReportCommandTest, PrintsThePagesOfTheRunItIsGiven) {
    // In the formula the doubled quotes stand for one quote, so PDB becomes: By "Winery". The
    // selection keeps wineries starting with B, and "-" sorts Year from the highest down.
    const Outcome outcome = report({"--text", "--formula", "PDB=\"By \"\"Winery\"\"\"", "--formula",
                                    "norecords=\"None\"", "--selection",
                                    "{cabernet.Winery} like \"B*\"", "--sort", "-{cabernet.Year}"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("By \"Winery\" | Printed ")));
    // The sort gives Beringer's 2001 before Beaulieu's 1990.
    EXPECT_EQ(lines.filter(QStringLiteral("Vintage: ")),
              (QStringList{QStringLiteral("Vintage: 2001"), QStringLiteral("Vintage: 1990")}));
    // The value column totals 0.00 because no bottle was given a value.
    EXPECT_EQ(lines.filter(QStringLiteral("Grand total")),
              QStringList{QStringLiteral("Grand total | 5 | 29.50 | 0.00")});
    EXPECT_EQ(lines.last(), QStringLiteral("Page 1 of 1"));
    EXPECT_TRUE(lines.filter(QStringLiteral("Mondavi")).isEmpty());
}

// Every column keeps its field, an empty cell an empty one, so the columns line up.
TEST_F(ReportCommandTest, TextKeepsEveryColumnOfABottleRow) {
    // Looks up the Beaulieu row by its leading cell.
    const Outcome outcome = report({"--text"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    const auto row = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("Beaulieu | "));
    });
    ASSERT_NE(row, lines.end());
    // Twelve cells, as in the header below. Only Vintage, Bottles and Total Cost were given, so
    // the others are empty: Cost is empty even though TotalCost is 20.
    EXPECT_EQ(*row, QStringLiteral("Beaulieu |  | 1990 |  |  |  |  | 2 |  |  | 20.00 | "));
    EXPECT_EQ(
        lines.filter(QStringLiteral("Winery | Type")),
        QStringList{QStringLiteral("Winery | Type | Vintage | Appellation | Cellar | Rating | "
                                   "Mature | Bottles | Cost | Value | Total Cost | Total "
                                   "Value")});
}

// Only the first five bytes are checked: the PDF signature.
TEST_F(ReportCommandTest, WritesAPdf) {
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    const Outcome outcome = report({"--pdf", pdf});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(5), QByteArray("%PDF-"));
}

// Every case also passes --pdf out.pdf, so the "--text" case gives both outputs and is refused for
// that. Five --sort options exceed the four allowed. "24" is not a complete year.
TEST_F(ReportCommandTest, BadInputIsAClearErrorAndWritesNothing) {
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    const std::pair<QStringList, const char*> cases[] = {
        {{"--selection", "{cabernet.Winery} like \"B*"}, "the text in quotes is not closed"},
        {{"--formula", "PDB=\"open"}, "is not of the form NAME=\"VALUE\""},
        {{"--sort", "+{cabernet.Owner}"}, "names a field the cellar does not have"},
        {{"--sort", "+{cabernet.Year}", "--sort", "+{cabernet.Year}", "--sort", "+{cabernet.Year}",
          "--sort", "+{cabernet.Year}", "--sort", "+{cabernet.Year}"},
         "at most four --sort fields"},
        {{"--text"}, "give either --pdf OUT.pdf or --text"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--year", "24"}, "--year: You must enter the complete year such as 1992"},
    };
    for (const auto& [options, message] : cases) {
        const Outcome outcome = report(QStringList{"--pdf", pdf} + options);
        EXPECT_EQ(outcome.exitCode, 2) << message;
        EXPECT_TRUE(outcome.err.contains(QLatin1String(message))) << outcome.err.toStdString();
        // Checked after each case, so a PDF left by any earlier case fails every later one too.
        EXPECT_FALSE(QFile::exists(pdf)) << message;
    }
    // A report name with no file behind it is refused the same way, again writing no PDF.
    const Outcome missing = runCli({"report", folder.path(), "winenone.rpt", "--pdf", pdf});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("The report file winenone.rpt is missing")));
    EXPECT_FALSE(QFile::exists(pdf));
}

// Adds the history table and two Mondavi entries of 2 bottles at 7.5 each, one in May 2024 and one
// in May 2023; --year 2024 must keep only the first.
TEST_F(ReportCommandTest, TheYearGivesTheReportOfTheBottlesDrunkAsTheDialogDoes) {
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(folder.filePath(data::kDatabaseFile)));
    ASSERT_SUCCEEDED(data::addHistoryTable(cellar));
    for (const QDate date : {QDate(2024, 5, 2), QDate(2023, 5, 2)}) {
        data::HistoryEntry entry;
        entry.date = date;
        entry.bottles = 2;
        entry.winery = QStringLiteral("Mondavi");
        entry.cost = QStringLiteral("7.5");
        ASSERT_TRUE(data::insertHistoryEntry(cellar, entry).ok());
    }
    const Outcome outcome =
        runCli({"report", folder.path(), "winedrunk.rpt", "--text", "--year", "2024"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Vintrove Report of Bottles Drunk in 2024 | ")));
    // The date stands in the system's own short form.
    EXPECT_EQ(lines.mid(2, 4),
              (QStringList{QStringLiteral("May 2024"),
                           lines[3].left(lines[3].indexOf(u'|')) +
                               QStringLiteral("| Mondavi | 2 | Drunk |  | 15.00 | "),
                           QStringLiteral("Total for May 2024 | 2 | 15.00 | 0.00"),
                           QStringLiteral("Grand total | 2 | 15.00 | 0.00")}));
}

// vintrove-cli hands report and chart on to vintrove-cli-draw; a copy of vintrove-cli
// without it says what is missing and where it looked, and writes nothing.
TEST_F(ReportCommandTest, WithoutTheDrawingProgramReportAndChartSayWhatIsMissing) {
    // A copy of vintrove-cli alone in an empty folder, with no vintrove-cli-draw beside it.
    test::TempFolder lone;
    const QString program = lone.filePath(QStringLiteral("vintrove-cli"));
    ASSERT_TRUE(
        QFile::copy(qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + "/vintrove-cli", program));
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    for (const QStringList& arguments :
         {QStringList{"report", folder.path(), "winewinery.rpt", "--pdf", pdf},
          QStringList{"chart", folder.path(), "types", "--out", pdf}}) {
        QProcess process;
        process.start(program, arguments);
        // An ASSERT here stops the whole test if the copy hangs beyond 60 seconds.
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(
            err.startsWith("vintrove-cli: vintrove-cli-draw draws reports and charts, "
                           "but it is not in "))
            << err.toStdString();
        // The message must name the folder the copy stands in, the place it looked.
        EXPECT_TRUE(err.contains(lone.path())) << err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// The pages are counted from every bottle before anything is written: a cellar damaged part
// way through is refused, and no PDF file or text stands as if it were the whole report.
TEST_F(ReportCommandTest, ACellarThatCannotBeReadToTheEndIsRefusedAndNothingIsWritten) {
    // 150 long rows, with i % 40 spreading them over Winery 0 to Winery 39, so there is a large
    // table for damageMiddleOfTable to damage part way through.
    std::vector<test::Bottle> bottles;
    for (int i = 0; i < 150; ++i) {
        bottles.push_back({{"Winery", QStringLiteral("Winery %1").arg(i % 40)},
                           {"Comments", QString(300, u'x')},
                           {"Stock", 1}});
    }
    // Replaces the three-bottle cellar from SetUp with the large one.
    ASSERT_TRUE(QFile::remove(folder.filePath(data::kDatabaseFile)));
    test::makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    test::damageMiddleOfTable(folder.filePath(data::kDatabaseFile));
    const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
    // Both outputs are refused the same way: no PDF file, and nothing on standard output for
    // --text.
    for (const QStringList& output : {QStringList{"--pdf", pdf}, QStringList{"--text"}}) {
        const Outcome outcome = report(output);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral(
            "vintrove-cli: The cellar Wine.mdb could not be read to the end for the report: ")))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

// Standard output, a pipe or a device is written into, never replaced by a file.
TEST_F(ReportCommandTest, WritesThePdfToStandardOutput) {
    // Here /dev/stdout is the pipe runCli reads, so the PDF arrives in outcome.out and standard
    // error must stay empty.
    const Outcome outcome = report({"--pdf", "/dev/stdout"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.startsWith("%PDF-"));
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo("/dev/stdout").isFile());
}

// A report file that is a pipe or a device would give no end or no first byte.
TEST_F(ReportCommandTest, AReportFileThatIsNoRegularFileIsRefusedAtOnce) {
    // One name is a FIFO and the other a link to /dev/zero; both must give only the command's own
    // one-line error, byte for byte.
    ASSERT_EQ(mkfifo(folder.filePath("pipe.rpt").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("zero.rpt")));
    for (const char* name : {"pipe.rpt", "zero.rpt"}) {
        const Outcome outcome = runCli({"report", folder.path(), name, "--text"});
        EXPECT_EQ(outcome.exitCode, 2) << name;
        // Nothing but the command's own words: no word of Qt's about the desktop.
        EXPECT_EQ(outcome.err, QStringLiteral("vintrove-cli: The report file %1 cannot be used: it "
                                              "is not a regular file. Reinstall the program's "
                                              "report files.\n")
                                   .arg(name));
    }
}

}  // namespace
}  // namespace vt::cli
