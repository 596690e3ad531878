#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cerrno>

#include "platform/FileOps.h"
#include "platform/RemovableDrive.h"
#include "support/TempFolder.h"

namespace vt::platform {
namespace {

TEST(FileOps, SystemErrorsMeetTheDiskConditions) {
    const struct {
        int error;
        DiskCondition condition;
    } cases[] = {
        {ENOENT, DiskCondition::NotFound},      {ENOTDIR, DiskCondition::NotFound},
        {ENOSPC, DiskCondition::DiskFull},      {EDQUOT, DiskCondition::DiskFull},
        {EROFS, DiskCondition::WriteProtected}, {EACCES, DiskCondition::WriteProtected},
        {EPERM, DiskCondition::WriteProtected}, {ENODEV, DiskCondition::Unavailable},
        {ENXIO, DiskCondition::Unavailable},    {ENOMEDIUM, DiskCondition::NotReady},
        {EIO, DiskCondition::NotReady},         {ENAMETOOLONG, DiskCondition::BadName},
        {EINVAL, DiskCondition::InvalidCall},   {EMFILE, DiskCondition::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(conditionForSystemError(c.error), c.condition) << "errno " << c.error;
    }
}

// The real layer against the real system: each failure carries its condition and names
// the file.
TEST(FileOps, RealFailuresCarryTheirConditionAndTheFile) {
    test::TempFolder folder;
    SystemFileOps files;
    ASSERT_TRUE(folder.write("a.mdb", "cellar"));

    const FileStatus missing = files.copy(folder.filePath("none.mdb"), folder.filePath("b"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->condition, DiskCondition::NotFound);
    EXPECT_TRUE(missing->message.contains("none.mdb"));

    const FileStatus longName =
        files.copy(folder.filePath("a.mdb"), folder.filePath(QString(300, QLatin1Char('x'))));
    ASSERT_TRUE(longName);
    EXPECT_EQ(longName->condition, DiskCondition::BadName);

    const FileStatus noFolder = files.copy(folder.filePath("a.mdb"), folder.filePath("gone/b"));
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->condition, DiskCondition::NotFound);
}

TEST(FileOps, CopyAndRenameReplaceWhatStandsAtTheTarget) {
    test::TempFolder folder;
    SystemFileOps files;
    ASSERT_TRUE(folder.write("new", "new contents"));
    ASSERT_TRUE(folder.write("old", "old contents that are longer"));
    EXPECT_FALSE(files.copy(folder.filePath("new"), folder.filePath("old")));
    QFile copied(folder.filePath("old"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "new contents");

    ASSERT_TRUE(folder.write("third", "third"));
    EXPECT_FALSE(files.renameOver(folder.filePath("third"), folder.filePath("old")));
    EXPECT_FALSE(files.exists(folder.filePath("third")));
    EXPECT_FALSE(files.syncFile(folder.filePath("old")));
    EXPECT_FALSE(files.syncFolder(folder.path()));
    EXPECT_TRUE(files.lastModified(folder.filePath("old")).has_value());
    EXPECT_FALSE(files.lastModified(folder.filePath("third")).has_value());
    EXPECT_FALSE(files.remove(folder.filePath("old")));
    EXPECT_EQ(files.remove(folder.filePath("old"))->condition, DiskCondition::NotFound);
}

TEST(RemovableDrive, NamesDriveAOrTheChosenFolder) {
    const RemovableDrive a = RemovableDrive::driveA();
    EXPECT_TRUE(a.isDriveA());
    EXPECT_EQ(a.displayName(), "A:");
    EXPECT_EQ(a.filePath("winebak.mdb"), "A:\\winebak.mdb");
    EXPECT_TRUE(RemovableDrive("a:").isDriveA());

    EXPECT_EQ(RemovableDrive("/media/stick").filePath("winebak.mdb"), "/media/stick/winebak.mdb");
    EXPECT_EQ(RemovableDrive("/media/stick/").filePath("winebak.mdb"), "/media/stick/winebak.mdb");
    EXPECT_EQ(RemovableDrive("E:\\Backups").filePath("winebak.mdb"), "E:\\Backups\\winebak.mdb");
    EXPECT_EQ(RemovableDrive("/media/stick").displayName(), "/media/stick");
    EXPECT_FALSE(RemovableDrive().isChosen());
    EXPECT_FALSE(RemovableDrive("  ").isChosen());
}

TEST(RemovableDrive, IsUnavailableWhenNotChosenOrNotThere) {
    test::TempFolder folder;
    SystemFileOps files;
    EXPECT_FALSE(RemovableDrive(folder.path()).checkAvailable(files));
    for (const RemovableDrive& drive : {RemovableDrive(), RemovableDrive(folder.filePath("x"))}) {
        const FileStatus status = drive.checkAvailable(files);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->condition, DiskCondition::Unavailable);
    }
    ASSERT_TRUE(folder.write("file", "not a folder"));
    EXPECT_TRUE(RemovableDrive(folder.filePath("file")).checkAvailable(files));
}

}  // namespace
}  // namespace vt::platform
