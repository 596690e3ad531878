// The programs as a user meets them: their command lines without a display, and the build
// installed into a prefix of its own and run there against a data folder of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "JetFixture.h"
#include "data/ProgramFolder.h"
#include "support/QtPrinters.h"

namespace vt {
namespace {

// The result of one child run. An exitCode of -1 stands for a run that timed out, could not start
// or crashed, so it never matches the statuses 0 or 2 that the tests expect.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// The environment of a shell with no display, its data folders in home.
QProcessEnvironment environmentWithoutDisplay(const QString& home) {
    // Removing the display variables leaves a program that needs a GUI platform with none to find.
    // XDG_DATA_HOME is removed so the data folders fall back to their defaults under the new HOME.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    // HOME is set to the test's temporary folder so anything a program creates lands there and can
    // be checked.
    environment.insert(QStringLiteral("HOME"), home);
    return environment;
}

// Runs a program to its end and keeps its exit code and both output streams, decoded as UTF-8.
Outcome run(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits up to 120000 ms. A program that could not start also lands here, because
    // waitForFinished returns false for a process that is not running. The failure is recorded,
    // the child is killed and reaped, and a default Outcome with exit code -1 is returned.
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "did not finish: " << program.toStdString() << ' '
                      << arguments.join(' ').toStdString();
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -1 rather than whatever exitCode() holds, so a crashed run cannot pass as
    // status 0.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QString builtProgram(const char* name) {
    // If VINTROVE_PROGRAM_DIR is unset, the path becomes "/name", and run() then reports that the
    // program did not finish.
    return qEnvironmentVariable("VINTROVE_PROGRAM_DIR") + QLatin1Char('/') + name;
}

// Parameterized by the program's file name. Each test gets its own empty home_, so the check that
// asking for help creates nothing sees only that run.
class ProgramOptionsTest : public ::testing::TestWithParam<const char*> {
protected:
    Outcome runBuilt(const QStringList& arguments) {
        return run(builtProgram(GetParam()), arguments, environmentWithoutDisplay(home_.path()));
    }
    QTemporaryDir home_;
};

TEST_P(ProgramOptionsTest, HelpAndVersionNeedNoDisplay) {
    const QString name = QString::fromLatin1(GetParam());
    const Outcome help = runBuilt({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    // The usage line must name the program as invoked, followed by a space.
    EXPECT_TRUE(help.out.startsWith("usage: " + name + ' ')) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version"));

    const Outcome version = runBuilt({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // VINTROVE_VERSION is joined by literal concatenation, so it must be a string literal. The
    // whole of stdout must be exactly "<name> <version>\n".
    EXPECT_EQ(version.out, name + " " VINTROVE_VERSION "\n");
    // Neither option may create a data folder or settings in the fresh home.
    EXPECT_TRUE(QDir(home_.path()).isEmpty()) << "nothing is made by asking";
}

TEST_P(ProgramOptionsTest, UnknownOptionIsRefusedWithStatus2) {
    const QString name = QString::fromLatin1(GetParam());
    const Outcome wrong = runBuilt({"--colour", "red"});
    // Status 2 is the refusal status. stdout must stay empty, so the complaint goes only to
    // stderr.
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_TRUE(wrong.err.startsWith(name + ": unknown option --colour\n"))
        << wrong.err.toStdString();
    EXPECT_TRUE(wrong.err.contains("--help"));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsTest,
                         ::testing::Values("vintrove", "vintrove-cli"),
                         [](const ::testing::TestParamInfo<const char*>& testCase) {
                             // gtest names allow only letters, digits and underscores, so hyphens
                             // are dropped, for example "vintrove-cli" becomes "vintrovecli".
                             return QString::fromLatin1(testCase.param).remove('-').toStdString();
                         });

// With no display available, getting status 2 and the message shows that the missing folder is
// refused before anything needs a window.
TEST(ProgramFolderOptionTest, MissingFolderIsRefusedWithoutAWindow) {
    QTemporaryDir home;
    const Outcome missing = run(builtProgram("vintrove"), {home.filePath("no cellar here")},
                                environmentWithoutDisplay(home.path()));
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(
        missing.err.contains("the folder " + home.filePath("no cellar here") + " does not exist"))
        << missing.err.toStdString();
}

// The build installed into a temporary prefix, as the Debian package lays it out.
class InstalledProgramTest : public ::testing::Test {
protected:
    // Installs once for the whole suite. The prefix is created on the heap so it outlives each
    // test, and deleting it in TearDownTestSuite removes the installed tree.
    static void SetUpTestSuite() {
        prefix_ = new QTemporaryDir;
        const Outcome install = run(QStringLiteral(VINTROVE_CMAKE_COMMAND),
                                    {"--install", VINTROVE_BUILD_DIR, "--prefix", prefix_->path()},
                                    QProcessEnvironment::systemEnvironment());
        installed_ = install.exitCode == 0;
        // cmake's output is reported once here. SetUp then stops every test with a short message
        // instead of letting each one fail on missing files.
        if (!installed_) ADD_FAILURE() << install.out.toStdString() << install.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete prefix_;
        prefix_ = nullptr;
    }
    // ASSERT in SetUp ends the test before its body runs against a failed install.
    void SetUp() override { ASSERT_TRUE(installed_) << "cmake --install failed"; }

    static QString installed(const QString& path) { return prefix_->filePath(path); }
    // This is the folder the tests expect the program to use under XDG_DATA_HOME, which
    // userEnvironment points at home_/data.
    QString dataFolder() const { return home_.filePath("data/Vintrove"); }

    QProcessEnvironment userEnvironment() const {
        QProcessEnvironment environment = environmentWithoutDisplay(home_.path());
        // Restores XDG_DATA_HOME, which environmentWithoutDisplay removed, pointing it inside this
        // test's home_.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home_.filePath("data"));
        return environment;
    }

    Outcome cli(const QStringList& arguments) const {
        // Runs the installed copy rather than the built one, so the program has to find its files
        // through the prefix layout.
        return run(installed("bin/vintrove-cli"), arguments, userEnvironment());
    }

    // The static members are shared by every test of the suite. home_ is fresh for each test.
    static inline QTemporaryDir* prefix_ = nullptr;
    static inline bool installed_ = false;
    QTemporaryDir home_;
};

TEST_F(InstalledProgramTest, LaysEveryFileOfThePackage) {
    for (const char* path :
         {"bin/vintrove", "bin/vintrove-cli", "bin/vintrove-cli-draw", "bin/vintrove-jet-read",
          "share/vintrove/installed-layout", "share/vintrove/WINE.qhc", "share/vintrove/WINE.qch",
          "share/vintrove/open.wav", "share/vintrove/butpush.wav",
          "share/applications/com.quillmoor.Vintrove.desktop",
          "share/icons/hicolor/scalable/apps/vintrove.svg",
          "share/icons/hicolor/48x48/apps/vintrove.png",
          "share/icons/hicolor/256x256/apps/vintrove.png",
          "share/metainfo/com.quillmoor.Vintrove.metainfo.xml", "share/man/man1/vintrove.1.gz",
          "share/man/man1/vintrove-cli.1.gz", "share/man/man1/vintrove-cli-draw.1.gz"}) {
        EXPECT_TRUE(QFileInfo::exists(installed(path))) << path;
    }
    // Every read-only file of the program folder, and nothing of a cellar.
    const QDir built(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
    // Every read-only file in the build's program folder must also be installed.
    for (const QString& name : built.entryList(QDir::Files)) {
        if (data::isSharedFile(name)) {
            EXPECT_TRUE(QFileInfo::exists(installed("share/vintrove/" + name)))
                << name.toStdString();
        }
    }
    const QStringList shared =
        QDir(installed("share/vintrove"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Checked by name because the converse loop below would also pass on an empty folder.
    EXPECT_TRUE(shared.contains("winewinery.rpt"));
    // Hidden entries are listed too, so a stray dotfile or a cellar file in the shared folder
    // fails here. The only file allowed besides shared files is the layout marker.
    for (const QString& name : shared) {
        EXPECT_TRUE(data::isSharedFile(name) || name == data::kInstalledLayoutMarker)
            << name.toStdString();
    }
}

TEST_F(InstalledProgramTest, DesktopEntryAndMetainfoPassTheirValidators) {
    // If a validator is not installed, findExecutable returns an empty path, the run cannot start,
    // and run() records a failure.
    const Outcome desktop =
        run(QStandardPaths::findExecutable("desktop-file-validate"),
            {installed("share/applications/com.quillmoor.Vintrove.desktop")}, userEnvironment());
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    const Outcome metainfo = run(
        QStandardPaths::findExecutable("appstreamcli"),
        {"validate", "--no-net", installed("share/metainfo/com.quillmoor.Vintrove.metainfo.xml")},
        userEnvironment());
    EXPECT_EQ(metainfo.exitCode, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();
}

TEST_F(InstalledProgramTest, CliWorksOnACellarInTheDataFolder) {
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // Creates a sample cellar in the data folder. The final argument is passed to the sample
    // command as it stands.
    const Outcome sample = cli({"sample", dataFolder(), "40"});
    ASSERT_EQ(sample.exitCode, 0) << sample.err.toStdString();
    // The report file is the installed one, the cellar the one in the data folder.
    const Outcome report = cli({"report", dataFolder(), "winewinery.rpt", "--text"});
    EXPECT_EQ(report.exitCode, 0) << report.err.toStdString();
    EXPECT_TRUE(report.out.contains("Vintrove")) << report.out.toStdString();
    const Outcome check = cli({"check", dataFolder()});
    EXPECT_EQ(check.exitCode, 0) << check.err.toStdString();
    // The cellar must be written to the data folder, never into the installed shared folder.
    EXPECT_FALSE(QFileInfo::exists(installed("share/vintrove/Wine.mdb")));
}

// The installed vintrove-cli finds the reader of Jet files beside itself.
TEST_F(InstalledProgramTest, CliConvertsAJetCellarInTheDataFolder) {
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // writeJetDatabase reports success with a false value, so ASSERT_FALSE stops the test when the
    // fixture could not be written.
    ASSERT_FALSE(
        jetfixture::writeJetDatabase(QDir(dataFolder()).filePath("Wine.mdb"),
                                     jetfixture::sampleJetCellar(jetfixture::JetVersion::Jet4)));
    const Outcome convert = cli({"convert", dataFolder()});
    EXPECT_EQ(convert.exitCode, 0) << convert.err.toStdString();
    // The expected count comes from the sample Jet4 cellar the fixture writes.
    EXPECT_TRUE(convert.out.contains("4 bottles were converted.")) << convert.out.toStdString();
}

TEST_F(InstalledProgramTest, ProgramMakesItsCellarInTheUsersDataFolder) {
    QProcess program;
    QProcessEnvironment environment = userEnvironment();
    // The offscreen platform lets the window program start without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(installed("bin/vintrove"), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString cellar = dataFolder() + "/Wine.mdb";
    // Polls at most 600 times, each waiting up to 100 ms, so about 60 seconds. The loop stops
    // early once the cellar appears or the program exits.
    for (int waited = 0; waited < 600 && !QFileInfo::exists(cellar); ++waited) {
        if (program.waitForFinished(100)) break;
    }
    // The program must still be running after making its cellar, not have quit or crashed. If it
    // did stop, its stderr is shown.
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
    // terminate asks the program to quit, and the wait then reaps it before the files are checked.
    program.terminate();
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(cellar));
    // The data folder must be readable by neither group nor others.
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    const QStringList shared =
        QDir(installed("share/vintrove"))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(shared.contains("Wine.mdb"));
    EXPECT_FALSE(shared.contains("Wine.ini"));
}

TEST_F(InstalledProgramTest, ProgramOpensTheCellarOfAFolderNamed) {
    const QString stick = home_.filePath("stick");
    ASSERT_TRUE(QDir().mkpath(stick));
    QProcess program;
    QProcessEnvironment environment = userEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(installed("bin/vintrove"), {stick});
    ASSERT_TRUE(program.waitForStarted());
    // The same bounded wait as above, about 60 seconds, here for the cellar in the named folder.
    for (int waited = 0; waited < 600 && !QFileInfo::exists(stick + "/Wine.mdb"); ++waited) {
        if (program.waitForFinished(100)) break;
    }
    program.terminate();
    program.waitForFinished();
    EXPECT_TRUE(QFileInfo::exists(stick + "/Wine.mdb"));
    // Naming a folder means the default data folder is never created.
    EXPECT_FALSE(QFileInfo::exists(dataFolder())) << "the default cellar is left alone";
}

}  // namespace
}  // namespace vt
