/*
 * Covers how the program finds its files. joinProgramPath joins a folder and a name with one
 * separator, exactFolder keeps a folder's blanks through that join, and findProgramFile matches an
 * existing file's name without regard to case. ProgramFolder::fromLayout decides which folder
 * holds the shared files and which holds the cellar's files for the portable and installed
 * layouts. The fixture makes real files in a QTemporaryDir, while the layout cases use fixed
 * LayoutInputs so the results do not depend on the machine. makeCellarFolder is checked for making
 * a folder others cannot read and for reporting a path it cannot make.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

#include "data/ProgramFolder.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

struct JoinCase {
    const char* folder;
    const char* expected;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << '"' << c.folder << '"';
}

class JoinProgramPathTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinProgramPathTest, JoinsWithOneSeparator) {
    EXPECT_EQ(joinProgramPath(GetParam().folder, "Wine.mdb"), GetParam().expected);
}

// Backslash and slash folders are joined with their own separator. Blanks around the folder are
// trimmed and a trailing separator is not doubled, so "C:\\" gives "C:\\Wine.mdb", and an empty
// folder gives the bare name.
INSTANTIATE_TEST_SUITE_P(Folders, JoinProgramPathTest,
                         ::testing::Values(JoinCase{"C:\\Cellar", "C:\\Cellar\\Wine.mdb"},
                                           JoinCase{"C:\\", "C:\\Wine.mdb"},  // a drive's root
                                           JoinCase{"  C:\\Cellar\\  ", "C:\\Cellar\\Wine.mdb"},
                                           JoinCase{"\\\\server\\share\\cellar",
                                                    "\\\\server\\share\\cellar\\Wine.mdb"},
                                           JoinCase{"/opt/cellar", "/opt/cellar/Wine.mdb"},
                                           JoinCase{"/opt/cellar/", "/opt/cellar/Wine.mdb"},
                                           JoinCase{" /opt/cellar ", "/opt/cellar/Wine.mdb"},
                                           JoinCase{"/", "/Wine.mdb"}, JoinCase{"", "Wine.mdb"}));

// With no separator in the folder to copy, QDir::separator() is used.
TEST(JoinProgramPathTest, FolderWithoutSeparatorJoinsWithThePlatformsOne) {
    EXPECT_EQ(joinProgramPath("cellar", "Wine.ini"),
              QStringLiteral("cellar") + QDir::separator() + QStringLiteral("Wine.ini"));
}

// A folder named on a command line keeps its blanks and line breaks through the join, and a
// ProgramFolder made of it finds its files there.
TEST(ExactFolderTest, KeepsTheBlanksAroundAFolderThroughTheJoin) {
    // A folder starting with a blank comes out behind "./" (" A" gives "./ A/Wine.mdb"), and a
    // trailing blank or line break stays in place ("A " gives "A /Wine.mdb"); an absolute folder
    // without blanks is unchanged.
    const struct {
        QString folder;
        QString joined;
    } cases[] = {{"/x/A", "/x/A/Wine.mdb"},     {"A ", "A /Wine.mdb"},
                 {" A", "./ A/Wine.mdb"},       {"A\n", "A\n/Wine.mdb"},
                 {"\tA\t", "./\tA\t/Wine.mdb"}, {"  ", "./  /Wine.mdb"},
                 {"/x/A /", "/x/A /Wine.mdb"},  {"", "Wine.mdb"}};
    for (const auto& c : cases) {
        EXPECT_EQ(joinProgramPath(exactFolder(c.folder), "Wine.mdb"), c.joined)
            << c.folder.toStdString();
        // A ProgramFolder built from the same text must give the same path as exactFolder plus the
        // join.
        EXPECT_EQ(ProgramFolder(c.folder).file("Wine.mdb"), c.joined) << c.folder.toStdString();
    }
}

class FindProgramFileTest : public ::testing::Test {
protected:
    // Creates an empty file by opening it for writing; a failed ASSERT in a void helper ends only
    // the helper, not the test.
    void touch(const QString& name) const {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString folder() const { return dir_.path(); }

    // Each test gets a new temporary folder, removed when the fixture is destroyed.
    QTemporaryDir dir_;
};

TEST_F(FindProgramFileTest, MatchesNamesWithoutRegardToCase) {
    touch("wine.MDB");
    EXPECT_EQ(findProgramFile(folder(), "Wine.mdb"), folder() + "/wine.MDB");
    // A trailing separator on the folder is not doubled in the result.
    EXPECT_EQ(findProgramFile(folder() + "/", "WINE.mdb"), folder() + "/wine.MDB");
}

TEST_F(FindProgramFileTest, MissingFileGetsTheNameAsGiven) {
    touch("Wine.mdb");
    // With no match, the result is the folder joined with the name as given.
    EXPECT_EQ(findProgramFile(folder(), "WineBak.mdb"), folder() + "/WineBak.mdb");
}

TEST_F(FindProgramFileTest, ExactSpellingWinsOverAnother) {
    touch("wine.ini");
    touch("Wine.ini");
    // When two files differ only in case, the exact spelling wins; the match without regard to
    // case applies only when there is no exact one.
    EXPECT_EQ(findProgramFile(folder(), "Wine.ini"), folder() + "/Wine.ini");
    EXPECT_EQ(findProgramFile(folder(), "wine.ini"), folder() + "/wine.ini");
}

TEST_F(FindProgramFileTest, ProgramFolderFindsItsFiles) {
    touch("BUTPUSH.WAV");
    const ProgramFolder programFolder(folder());
    // file() uses the same case matching; a default ProgramFolder is the application's directory.
    EXPECT_EQ(programFolder.file("butpush.wav"), folder() + "/BUTPUSH.WAV");
    EXPECT_EQ(ProgramFolder().path(), QCoreApplication::applicationDirPath());
}

// The layout rule: where the shared files and the cellar's files lie for each layout, with
// and without a folder named on the command line and XDG_DATA_HOME.
struct LayoutCase {
    const char* name;
    Layout layout;
    // Empty means no folder was named on the command line.
    const char* chosenFolder;
    // Empty means XDG_DATA_HOME is unset.
    const char* xdgDataHome;
    const char* sharedFolder;
    const char* cellarFolder;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class LayoutRuleTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRuleTest, PutsTheFilesInTheirFolders) {
    const LayoutCase& c = GetParam();
    LayoutInputs inputs;
    inputs.layout = c.layout;
    inputs.executableFolder = QStringLiteral("/opt/vintrove/bin");
    inputs.installedSharedFolder = QStringLiteral("/usr/share/vintrove");
    inputs.chosenFolder = QString::fromUtf8(c.chosenFolder);
    inputs.xdgDataHome = QString::fromUtf8(c.xdgDataHome);
    inputs.home = QStringLiteral("/home/ann");
    const ProgramFolder folder = ProgramFolder::fromLayout(inputs);
    EXPECT_EQ(folder.sharedPath(), c.sharedFolder);
    EXPECT_EQ(folder.path(), c.cellarFolder);
    // The cellar's files, including backup and damaged-copy names, must land in the cellar folder,
    // while the reports, help files and sounds below land in the shared folder; none of these
    // files exists, so the name alone decides.
    for (const char* cellarFile : {"Wine.mdb", "Wine.ini", "wineT.mdb", "WineBak.mdb",
                                   "winebak.mdb", "Wine-damaged-20260101-120000.mdb"}) {
        EXPECT_EQ(folder.file(cellarFile), QString(c.cellarFolder) + "/" + cellarFile);
    }
    for (const char* sharedFile : {"winewinery.rpt", "custm.rpt", "WINE.HLP", "WINE.qhc",
                                   "WINE.qch", "open.wav", "butpush.wav"}) {
        EXPECT_EQ(folder.file(sharedFile), QString(c.sharedFolder) + "/" + sharedFile);
    }
}

// Portable keeps the shared files beside the executable and ignores XDG_DATA_HOME. Installed uses
// the installed shared folder and puts the cellar in a subfolder of XDG_DATA_HOME, or of
// ~/.local/share when that is unset or relative, with a trailing separator trimmed. A folder named
// on the command line replaces only the cellar folder, in both layouts. The last argument names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutRuleTest,
    ::testing::Values(LayoutCase{"PortableKeepsEverythingBesideTheProgram", Layout::Portable, "",
                                 "", "/opt/vintrove/bin", "/opt/vintrove/bin"},
                      LayoutCase{"PortableIgnoresTheDataHome", Layout::Portable, "", "/data/ann",
                                 "/opt/vintrove/bin", "/opt/vintrove/bin"},
                      LayoutCase{"PortableWithAFolderNamed", Layout::Portable,
                                 "/media/stick/cellar", "", "/opt/vintrove/bin",
                                 "/media/stick/cellar"},
                      LayoutCase{"InstalledWithoutDataHome", Layout::Installed, "", "",
                                 "/usr/share/vintrove", "/home/ann/.local/share/Vintrove"},
                      LayoutCase{"InstalledWithDataHome", Layout::Installed, "", "/data/ann",
                                 "/usr/share/vintrove", "/data/ann/Vintrove"},
                      LayoutCase{"InstalledWithDataHomeEndingInASeparator", Layout::Installed, "",
                                 "/data/ann/", "/usr/share/vintrove", "/data/ann/Vintrove"},
                      LayoutCase{"InstalledIgnoresARelativeDataHome", Layout::Installed, "", "data",
                                 "/usr/share/vintrove", "/home/ann/.local/share/Vintrove"},
                      LayoutCase{"InstalledWithAFolderNamed", Layout::Installed,
                                 "/media/stick/cellar", "/data/ann", "/usr/share/vintrove",
                                 "/media/stick/cellar"}),
    [](const ::testing::TestParamInfo<LayoutCase>& testCase) { return testCase.param.name; });

TEST(LayoutRuleTest, BuildTreeProgramIsPortable) {
    // The test programs lie in a build tree, where no install rule laid the marker.
    EXPECT_EQ(ProgramFolder::runningLayout(), Layout::Portable);
    const ProgramFolder folder = ProgramFolder::ofRunningProgram();
    EXPECT_EQ(folder.path(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(folder.sharedPath(), QCoreApplication::applicationDirPath());
}

TEST(MakeCellarFolderTest, MakesAPrivateFolderAndLeavesAnExistingOne) {
    QTemporaryDir home;
    const QString cellar = home.filePath("data/Vintrove");
    // nullopt means success; the parent "data" does not exist either, so missing parents are made
    // too.
    EXPECT_EQ(makeCellarFolder(cellar), std::nullopt);
    EXPECT_TRUE(QFileInfo(cellar).isDir());
    // Neither group nor others may read the new folder.
    EXPECT_EQ(QFileInfo(cellar).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // Calling again on an existing folder is also success.
    EXPECT_EQ(makeCellarFolder(cellar), std::nullopt);

    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A plain file stands where a parent folder is needed, so creation fails, and the problem text
    // names the path that could not be made.
    const std::optional<QString> problem = makeCellarFolder(home.filePath("file/Vintrove"));
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->contains(home.filePath("file/Vintrove")));
}

}  // namespace
}  // namespace vt::data
