#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

TEST(JoinProgramPathTest, FolderWithoutSeparatorJoinsWithThePlatformsOne) {
    EXPECT_EQ(joinProgramPath("cellar", "Wine.ini"),
              QStringLiteral("cellar") + QDir::separator() + QStringLiteral("Wine.ini"));
}

class FindProgramFileTest : public ::testing::Test {
protected:
    void touch(const QString& name) const {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString folder() const { return dir_.path(); }

    QTemporaryDir dir_;
};

TEST_F(FindProgramFileTest, MatchesNamesWithoutRegardToCase) {
    touch("wine.MDB");
    EXPECT_EQ(findProgramFile(folder(), "Wine.mdb"), folder() + "/wine.MDB");
    EXPECT_EQ(findProgramFile(folder() + "/", "WINE.mdb"), folder() + "/wine.MDB");
}

TEST_F(FindProgramFileTest, MissingFileGetsTheNameAsGiven) {
    touch("Wine.mdb");
    EXPECT_EQ(findProgramFile(folder(), "WineBak.mdb"), folder() + "/WineBak.mdb");
}

TEST_F(FindProgramFileTest, ExactSpellingWinsOverAnother) {
    touch("wine.ini");
    touch("Wine.ini");
    EXPECT_EQ(findProgramFile(folder(), "Wine.ini"), folder() + "/Wine.ini");
    EXPECT_EQ(findProgramFile(folder(), "wine.ini"), folder() + "/wine.ini");
}

TEST_F(FindProgramFileTest, ProgramFolderFindsItsFiles) {
    touch("BUTPUSH.WAV");
    const ProgramFolder programFolder(folder());
    EXPECT_EQ(programFolder.file("butpush.wav"), folder() + "/BUTPUSH.WAV");
    EXPECT_EQ(ProgramFolder().path(), QCoreApplication::applicationDirPath());
}

}  // namespace
}  // namespace vt::data
