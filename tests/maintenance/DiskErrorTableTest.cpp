/*
 * Tests the table of disk conditions that runDiskStep answers with a Retry/Cancel box, for the
 * backup-to-drive and the drive-restore columns. DiskTableTest runs once per row of kRetryRows:
 * FaultyFileOps fails the first change with the row's condition, and ScriptedPrompter expects the
 * row's exact message and gives the scripted answer. Retry must complete the step once that single
 * fault is spent; Cancel must leave the cellar, the folder's backup and the drive as they were. A
 * condition outside a column, or outside the table, stops the step at once without a box, and a
 * chosen folder replaces drive A in the wording.
 */
#include "CareFixture.h"
#include "maintenance/Backup.h"
#include "maintenance/DiskErrors.h"
#include "support/FaultyFileOps.h"
#include "support/ScriptedPrompter.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;
using care::DiskColumn;
using care::StepEnd;
using platform::Answer;
using platform::DiskCondition;

// One row of the table: a condition and the message expected for it when the drive is drive A.
struct Row {
    DiskCondition condition;
    const char* message;
};

// The messages are compared word for word; runStep hands each to the prompter as the one text it
// should be shown.
const Row kRetryRows[] = {
    {DiskCondition::BadName,
     "There is no backup file on this disk, or the disk is not inserted. Please insert another "
     "disk and try again"},
    {DiskCondition::NotFound,
     "There is no backup file on this disk. Please insert another disk and try again"},
    {DiskCondition::DiskFull, "The disk you have inserted is full, please blank disk"},
    {DiskCondition::Unavailable,
     "The A drive is unavailable, be sure it is operating and you have a disk installed"},
    {DiskCondition::WriteProtected,
     "This disk is write protected. Please insert a disk and back up again"},
    {DiskCondition::NotReady,
     "There is no disk in the drive. Please insert a disk and back up again"},
};

// A cellar with a backup beside it and on the "floppy" (drive A: in every message), and a
// file layer whose first change fails with the row's condition.
class DiskTableTest : public CareTest, public ::testing::WithParamInterface<Row> {
public:
    // The backup holds all 25 bottles, then the cellar loses those with ID above 20, so `original`
    // (the backup) and `current` (the cellar) differ and a restore can be told from no restore.
    void SetUp() override {
        makeCellar(25);
        ASSERT_FALSE(care::WriteBackup(folder.path()));
        runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 20"));
        current = bottlesIn(cellar());
    }

    care::StepResult runStep(DiskColumn column, Answer answer) {
        // Only the first change fails, so the second attempt after a Retry goes through.
        files.failCalls(1, 1, GetParam().condition);
        prompter.expect(QString::fromUtf8(GetParam().message), answer);
        // driveA is named to the step while the files go to stickFolder, so the expected messages
        // are those that speak of drive A.
        return care::runDiskStep(column, care::RemovableDrive::driveA(), step(column), prompter);
    }

    // Backup copies the folder's backup to the stick; drive restore puts the stick's backup in
    // place of the cellar; both go through the faulty file layer.
    std::function<platform::FileStatus()> step(DiskColumn column) {
        if (column == DiskColumn::Backup) {
            return [this] { return care::CopyBackupToDrive(folder.path(), stick, files); };
        }
        return [this] {
            return care::RestoreCellarFrom(folder.path(), care::driveBackupPath(stick), files);
        };
    }

    // Exactly one box, with Retry and Cancel and no icon, and every scripted answer used.
    void checkBoxWasRetryCancelWithoutIcon() {
        ASSERT_EQ(prompter.buttons().size(), 1);
        EXPECT_EQ(prompter.buttons()[0], platform::Buttons::RetryCancel);
        EXPECT_EQ(prompter.icons()[0], platform::Icon::None);
        EXPECT_EQ(prompter.remainingAnswers(), 0);
    }

    TempFolder stickFolder;
    care::RemovableDrive stick{stickFolder.path()};
    FaultyFileOps files;
    ScriptedPrompter prompter;
    QStringList current;
};

TEST_P(DiskTableTest, BackupRetrySucceedsOnceTheFaultClears) {
    const care::StepResult result = runStep(DiskColumn::Backup, Answer::Retry);
    EXPECT_EQ(result.end, StepEnd::Done);
    checkBoxWasRetryCancelWithoutIcon();
    EXPECT_EQ(bottlesIn(stickFolder.filePath("winebak.mdb")), original);
}

TEST_P(DiskTableTest, BackupCancelLeavesEverythingAsItWas) {
    const care::StepResult result = runStep(DiskColumn::Backup, Answer::Cancel);
    EXPECT_EQ(result.end, StepEnd::Cancelled);
    checkBoxWasRetryCancelWithoutIcon();
    // After Cancel the stick folder stays empty, since the only change tried had failed.
    EXPECT_TRUE(QDir(stickFolder.path()).isEmpty());
    EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
    EXPECT_EQ(bottlesIn(cellar()), current);
}

TEST_P(DiskTableTest, DriveRestoreRetryOrCancel) {
    // Puts the backup on the stick first with the normal file layer, so this copy is not failed.
    ASSERT_FALSE(care::CopyBackupToDrive(folder.path(), stick));
    // WriteProtected is not in the restore's column, so it takes the no-message path.
    if (GetParam().condition == DiskCondition::WriteProtected) {
        // Not in the restore's column: it ends the restore at once, without a message.
        files.failCalls(1, 1, GetParam().condition);
        const care::StepResult result =
            care::runDiskStep(DiskColumn::DriveRestore, care::RemovableDrive::driveA(),
                              step(DiskColumn::DriveRestore), prompter);
        EXPECT_EQ(result.end, StepEnd::Stopped);
        EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_EQ(bottlesIn(cellar()), current);
        return;
    }
    EXPECT_EQ(runStep(DiskColumn::DriveRestore, Answer::Cancel).end, StepEnd::Cancelled);
    EXPECT_EQ(bottlesIn(cellar()), current);
    // The prompter and the file layer are reset so the second run again fails its first change and
    // is asked afresh.
    prompter.clear();
    files = FaultyFileOps();
    EXPECT_EQ(runStep(DiskColumn::DriveRestore, Answer::Retry).end, StepEnd::Done);
    checkBoxWasRetryCancelWithoutIcon();
    EXPECT_EQ(bottlesIn(cellar()), original);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, DiskTableTest, ::testing::ValuesIn(kRetryRows));

// A condition of Other, in either column, stops the step, passes the failure message through as
// given and shows no box.
TEST(DiskTable, AnyOtherFailureEndsTheOperationWithoutAMessage) {
    for (const DiskColumn column : {DiskColumn::Backup, DiskColumn::DriveRestore}) {
        ScriptedPrompter prompter;
        const care::StepResult result = care::runDiskStep(
            column, care::RemovableDrive::driveA(),
            []() -> platform::FileStatus {
                return platform::FileError{DiskCondition::Other, "engine broke"};
            },
            prompter);
        EXPECT_EQ(result.end, StepEnd::Stopped);
        ASSERT_TRUE(result.failure);
        EXPECT_EQ(result.failure->message, "engine broke");
        EXPECT_TRUE(prompter.texts().isEmpty());
    }
}

// diskErrorMessage names the chosen folder where the row speaks of drive A, and with driveA
// returns the row's message as it stands.
TEST(DiskTable, AChosenFolderIsNamedWhereTheMessageSpeaksOfDriveA) {
    const care::DiskErrorRow row =
        *care::diskErrorRow(DiskCondition::Unavailable, DiskColumn::Backup);
    EXPECT_EQ(care::diskErrorMessage(row, care::RemovableDrive(QStringLiteral("/media/stick"))),
              "The drive '/media/stick' is unavailable, be sure it is operating and you have a "
              "disk installed");
    EXPECT_EQ(care::diskErrorMessage(row, care::RemovableDrive::driveA()), row.message);
    EXPECT_EQ(row.number, 68);
}

// The drive is unplugged at the first try: Retry after it is back completes the copy.
TEST_F(CareTest, AnUnpluggedDriveCanBePluggedInAndRetried) {
    makeCellar(10);
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    TempFolder media;
    const care::RemovableDrive stick(media.filePath("stick"));
    QStringList asked;
    // The stick's folder does not exist at first, so the first copy fails; the asking callback
    // records the message, creates the folder and answers yes, so the second attempt completes.
    // The last callback does nothing here.
    const care::StepResult result = care::runDiskStep(
        DiskColumn::Backup, stick, [&] { return care::CopyBackupToDrive(folder.path(), stick); },
        [&](const QString& message) {
            asked << message;
            return QDir(media.path()).mkdir("stick");
        },
        [](const QString&) {});
    EXPECT_EQ(result.end, StepEnd::Done);
    EXPECT_EQ(asked, QStringList{QStringLiteral("The drive '%1' is unavailable, be sure it is "
                                                "operating and you have a disk installed")
                                     .arg(stick.folder())});
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), original);
}

}  // namespace
}  // namespace vt::test
