/*
 * Checks that CellarFiles::resolve finds each of a cellar's files in a folder whatever the case of
 * its name. For each ResolveCase the test makes the listed empty files and subfolders in a
 * temporary folder, resolves it, and compares each path with the expected spelling. A name present
 * in another case is taken as it stands, the exact spelling wins when both are present, and with
 * nothing present the program's own spelling is used. The cellar name the program writes under,
 * the converting file and pathOf are checked to keep their fixed spelling in every case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

#include "data/CellarFiles.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

// What stands in the folder, and the name each of a cellar's files resolves to.
struct ResolveCase {
    const char* what;
    QStringList files;    // regular files made in the folder
    QStringList folders;  // folders made in the folder
    QString cellar, compactCopy, backup, backupCopy, settings;
};

// Lets gtest name each parameter by its what text in test names and failure output.
void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.what;
}

class CellarFilesTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(CellarFilesTest, FindsEachFileWithoutRegardToCase) {
    const ResolveCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Empty files suffice, since only the names in the folder matter to resolve.
    for (const QString& name : c.files)
        ASSERT_TRUE(QFile(dir.filePath(name)).open(QIODevice::WriteOnly));
    for (const QString& name : c.folders) ASSERT_TRUE(QDir(dir.path()).mkdir(name));
    const CellarFiles files = CellarFiles::resolve(dir.path());
    // Every expected path is the folder, one slash, then the name, so resolve must join them in
    // exactly that way.
    const QString in = dir.path() + QLatin1Char('/');
    EXPECT_EQ(files.folder, dir.path()) << c.what;
    EXPECT_EQ(files.cellar, in + c.cellar) << c.what;
    EXPECT_EQ(files.compactCopy, in + c.compactCopy) << c.what;
    EXPECT_EQ(files.backup, in + c.backup) << c.what;
    EXPECT_EQ(files.backupCopy, in + c.backupCopy) << c.what;
    EXPECT_EQ(files.settings, in + c.settings) << c.what;
    // The names the program puts files under are never taken from another spelling.
    EXPECT_EQ(files.namedCellar, in + "Wine.mdb") << c.what;
    EXPECT_EQ(files.converting, in + "Wine-converting.tmp") << c.what;
    EXPECT_EQ(files.pathOf("Wine-jet-kept.mdb"), in + "Wine-jet-kept.mdb") << c.what;
}

// In the second case WINE-CONVERTING.TMP stands in the folder, yet the converting path keeps its
// own spelling; in the fourth, folders named like the cellar files are returned as found rather
// than skipped.
INSTANTIATE_TEST_SUITE_P(
    Folders, CellarFilesTest,
    ::testing::Values(ResolveCase{"an empty folder: the program's own spellings",
                                  {},
                                  {},
                                  "Wine.mdb",
                                  "wineT.mdb",
                                  "winebak.mdb",
                                  "winebakT.mdb",
                                  "Wine.ini"},
                      ResolveCase{"every file in another case",
                                  {"WINE.MDB", "WINET.MDB", "WineBak.mdb", "WINEBAKT.MDB",
                                   "wine.INI", "WINE-CONVERTING.TMP"},
                                  {},
                                  "WINE.MDB",
                                  "WINET.MDB",
                                  "WineBak.mdb",
                                  "WINEBAKT.MDB",
                                  "wine.INI"},
                      ResolveCase{"the exact spelling wins over another",
                                  {"WINE.MDB", "Wine.mdb", "WineBak.mdb", "winebak.mdb"},
                                  {},
                                  "Wine.mdb",
                                  "wineT.mdb",
                                  "winebak.mdb",
                                  "winebakT.mdb",
                                  "Wine.ini"},
                      ResolveCase{"a folder where a file is expected is found, never passed over",
                                  {},
                                  {"wine.mdb", "WINET.mdb"},
                                  "wine.mdb",
                                  "WINET.mdb",
                                  "winebak.mdb",
                                  "winebakT.mdb",
                                  "Wine.ini"}));

}  // namespace
}  // namespace vt::data
