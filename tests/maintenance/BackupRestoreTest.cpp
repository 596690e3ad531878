/*
 * Tests the cellar's backup, drive copy and restore operations on real files in a temporary
 * folder, using the cellar helpers of the CareTest fixture. A FileStatus that converts to false
 * means success; one that converts to true carries a condition and a message for the window.
 * Failures are injected by handing the operation a file-operations object, either FaultyFileOps or
 * a SystemFileOps subclass that corrupts what it syncs. Most tests check three things: that the
 * files in the folder are still exactly Wine.mdb and winebak.mdb, that nothing half-written stays
 * behind, and that a failed run leaves the earlier file byte for byte as it was.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>

#include "CareFixture.h"
#include "data/Settings.h"
#include "maintenance/Backup.h"
#include "support/FaultyFileOps.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;

// Adds nothing to CareTest; it only groups the backup tests under their own name.
class BackupTest : public CareTest {};

// The cellar's bytes are compared before and after the backup, so even a compaction written back
// into Wine.mdb would fail the test.
TEST_F(BackupTest, WritesACompactedCheckedCopyAndLeavesTheCellarAlone) {
    makeCellar(200);
    const QByteArray before = bytesOf(cellar());
    EXPECT_FALSE(care::WriteBackup(folder.path()));
    EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

// The second backup is taken after deleting five bottles, so 50 − 5 = 45 bottles show that
// winebak.mdb was replaced and not kept from the first run.
TEST_F(BackupTest, TwoBackupsInARowLeaveOneTheLater) {
    makeCellar(50);
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID <= 5"));
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    EXPECT_EQ(bottlesIn(file("winebak.mdb")), bottlesIn(cellar()));
    EXPECT_EQ(bottlesIn(file("winebak.mdb")).size(), 45);
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

TEST_F(BackupTest, APreviousBackupStaysUntilTheNewOneIsComplete) {
    makeCellar(50);
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    const QByteArray previous = bytesOf(file("winebak.mdb"));
    // Emptying the cellar makes a new backup differ from the previous one, so unchanged bytes in
    // winebak.mdb prove the old file survived the failure.
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet"));
    FaultyFileOps files;
    // The injected disk-full failure must come back as the DiskFull condition, not as a general
    // error.
    files.failCalls(1, 1, FaultyFileOps::Condition::DiskFull);  // the sync of the new copy
    const platform::FileStatus failure = care::WriteBackup(folder.path(), files);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->condition, platform::DiskCondition::DiskFull);
    EXPECT_EQ(bytesOf(file("winebak.mdb")), previous);
    // Only the two files remain, so the partly written new copy was removed after the failure.
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

TEST_F(BackupTest, ADamagedCellarIsNotBackedUpAndThePreviousBackupStays) {
    // Two thousand bottles make the file large enough that a page in the middle lies well away
    // from the schema page.
    makeCellar(2000);
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    const QByteArray previous = bytesOf(file("winebak.mdb"));
    const QByteArray intact = bytesOf(cellar());
    // A page in the middle of the file holds rows or keys; the first one the schema.
    for (const int page : {1, int(intact.size() / 4096 / 2)}) {
        // The intact cellar is written back on each pass, so each damaged page is tested on its
        // own.
        ASSERT_TRUE(folder.write("Wine.mdb", intact));
        damagePages(cellar(), page, 1);
        const platform::FileStatus failure = care::WriteBackup(folder.path());
        ASSERT_TRUE(failure) << "page " << page;
        EXPECT_TRUE(failure->message.startsWith("Your database '"))
            << failure->message.toStdString();
        // The damage must be caught by the check before copying, so the previous backup is never
        // touched.
        EXPECT_TRUE(failure->message.contains("is damaged or is not a cellar database"));
        EXPECT_EQ(bytesOf(file("winebak.mdb")), previous);
        EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
    }
}

TEST_F(BackupTest, CopiesTheBackupToTheChosenDrive) {
    makeCellar(40);
    TempFolder stick;
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    ASSERT_TRUE(stick.write("winebak.mdb", "an older backup"));
    EXPECT_FALSE(care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path())));
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), original);
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList{"winebak.mdb"});
}

// A drive that loses part of what it was given: the copy turns to rubbish in the middle as
// it is synced.
class CopyDamagingDrive : public platform::SystemFileOps {
public:
    // Performs the real sync first, then writes "rubbish" halfway into the synced file. This makes
    // the copy differ from what was sent, which only a read-back comparison can notice.
    platform::FileStatus syncFile(const QString& path) override {
        if (platform::FileStatus status = SystemFileOps::syncFile(path)) return status;
        // Only the temporary copy is spoiled; any other synced file passes unchanged.
        if (!path.endsWith(QStringLiteral("winebak.tmp"))) return {};
        QFile file(path);
        // If the file cannot be reopened, the damage is skipped and the sync still reports
        // success.
        if (!file.open(QIODevice::ReadWrite)) return {};
        file.seek(file.size() / 2);
        file.write("rubbish");
        return {};
    }
};

// A failed verification must leave the drive's older backup in place and remove the temporary
// file.
TEST_F(BackupTest, ACopyThatDoesNotReadBackWholeNeverReplacesTheDrivesBackup) {
    makeCellar(40);
    TempFolder stick;
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    ASSERT_TRUE(stick.write("winebak.mdb", "an older backup"));
    CopyDamagingDrive drive;
    const platform::FileStatus failure =
        care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path()), drive);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message.contains("does not read back as the backup was written"))
        << failure->message.toStdString();
    EXPECT_EQ(bytesOf(stick.filePath("winebak.mdb")), "an older backup");
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files), QStringList{"winebak.mdb"});
}

// No cellar is made, so the folder stays empty and WriteBackup must not create a backup file.
TEST_F(BackupTest, AMissingCellarIsNotBackedUp) {
    const platform::FileStatus failure = care::WriteBackup(folder.path());
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message.contains("nothing to back up"));
    EXPECT_TRUE(filesInFolder().isEmpty());
}

class RestoreTest : public CareTest {
public:
    // A backup holding the first ten bottles, the cellar holding them all.
    void makeCellarAndSmallerBackup() {
        // Thirty bottles are cut down to IDs 1 to 10 before the backup. One more bottle is then
        // added, so the cellar holds 11 and a restore can be seen in the bottle list.
        makeCellar(30);
        runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 10"));
        ASSERT_FALSE(care::WriteBackup(folder.path()));
        backedUp = bottlesIn(file("winebak.mdb"));
        runSql(cellar(), QStringLiteral("INSERT INTO cabernet (Winery) VALUES ('Later')"));
        // Checked after the insert so the count reflects the backup alone, not the cellar.
        ASSERT_EQ(backedUp.size(), 10);
    }
    QStringList backedUp;
};

TEST_F(RestoreTest, ReplacesTheCellarWithTheBackup) {
    makeCellarAndSmallerBackup();
    EXPECT_TRUE(care::backupExists(folder.path()));
    EXPECT_FALSE(care::RestoreCellarFrom(folder.path(), care::backupPath(folder.path())));
    EXPECT_EQ(bottlesIn(cellar()), backedUp);
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

// With no winebak.mdb, the restore reports NotFound and the cellar keeps the bottles the fixture
// made.
TEST_F(RestoreTest, NoBackupChangesNothing) {
    makeCellar(10);
    EXPECT_FALSE(care::backupExists(folder.path()));
    const platform::FileStatus failure =
        care::RestoreCellarFrom(folder.path(), care::backupPath(folder.path()));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->condition, platform::DiskCondition::NotFound);
    EXPECT_EQ(bottlesIn(cellar()), original);
    // The constant is pinned to the exact text the window shows.
    EXPECT_EQ(care::kNoBackupMessage, "There is no backup of your data to restore");
}

TEST_F(RestoreTest, ADamagedBackupIsRefusedBeforeAnythingIsReplaced) {
    makeCellarAndSmallerBackup();
    // Damaging the backup's first page must stop the restore before Wine.mdb is changed.
    damagePages(file("winebak.mdb"), 1, 1);
    const QByteArray before = bytesOf(cellar());
    const platform::FileStatus failure =
        care::RestoreCellarFrom(folder.path(), care::backupPath(folder.path()));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message.startsWith("The backup '")) << failure->message.toStdString();
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

// Wine.mdb is removed, so the restore starts from the drive copy alone.
TEST_F(RestoreTest, RestoresALostCellarFromTheDrive) {
    makeCellarAndSmallerBackup();
    TempFolder stick;
    ASSERT_FALSE(care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path())));
    ASSERT_TRUE(QFile::remove(cellar()));
    const care::RemovableDrive drive(stick.path());
    care::DriveRestoreDates dates;
    ASSERT_FALSE(care::ReadDriveRestoreDates(folder.path(), drive, QLocale::c(), dates));
    // With no cellar, its date is an empty string while the backup's date is still read.
    EXPECT_EQ(dates.cellarDate, "");
    EXPECT_FALSE(dates.backupDate.isEmpty());
    EXPECT_FALSE(care::RestoreCellarFrom(folder.path(), care::driveBackupPath(drive)));
    EXPECT_EQ(bottlesIn(cellar()), backedUp);
}

// A crash in the middle of a change leaves a journal beside the cellar; applied to the
// restored file it would write the old cellar's pages into it.
TEST_F(RestoreTest, AJournalLeftBesideTheOldCellarNeverReachesTheRestoredOne) {
    // A backup of ten bottles, then a crash left in the middle of a change to the cellar.
    makeCellarAndSmallerBackup();
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar()));
        // A one-page SQLite cache forces the open transaction to spill changed pages into the file
        // and their old contents into the journal.
        ASSERT_SUCCEEDED(
            db.exec(QStringLiteral("PRAGMA cache_size = 1; BEGIN;"
                                   "UPDATE cabernet SET Comments = hex(randomblob(300))")));
        // The journal must exist here, or the test would not show anything about it.
        ASSERT_TRUE(folder.exists("Wine.mdb-journal"));
        // The crash: the files as they stand now, without the connection that would
        // finish or roll back the change.
        ASSERT_TRUE(QFile::copy(cellar(), file("crash.mdb")));
        ASSERT_TRUE(QFile::copy(file("Wine.mdb-journal"), file("crash.mdb-journal")));
    }
    // Puts the crashed cellar and its hot journal in place of the live files.
    ASSERT_TRUE(QFile::remove(cellar()));
    ASSERT_TRUE(QFile::rename(file("crash.mdb"), cellar()));
    ASSERT_TRUE(QFile::rename(file("crash.mdb-journal"), file("Wine.mdb-journal")));

    // The restore must remove or neutralise the journal; otherwise the next open would roll the
    // old cellar's pages back into the restored file.
    EXPECT_FALSE(care::RestoreCellarFrom(folder.path(), care::backupPath(folder.path())));

    EXPECT_FALSE(folder.exists("Wine.mdb-journal"));
    EXPECT_TRUE(isSoundCellar(cellar()));
    EXPECT_EQ(bottlesIn(cellar()), backedUp);
}

// The texts are compared character for character, leading blanks and joined words included,
// because the window must show them as they stand.
TEST(BackupTexts, NameTheFolderAndTheDriveAsTheWindowShowsThem) {
    EXPECT_EQ(care::backedUpQuestion("C:\\Cellar"),
              "Your Database has been successfully backed up to 'C:\\Cellar\\WineBak.mdb'.  "
              "Would you like to copy your backup file to floppy for added security?");
    // For a drive root the separator is not doubled, and the file name is written "WineBak.Mdb".
    EXPECT_EQ(care::backedUpQuestion("C:\\"),
              "Your Database has been successfully backed up to 'C:\\WineBak.Mdb'.  "
              "Would you like to copy your backup file to floppy for added security?");
    EXPECT_EQ(care::backedUpQuestion("/opt/cellar"),
              "Your Database has been successfully backed up to '/opt/cellar/WineBak.mdb'.  "
              "Would you like to copy your backup file to floppy for added security?");
    const care::RemovableDrive a = care::RemovableDrive::driveA();
    const care::RemovableDrive stick(QStringLiteral("/media/stick"));
    // Drive A is shown with a backslash; any other folder is shown with '/'.
    EXPECT_EQ(care::copyingStatus(a), "Copying to A:\\.....");
    EXPECT_EQ(care::copyingStatus(stick), "Copying to /media/stick/.....");
    EXPECT_EQ(care::copiedMessage(a), " Your backup file has been copied to 'A:\\WineBak.Mdb");
    EXPECT_EQ(care::copiedMessage(stick),
              " Your backup file has been copied to '/media/stick/WineBak.Mdb");
    EXPECT_EQ(care::restoreQuestion("1/5/97"),
              " Are you sure you want to replace the current database with the backup made on "
              "1/5/97");
    EXPECT_EQ(care::restoredMessage("1/5/97"),
              "Your database has successfully restored with the back up made on 1/5/97");
    EXPECT_EQ(care::driveRestoreQuestion("1/5/97 3:04:05 PM", "2/6/98"),
              "Are you sure you want to replace your current database saved  1/5/97 3:04:05 "
              "PMon 2/6/98");
    EXPECT_EQ(care::driveRestoredMessage("C:\\Cellar", "2/6/98"),
              "Your database has successfully restored to C:\\Cellar with the back up made on "
              "2/6/98");
    EXPECT_EQ(care::kBackingUpStatus, "Backing Up......");
    EXPECT_EQ(care::kRestoringStatus, " Restoring database.....");
    EXPECT_EQ(care::kDriveRestoringStatus, "Restoring your last back up....");
}

TEST(BackupTexts, GeneralDateLeavesOutMidnight) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // At midnight the date is shown alone, with no time of day.
    EXPECT_EQ(care::generalDate(QDateTime(QDate(1997, 1, 5), QTime(0, 0)), us), "1/5/97");
    // Some versions of the locale data put a narrow blank before PM.
    const QString afternoon = care::generalDate(QDateTime(QDate(1997, 1, 5), QTime(15, 4, 5)), us)
                                  .replace(QChar(0x202F), QLatin1Char(' '));
    EXPECT_EQ(afternoon, "1/5/97 3:04:05 PM");
}

class RemovableDriveTest : public CareTest {};

// A fresh ini has no drive. RememberDrive stores the folder under Backup/Drive. A folder that
// exists checks as available.
TEST_F(RemovableDriveTest, IsTheFolderRememberedInTheSettings) {
    const QString ini = file("Wine.ini");
    EXPECT_FALSE(care::RememberedDrive(ini).isChosen());
    TempFolder stick;
    ASSERT_TRUE(care::RememberDrive(ini, stick.path()));
    EXPECT_EQ(data::ReadIniValue(ini, "Backup", "Drive"), stick.path());
    const care::RemovableDrive drive = care::RememberedDrive(ini);
    EXPECT_EQ(drive.folder(), stick.path());
    platform::SystemFileOps files;
    EXPECT_FALSE(drive.checkAvailable(files));
    // A 128-character path is refused, and the drive remembered before stays in place.
    EXPECT_FALSE(care::RememberDrive(ini, QString(128, QLatin1Char('x'))));
    EXPECT_EQ(care::RememberedDrive(ini).folder(), stick.path());
}

TEST_F(RemovableDriveTest, AFolderThatIsNotThereIsUnavailable) {
    const care::RemovableDrive gone(file("unplugged"));
    platform::SystemFileOps files;
    // A missing folder is Unavailable both when checked directly and when its restore dates are
    // read.
    const platform::FileStatus status = gone.checkAvailable(files);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->condition, platform::DiskCondition::Unavailable);
    care::DriveRestoreDates dates;
    const platform::FileStatus read =
        care::ReadDriveRestoreDates(folder.path(), gone, QLocale::c(), dates);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->condition, platform::DiskCondition::Unavailable);

    // A disk without a backup: the date question cannot be asked (error 53).
    TempFolder emptyStick;
    // A drive that exists but holds no backup gives NotFound instead of Unavailable.
    const platform::FileStatus none = care::ReadDriveRestoreDates(
        folder.path(), care::RemovableDrive(emptyStick.path()), QLocale::c(), dates);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->condition, platform::DiskCondition::NotFound);
}

}  // namespace
}  // namespace vt::test
