/*
 * Tests compaction, repair and checking of the cellar database, each in a fresh temporary program
 * folder from CareTest, where makeCellar records the bottles in `original`. The compaction tests
 * shrink a cellar after deletes and meet a "wineT.mdb" leftover in three states: not a database,
 * the only cellar, and a full copy beside the cellar. They also cover a missing cellar, a damaged
 * cellar and a file layer that spoils the copy after syncing it. The repair tests wreck pages with
 * damagePages and read the outcome message with regular expressions, comparing its saved and lost
 * counts with the rebuilt cellar and the kept damaged file.
 */
#include <QFileInfo>
#include <QRegularExpression>

#include "CareFixture.h"
#include "maintenance/CellarCare.h"

namespace vt::test {
namespace {

using maintenance::CareOutcome;
using maintenance::CompactCellarDatabase;
using maintenance::RepairCellarDatabase;

class CompactionTest : public CareTest {};

TEST_F(CompactionTest, RemovesTheEmptySpaceAndKeepsEveryBottle) {
    makeCellar(600);
    // Keeps only rows whose ID is a multiple of four, so the file is left with free pages for
    // compaction to remove.
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID % 4 <> 0"));
    const QStringList kept = bottlesIn(cellar());
    // Taken after the delete, so the shrink checked below comes from compaction alone.
    const qint64 sizeBefore = QFileInfo(cellar()).size();

    const CareOutcome outcome = CompactCellarDatabase(folder.path());

    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message, "Any wasted space that existed in your database has been removed.");
    EXPECT_TRUE(outcome.notices.isEmpty());
    EXPECT_LT(QFileInfo(cellar()).size(), sizeBefore);
    EXPECT_EQ(bottlesIn(cellar()), kept);
    EXPECT_TRUE(isSoundCellar(cellar()));
    // Only the cellar remains: no wineT.mdb or other working file is left behind by a successful
    // run.
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
    // The status text is compared exactly, leading space included.
    EXPECT_EQ(maintenance::kCompactingStatus, " Compacting your database...");
}

TEST_F(CompactionTest, WorksOnTheCellarWhateverTheCaseOfItsName) {
    makeCellar(20);
    // The cellar is renamed to lower case; compaction must still find it and keep the name as
    // found rather than make a "Wine.mdb".
    ASSERT_TRUE(QFile::rename(cellar(), file("wine.mdb")));
    EXPECT_TRUE(CompactCellarDatabase(folder.path()).succeeded);
    EXPECT_EQ(filesInFolder(), QStringList{"wine.mdb"});
    EXPECT_EQ(bottlesIn(file("wine.mdb")), original);
}

TEST_F(CompactionTest, ALeftoverCopyThatIsNoCellarIsRemovedAndDoesNotBlock) {
    makeCellar(30);
    // A wineT.mdb that holds plain text, not a database, stands for a leftover that is no cellar;
    // it must be removed without a notice and must not stop the compaction.
    ASSERT_TRUE(folder.write("wineT.mdb", "half a file"));
    const CareOutcome outcome = CompactCellarDatabase(folder.path());
    EXPECT_TRUE(outcome.succeeded) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.notices.isEmpty());
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
    EXPECT_EQ(bottlesIn(cellar()), original);
}

TEST_F(CompactionTest, ALeftoverCellarIsPutBackWhenTheCellarIsMissing) {
    makeCellar(30);
    // With the cellar moved to wineT.mdb, the folder holds only a complete leftover copy;
    // compaction puts it back under the cellar's name and says so in one notice.
    ASSERT_TRUE(QFile::rename(cellar(), file("wineT.mdb")));
    const CareOutcome outcome = CompactCellarDatabase(folder.path());
    EXPECT_TRUE(outcome.succeeded);
    ASSERT_EQ(outcome.notices.size(), 1);
    EXPECT_EQ(outcome.notices[0],
              "Your database was missing. The complete copy 'wineT.mdb' left by an earlier "
              "compaction has been put back as 'Wine.mdb'.");
    EXPECT_EQ(bottlesIn(cellar()), original);
    EXPECT_FALSE(folder.exists("wineT.mdb"));
}

TEST_F(CompactionTest, ALeftoverCellarBesideTheCellarIsKeptAside) {
    makeCellar(30);
    // The copy takes every bottle, then the cellar loses the rows with ID below 10, so the two
    // differ; the leftover must be kept under its own name with the original bottles while the
    // cellar keeps the current ones.
    ASSERT_TRUE(QFile::copy(cellar(), file("wineT.mdb")));
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID < 10"));
    const QStringList current = bottlesIn(cellar());

    const CareOutcome outcome = CompactCellarDatabase(folder.path());

    EXPECT_TRUE(outcome.succeeded);
    ASSERT_EQ(outcome.notices.size(), 1);
    // The kept name is "wineT-kept-" followed by eight digits, a dash and six digits; the capture
    // gives the file to read back.
    const QRegularExpression kept(
        "^A copy of your database left by an earlier compaction was found and kept as "
        "'(wineT-kept-\\d{8}-\\d{6}\\.mdb)'\\.$");
    const QRegularExpressionMatch match = kept.match(outcome.notices[0]);
    ASSERT_TRUE(match.hasMatch()) << outcome.notices[0].toStdString();
    EXPECT_EQ(bottlesIn(file(match.captured(1))), original);
    EXPECT_EQ(bottlesIn(cellar()), current);
}

// No makeCellar here: the folder is empty, and compaction must report the missing cellar and
// create no file.
TEST_F(CompactionTest, AMissingCellarIsReportedAndNothingIsMade) {
    const CareOutcome outcome = CompactCellarDatabase(folder.path());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.startsWith("Your database '")) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains("is missing"));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

TEST_F(CompactionTest, ADamagedCellarIsNotCompactedAndNotTouched) {
    makeCellar(400);
    // Page 1 holds the SQLite header, so overwriting it leaves nothing readable; compaction must
    // refuse and leave every byte as it was.
    damagePages(cellar(), 1, 1);
    const QByteArray before = bytesOf(cellar());
    const CareOutcome outcome = CompactCellarDatabase(folder.path());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(
        outcome.message.startsWith("Your database could not be read, so it was not "
                                   "compacted: "))
        << outcome.message.toStdString();
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
}

// The file layer of a disk that loses part of what it was given: a page of the copy
// turns to rubbish as it is synced, after the engine wrote it whole.
class CopyDamagingFileOps : public platform::SystemFileOps {
public:
    // The real sync runs first and its failure is passed on; only after it succeeds is page `page`
    // of the synced file overwritten, and success is still returned, so compaction can find the
    // damage only by checking the copy itself.
    platform::FileStatus syncFile(const QString& path) override {
        if (platform::FileStatus status = SystemFileOps::syncFile(path)) return status;
        damagePages(path, page, 1);
        return {};
    }
    // The page to damage, numbered as in damagePages with 1 as the header page; each round sets it
    // before use.
    int page = 0;
};

TEST_F(CompactionTest, ACopyDamagedOnTheDiskIsFoundAndNeverReplacesTheCellar) {
    makeCellar(3000);
    const QByteArray before = bytesOf(cellar());
    // Pages are counted at 4096 bytes, giving the header page, one a third of the way in and one
    // near the end.
    const qint64 pages = QFileInfo(cellar()).size() / 4096;
    // Every round starts from the same untouched cellar, since each failed round must leave it
    // byte for byte and leave no copy in the folder.
    for (const qint64 page : {qint64(1), pages / 3, pages - 1}) {
        CopyDamagingFileOps files;
        files.page = int(page);
        const CareOutcome outcome = CompactCellarDatabase(folder.path(), files);
        EXPECT_FALSE(outcome.succeeded) << "page " << page;
        EXPECT_TRUE(outcome.message.startsWith(
            "Your database could not be compacted and has not been changed. The copy '"))
            << outcome.message.toStdString();
        EXPECT_EQ(bytesOf(cellar()), before);
        EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
    }
}

class RepairTest : public CareTest {};

// A sound cellar goes through repair unchanged: same bytes, the usual message and no damaged copy
// kept.
TEST_F(RepairTest, ASoundCellarIsLeftAsItWasWithTheUsualMessage) {
    makeCellar(50);
    const QByteArray before = bytesOf(cellar());
    const CareOutcome outcome = RepairCellarDatabase(folder.path());
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.message,
              " Any problems that may have existed in your database have been successfully "
              "repaired.");
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
}

// Pages in the middle of a cellar of 3000 bottles hold table rows; the index on Winery
// still names every key, so the count of the lost is exact.
TEST_F(RepairTest, ADamagedCellarIsRebuiltFromEveryReadableBottle) {
    makeCellar(3000);
    const QByteArray intact = bytesOf(cellar());
    // Overwrites pages 40, 41 and 42.
    damagePages(cellar(), 40, 3);
    const QByteArray damaged = bytesOf(cellar());
    // Makes sure the damage is detectable, so the test cannot pass through the sound-cellar path.
    ASSERT_FALSE(isSoundCellar(cellar()));

    const CareOutcome outcome = RepairCellarDatabase(folder.path());

    ASSERT_TRUE(outcome.succeeded) << outcome.message.toStdString();
    // Capture 1 is the saved count, 2 the unreadable count, 3 the optional sentence about
    // unreadable parts of the file, and 4 the name of the kept damaged file.
    const QRegularExpression said(
        "^Your database was damaged and has been rebuilt: (\\d+) bottles were saved, (\\d+) "
        "could not be read\\.( Part of the file could not be read at all, so more bottles may "
        "be missing\\.)? The damaged file has been kept as "
        "'(Wine-damaged-\\d{8}-\\d{6}\\.mdb)'\\.$");
    const QRegularExpressionMatch match = said.match(outcome.message);
    ASSERT_TRUE(match.hasMatch()) << outcome.message.toStdString();
    const int saved = match.captured(1).toInt();
    const int lost = match.captured(2).toInt();
    EXPECT_GT(lost, 0);
    EXPECT_TRUE(outcome.bottlesLost);
    EXPECT_GT(saved, 2800);
    EXPECT_TRUE(match.captured(3).isEmpty()) << "the index names every key";
    // The sum comes to every bottle only because the lost count is exact, which the empty third
    // capture confirms.
    EXPECT_EQ(saved + lost, 3000);

    EXPECT_TRUE(isSoundCellar(cellar()));
    const QStringList rescued = bottlesIn(cellar());
    EXPECT_EQ(rescued.size(), saved);
    // Each rescued row must equal an original row in every column, so repair adds and alters no
    // bottle.
    for (const QString& bottle : rescued)
        EXPECT_TRUE(original.contains(bottle)) << bottle.toStdString();
    // The kept file holds the damaged bytes exactly, and those differ from the intact ones, so the
    // damage really reached the file.
    EXPECT_EQ(bytesOf(file(match.captured(4))), damaged);
    EXPECT_NE(damaged, intact);
    EXPECT_FALSE(folder.exists("wineT.mdb"));
}

// The bottles saved and lost are counted as the user reads them: "1 bottle".
TEST(RepairedMessageTest, CountsOneBottleInTheSingular) {
    // The first two fields of the count are the saved and unreadable bottles, as the messages
    // show; the third is false in every case.
    const struct {
        db::SalvageCount count;
        QString said;
    } cases[] = {
        {{1, 0, false},
         "Your database was damaged and has been rebuilt: its 1 bottle was saved. "
         "The damaged file has been kept as 'kept.mdb'."},
        {{3, 0, false},
         "Your database was damaged and has been rebuilt: all 3 bottles were "
         "saved. The damaged file has been kept as 'kept.mdb'."},
        {{1, 2, false},
         "Your database was damaged and has been rebuilt: 1 bottle was saved, 2 "
         "could not be read. The damaged file has been kept as 'kept.mdb'."},
    };
    // With none lost the message says "its 1 bottle" or "all 3 bottles"; with losses both counts
    // appear, each in the singular or plural as its number needs.
    for (const auto& c : cases) {
        EXPECT_EQ(maintenance::repairedMessage(c.count, "kept.mdb"), c.said);
    }
}

TEST_F(RepairTest, AFileWithNoReadableBottleIsLeftAsItWasAndSaysSo) {
    makeCellar(300);
    // With the header page gone no bottle can be read, so repair fails, keeps no damaged copy and
    // leaves the file byte for byte.
    damagePages(cellar(), 1, 1);
    const QByteArray before = bytesOf(cellar());
    const CareOutcome outcome = RepairCellarDatabase(folder.path());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.startsWith(
        "Your database is damaged and could not be repaired; it has been left as it was."))
        << outcome.message.toStdString();
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});
}

// An empty folder: repair reports the cellar missing and creates nothing.
TEST_F(RepairTest, AMissingCellarIsReported) {
    const CareOutcome outcome = RepairCellarDatabase(folder.path());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_TRUE(outcome.message.contains("is missing"));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

// The check must report an intact cellar as found and sound, and after one damaged page as found
// but not sound with at least one problem named.
TEST_F(RepairTest, CheckTellsSoundFromDamaged) {
    makeCellar(2000);
    maintenance::CheckOutcome sound = maintenance::CheckCellarDatabase(folder.path());
    EXPECT_TRUE(sound.found && sound.sound);
    damagePages(cellar(), 30, 1);
    maintenance::CheckOutcome damaged = maintenance::CheckCellarDatabase(folder.path());
    EXPECT_TRUE(damaged.found);
    EXPECT_FALSE(damaged.sound);
    EXPECT_FALSE(damaged.problems.isEmpty());
}

}  // namespace
}  // namespace vt::test
