#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <future>
#include <thread>

#include "RunCli.h"
#include "data/Cellar.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// Long enough for a busy machine; a command that waits on a FIFO would never end at all.
constexpr int kCommandWait = 30000;

// The words of a shell command, each quoted as the shell reads it.
QString shellWords(const QStringList& words) {
    QStringList quoted;
    for (QString word : words) quoted << "'" + word.replace("'", "'\\''") + "'";
    return quoted.join(' ');
}

bool isFifo(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A cellar folder of two bottles, and beside it a folder whose Wine.mdb is a FIFO.
class NotRegularFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(cellar()));
        ASSERT_TRUE(QDir().mkpath(fifoCellar()));
        test::makeCellarWithBottles(cellar() + "/Wine.mdb",
                                    {{{"Winery", "Caymus"}}, {{"Winery", "Acacia"}}});
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo()).constData(), 0600), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifoCellar() + "/Wine.mdb").constData(), 0600), 0);
        ASSERT_TRUE(folder.write("bottles.csv", "Winery,Type\r\nBeaulieu,Cabernet\r\n"));
    }

    QString cellar() const { return folder.filePath("cellar"); }
    QString fifoCellar() const { return folder.filePath("fifo-cellar"); }
    QString fifo() const { return folder.filePath("pipe"); }

    // Runs a shell script with $CLI as vintrove-cli, its output where the script sends it.
    Outcome runShell(const QString& script) const {
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CLI", qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + "/vintrove-cli");
        shell.setProcessEnvironment(environment);
        shell.start("/bin/sh", {"-c", script});
        if (!shell.waitForFinished(kCommandWait)) {
            ADD_FAILURE() << "did not end: " << script.toStdString();
            return {};
        }
        return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
                QString::fromUtf8(shell.readAllStandardError())};
    }

    test::TempFolder folder;
};

// Every file read as a cellar, a backup, a CSV or a Jet file: a FIFO there would hold the
// command until something wrote into it. It is refused at once and stays as it was.
TEST_F(NotRegularFilesTest, AFifoReadAsACellarBackupOrCsvIsRefusedAtOnce) {
    const struct {
        const char* what;
        QStringList arguments;
        QString fifo;
    } cases[] = {
        {"convert", {"convert", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"check", {"check", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"compact", {"compact", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"repair", {"repair", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"backup", {"backup", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"report",
         {"report", fifoCellar(), "winewinery.rpt", "--text"},
         fifoCellar() + "/Wine.mdb"},
        {"query", {"query", fifoCellar(), "select * from cabernet"}, fifoCellar() + "/Wine.mdb"},
        {"find", {"find", fifoCellar(), "--winery", "C"}, fifoCellar() + "/Wine.mdb"},
        {"export", {"export", fifoCellar()}, fifoCellar() + "/Wine.mdb"},
        {"import into",
         {"import", fifoCellar(), folder.filePath("bottles.csv")},
         fifoCellar() + "/Wine.mdb"},
        {"chart", {"chart", fifoCellar(), "types", "--table"}, fifoCellar() + "/Wine.mdb"},
        {"restore --from", {"restore", cellar(), "--from", fifo()}, fifo()},
        {"import from", {"import", cellar(), fifo()}, fifo()},
        {"import --dry-run from", {"import", cellar(), fifo(), "--dry-run"}, fifo()},
    };
    for (const auto& test : cases) {
        const Outcome outcome = runCli(test.arguments, {}, kCommandWait);
        EXPECT_EQ(outcome.exitCode, 2) << test.what << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains("FIFO")) << test.what << ": " << outcome.err.toStdString();
        EXPECT_TRUE(isFifo(test.fifo)) << test.what;
    }
    EXPECT_EQ(runCli({"query", cellar(), "select * from cabernet"}).out.count('\n'), 3);
}

// What stands where a file or a folder is expected is named for what it is; a file that
// is not there keeps its words.
TEST_F(NotRegularFilesTest, WhatStandsInPlaceOfAFileOrFolderIsNamed) {
    ASSERT_TRUE(QDir().mkpath(folder.filePath("a folder")));
    const QString file = folder.filePath("bottles.csv");
    const struct {
        QStringList arguments;
        QString said;
    } cases[] = {
        {{"import", cellar(), "/dev/zero"},
         "'/dev/zero' is a device, not a regular file. Only a regular file can be imported."},
        {{"import", cellar(), folder.filePath("a folder")},
         QString("'%1' is a folder, not a regular file.").arg(folder.filePath("a folder"))},
        {{"import", cellar(), folder.filePath("none.csv")},
         QString("The file %1 does not exist.").arg(folder.filePath("none.csv"))},
        {{"restore", cellar(), "--from", folder.filePath("a folder")},
         QString("'%1' is a folder, not a regular file.").arg(folder.filePath("a folder"))},
        {{"import", file, file}, QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"export", file}, QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"query", file, "select * from cabernet"},
         QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"check", file}, QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"convert", file}, QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"sample", file, "5"}, QString("'%1' is a regular file, not a folder.").arg(file)},
        {{"chart", "/dev/null", "types", "--table"}, "'/dev/null' is a device, not a folder."},
        {{"export", folder.filePath("nowhere")},
         QString("The folder '%1' does not exist.").arg(folder.filePath("nowhere"))},
    };
    for (const auto& test : cases) {
        const Outcome outcome = runCli(test.arguments, {}, kCommandWait);
        EXPECT_EQ(outcome.exitCode, 2) << test.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(test.said))
            << test.arguments.join(' ').toStdString() << ": " << outcome.err.toStdString();
    }
}

// A pipe given as the file (/dev/stdin of a pipeline, a shell's <(cat f.csv)) is named
// as one.
TEST_F(NotRegularFilesTest, APipeGivenAsTheImportFileIsNamedAsOne) {
    const Outcome piped = runShell(QString("cat '%1' | \"$CLI\" import '%2' /dev/stdin")
                                       .arg(folder.filePath("bottles.csv"), cellar()));
    EXPECT_EQ(piped.exitCode, 2) << piped.err.toStdString();
    EXPECT_TRUE(
        piped.err.contains("is a FIFO (a pipe), not a regular file. Only a regular file "
                           "can be imported."))
        << piped.err.toStdString();
}

// Reads a FIFO to its end on a thread of its own, as the program at its other end would.
std::future<QByteArray> readToTheEnd(const QString& fifo) {
    return std::async(std::launch::async, [fifo] {
        QFile reader(fifo);
        if (!reader.open(QIODevice::ReadOnly)) return QByteArray("could not open");
        return reader.readAll();
    });
}

// A target that is no regular file is written into as it stands, never replaced by a file.
TEST_F(NotRegularFilesTest, ATargetThatIsNoRegularFileIsWrittenIntoAndKept) {
    const Outcome toNull = runCli({"export", cellar(), "--out", "/dev/null"}, {}, kCommandWait);
    EXPECT_EQ(toNull.exitCode, 0) << toNull.err.toStdString();
    EXPECT_TRUE(QFileInfo("/dev/null").exists() && !QFileInfo("/dev/null").isFile());

    std::future<QByteArray> exported = readToTheEnd(fifo());
    const Outcome toFifo = runCli({"export", cellar(), "--out", fifo()}, {}, kCommandWait);
    EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err.toStdString();
    const QByteArray csv = exported.get();
    EXPECT_TRUE(csv.startsWith("Type,Winery,")) << csv.left(80).toStdString();
    EXPECT_TRUE(csv.contains("Caymus") && csv.contains("Acacia"));
    EXPECT_TRUE(isFifo(fifo()));
}

// vintrove-cli-draw writes its pictures by the same rule.
TEST_F(NotRegularFilesTest, AChartIsWrittenIntoAFifoAndTheFifoStays) {
    const QString svgFifo = folder.filePath("chart.svg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(svgFifo).constData(), 0600), 0);
    std::future<QByteArray> drawn = readToTheEnd(svgFifo);
    const Outcome outcome = runCli({"chart", cellar(), "types", "--out", svgFifo}, {}, kCommandWait);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(drawn.get().contains("<svg"));
    EXPECT_TRUE(isFifo(svgFifo));
}

// /dev/stdout names the shell's own output: what the shell wrote before and after stays.
TEST_F(NotRegularFilesTest, StandardOutputByNameWritesWhereTheShellsOutputStands) {
    const QString log = folder.filePath("log");
    const Outcome outcome = runShell(
        QString("{ echo before; \"$CLI\" export '%1' --out /dev/stdout; echo after; } > '%2'")
            .arg(cellar(), log));
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    QFile written(log);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("before\nType,Winery,")) << text.toStdString();
    EXPECT_TRUE(text.contains("Caymus"));
    EXPECT_TRUE(text.endsWith("\r\nafter\n")) << text.toStdString();
}

// A full disk is never taken for success: /dev/full fails every write with "no space".
TEST_F(NotRegularFilesTest, OutputThatCannotBeWrittenFailsWithTheReason) {
    const QStringList commands[] = {
        {"export", cellar()},
        {"query", cellar(), "select * from cabernet"},
        {"find", cellar(), "--winery", "C"},
        {"chart", cellar(), "types", "--table"},
        {"report", cellar(), "winewinery.rpt", "--text"},
        {"--version"},
    };
    for (const QStringList& arguments : commands) {
        const Outcome outcome = runShell("\"$CLI\" " + shellWords(arguments) + " > /dev/full");
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(outcome.err,
                  "vintrove-cli: the output could not be written: No space left on device\n")
            << arguments.join(' ').toStdString() << ": " << outcome.err.toStdString();
    }
    const Outcome toFull = runCli({"export", cellar(), "--out", "/dev/full"}, {}, kCommandWait);
    EXPECT_EQ(toFull.exitCode, 2);
    EXPECT_TRUE(toFull.err.contains("'/dev/full': No space left on device"))
        << toFull.err.toStdString();
    // A link gives the device the ending that chooses the picture's format.
    ASSERT_TRUE(QFile::link("/dev/full", folder.filePath("full.svg")));
    const Outcome chartToFull =
        runCli({"chart", cellar(), "types", "--out", folder.filePath("full.svg")}, {}, kCommandWait);
    EXPECT_EQ(chartToFull.exitCode, 2);
    EXPECT_TRUE(chartToFull.err.contains("No space left on device"))
        << chartToFull.err.toStdString();
    EXPECT_TRUE(QFileInfo(folder.filePath("full.svg")).isSymLink());
}

// Output cut short part of the way (here by a limit on the size of files) ends with status
// 1: the part before the failure was written.
TEST_F(NotRegularFilesTest, OutputCutShortEndsWithStatusOne) {
    const QString big = folder.filePath("big");
    ASSERT_EQ(runCli({"sample", big, "300"}, {}, kCommandWait).exitCode, 0);
    const QString out = folder.filePath("cut.csv");
    const Outcome outcome = runShell(QString("trap '' XFSZ; ulimit -f 8; \"$CLI\" export %1 > %2")
                                         .arg(shellWords({big}), shellWords({out})));
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(
        outcome.err.contains("vintrove-cli: the output could not be written: File too large"))
        << outcome.err.toStdString();
    EXPECT_GT(QFileInfo(out).size(), 0);
}

}  // namespace
}  // namespace vt::cli
