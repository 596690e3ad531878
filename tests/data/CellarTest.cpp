/*
 * Checks the two ways a cellar file is made, createCellar at a given path and
 * createCellarOnFirstStart in a folder, against three cases: something already occupying the
 * cellar's name, a missing parent folder, and an empty folder. Each Occupant pairs a way to put
 * something at that name with a check that it survived. The loop tests build a fresh TempFolder
 * for every occupant, so no case sees another's files. The last test makes a cellar three ways,
 * opens it with db::Database, and expects an empty history table with no problems.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "data/ProgramFolder.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace vt::data {
namespace {

// What may stand at the cellar's name without being a cellar, and how to tell it is
// still there afterwards.
struct Occupant {
    // Passed to SCOPED_TRACE, so a failure names the occupant case it came from.
    const char* what;
    // Returns false when the occupant could not be placed, and the tests assert on that before
    // running the code under test.
    std::function<bool(const test::TempFolder&)> make;
    std::function<bool(const test::TempFolder&)> stillThere;
};

// True only when the entry at name is a symbolic link whose target equals folder's path joined
// with target, so a link that was replaced by a file or repointed fails the check.
bool isLinkTo(const test::TempFolder& folder, const char* name, const char* target) {
    const QFileInfo info(folder.filePath(name));
    return info.isSymLink() && info.symLinkTarget() == folder.filePath(target);
}

// The occupant names are spelled Wine.mdb, WINE.MDB and wine.mdb, so the tests expect an occupant
// to be recognised whatever its letter case; both links point at targets that never exist, so
// checking whether the target exists would not find them.
const Occupant kOccupants[] = {
    {"a link that points nowhere",
     [](const test::TempFolder& f) {
         // QFile::link takes the target first: the link is made at Wine.mdb and points at
         // gone.mdb, which is never created.
         return QFile::link(f.filePath("gone.mdb"), f.filePath("Wine.mdb"));
     },
     [](const test::TempFolder& f) { return isLinkTo(f, "Wine.mdb", "gone.mdb"); }},
    {"a link into a missing folder, spelled in capitals",
     [](const test::TempFolder& f) {
         // The folder "drive" is never made, so the link's target cannot be reached.
         return QFile::link(f.filePath("drive/Wine.mdb"), f.filePath("WINE.MDB"));
     },
     [](const test::TempFolder& f) { return isLinkTo(f, "WINE.MDB", "drive/Wine.mdb"); }},
    {"a folder", [](const test::TempFolder& f) { return QDir(f.path()).mkdir("wine.mdb"); },
     [](const test::TempFolder& f) { return QFileInfo(f.filePath("wine.mdb")).isDir(); }},
};

// A successful Result holding false means nothing was created; the entry count of 1 then shows
// that no other file, such as a half-written cellar, was left beside the occupant.
TEST(CellarOnFirstStartTest, WhateverStandsAtTheCellarsNameIsLeftAsItIs) {
    for (const Occupant& occupant : kOccupants) {
        SCOPED_TRACE(occupant.what);
        test::TempFolder folder;
        ASSERT_TRUE(occupant.make(folder));
        const db::Result<bool> created = createCellarOnFirstStart(folder.path());
        ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
        EXPECT_FALSE(*created);
        EXPECT_TRUE(occupant.stillThere(folder));
        // QDir::System is in the filter because Qt lists a broken link only under it; without it
        // the dangling-link occupants would not be counted.
        EXPECT_EQ(QDir(folder.path())
                      .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                      .size(),
                  1);
    }
}

TEST(CreateCellarTest, RefusesAPathWhereAnythingStands) {
    for (const Occupant& occupant : kOccupants) {
        SCOPED_TRACE(occupant.what);
        test::TempFolder folder;
        ASSERT_TRUE(occupant.make(folder));
        // findProgramFile matches names without regard to case, so for WINE.MDB or wine.mdb the
        // path handed to createCellar can still name the occupied entry.
        const QString path = findProgramFile(folder.path(), kDatabaseFile);
        const db::Status status = createCellar(path);
        ASSERT_TRUE(status.failed());
        // The message must name the clash itself, not some other failure such as a failed open.
        EXPECT_TRUE(status.error().message.contains("already exists"))
            << status.error().message.toStdString();
        EXPECT_TRUE(occupant.stillThere(folder));
    }
}

TEST(CreateCellarTest, FirstStartMakesACellarOnlyInAnEmptyFolder) {
    test::TempFolder folder;
    // The first call in an empty folder reports true and leaves Wine.mdb; the second finds it and
    // reports false, so a first-start cellar is made at most once per folder.
    EXPECT_EQ(createCellarOnFirstStart(folder.path()).value(), true);
    EXPECT_TRUE(QFileInfo(folder.filePath("Wine.mdb")).isFile());
    EXPECT_EQ(createCellarOnFirstStart(folder.path()).value(), false);
}

TEST(CreateCellarTest, FailureInAMissingFolderLeavesNothing) {
    test::TempFolder folder;
    // The parent folder "missing" is never created.
    const QString path = folder.filePath("missing/Wine.mdb");
    const db::Status status = createCellar(path);
    ASSERT_TRUE(status.failed());
    EXPECT_TRUE(status.error().message.startsWith("Couldn't create the cellar file"))
        << status.error().message.toStdString();
    // The failed create must not have made the parent folder on its way.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("missing")));
}

TEST(CreateCellarTest, EveryNewCellarHoldsAnEmptyDrinkingHistory) {
    const struct {
        const char* how;
        // Each maker takes the folder, not the file, so all three results are opened at the same
        // Wine.mdb.
        std::function<db::Status(const QString& folder)> make;
    } makers[] = {
        {"created", [](const QString& f) { return createCellar(f + "/Wine.mdb"); }},
        {"first start",
         [](const QString& f) -> db::Status {
             // Turns the Result<bool> into a Status: an error is passed on, and both true and
             // false count as success.
             const db::Result<bool> made = createCellarOnFirstStart(f);
             if (!made) return made.error();
             return {};
         }},
        {"sample", [](const QString& f) { return createSampleCellar(f, 5); }},
    };
    // Even the sample cellar is expected to start with no history rows.
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.how);
        test::TempFolder folder;
        ASSERT_SUCCEEDED(maker.make(folder.path()));
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath("Wine.mdb")));
        EXPECT_TRUE(hasHistoryTable(db));
        // An empty problem list means the table's layout passes historyTableProblems, not just
        // that a table of that name exists.
        EXPECT_EQ(historyTableProblems(db), QStringList());
        const auto rows = readHistory(db);
        ASSERT_TRUE(rows.ok());
        EXPECT_TRUE(rows->empty());
    }
}

}  // namespace
}  // namespace vt::data
