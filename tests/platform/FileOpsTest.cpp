#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <future>

#include "platform/FileOps.h"
#include "platform/RemovableDrive.h"
#include "support/TempFolder.h"

namespace vt::platform {
namespace {

// EMFILE is expected to give Other. Streaming the errno identifies which row failed.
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

    // A missing source gives NotFound, and the message must name that source file.
    const FileStatus missing = files.copy(folder.filePath("none.mdb"), folder.filePath("b"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->condition, DiskCondition::NotFound);
    EXPECT_TRUE(missing->message.contains("none.mdb"));

    // A 300-character file name exceeds Linux's 255-byte name limit, so the copy fails with
    // ENAMETOOLONG, which must map to BadName.
    const FileStatus longName =
        files.copy(folder.filePath("a.mdb"), folder.filePath(QString(300, QLatin1Char('x'))));
    ASSERT_TRUE(longName);
    EXPECT_EQ(longName->condition, DiskCondition::BadName);

    // A target inside the missing subfolder "gone" also fails with NotFound.
    const FileStatus noFolder = files.copy(folder.filePath("a.mdb"), folder.filePath("gone/b"));
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->condition, DiskCondition::NotFound);
}

TEST(FileOps, CopyAndRenameReplaceWhatStandsAtTheTarget) {
    test::TempFolder folder;
    SystemFileOps files;
    ASSERT_TRUE(folder.write("new", "new contents"));
    ASSERT_TRUE(folder.write("old", "old contents that are longer"));
    // The old file (28 bytes) is longer than the new one (12 bytes), so reading back exactly "new
    // contents" proves the target is replaced, not overwritten in place.
    EXPECT_FALSE(files.copy(folder.filePath("new"), folder.filePath("old")));
    QFile copied(folder.filePath("old"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "new contents");

    ASSERT_TRUE(folder.write("third", "third"));
    // After renameOver, the source name no longer exists and lastModified has no value for it.
    EXPECT_FALSE(files.renameOver(folder.filePath("third"), folder.filePath("old")));
    EXPECT_FALSE(files.exists(folder.filePath("third")));
    EXPECT_FALSE(files.syncFile(folder.filePath("old")));
    EXPECT_FALSE(files.syncFolder(folder.path()));
    EXPECT_TRUE(files.lastModified(folder.filePath("old")).has_value());
    EXPECT_FALSE(files.lastModified(folder.filePath("third")).has_value());
    EXPECT_FALSE(files.remove(folder.filePath("old")));
    // Removing the same file a second time must fail with NotFound.
    EXPECT_EQ(files.remove(folder.filePath("old"))->condition, DiskCondition::NotFound);
}

TEST(RemovableDrive, NamesDriveAOrTheChosenFolder) {
    const RemovableDrive a = RemovableDrive::driveA();
    EXPECT_TRUE(a.isDriveA());
    EXPECT_EQ(a.displayName(), "A:");
    // Drive A joins names with a backslash. Lower-case "a:" also counts as drive A.
    EXPECT_EQ(a.filePath("winebak.mdb"), "A:\\winebak.mdb");
    EXPECT_TRUE(RemovableDrive("a:").isDriveA());

    // For other folders the separator follows the folder's own form, and a trailing slash is not
    // doubled.
    EXPECT_EQ(RemovableDrive("/media/stick").filePath("winebak.mdb"), "/media/stick/winebak.mdb");
    EXPECT_EQ(RemovableDrive("/media/stick/").filePath("winebak.mdb"), "/media/stick/winebak.mdb");
    EXPECT_EQ(RemovableDrive("E:\\Backups").filePath("winebak.mdb"), "E:\\Backups\\winebak.mdb");
    EXPECT_EQ(RemovableDrive("/media/stick").displayName(), "/media/stick");
    EXPECT_FALSE(RemovableDrive().isChosen());
    // A name made only of blanks counts as not chosen, the same as the default drive.
    EXPECT_FALSE(RemovableDrive("  ").isChosen());
}

TEST(RemovableDrive, IsUnavailableWhenNotChosenOrNotThere) {
    test::TempFolder folder;
    SystemFileOps files;
    // An existing folder is available. A default drive or a missing path gives Unavailable.
    EXPECT_FALSE(RemovableDrive(folder.path()).checkAvailable(files));
    for (const RemovableDrive& drive : {RemovableDrive(), RemovableDrive(folder.filePath("x"))}) {
        const FileStatus status = drive.checkAvailable(files);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->condition, DiskCondition::Unavailable);
    }
    ASSERT_TRUE(folder.write("file", "not a folder"));
    // A regular file where a folder is expected is also refused. Only the failure is asserted
    // here.
    EXPECT_TRUE(RemovableDrive(folder.filePath("file")).checkAvailable(files));
}

// A name read as a file is taken only when a regular file stands there: anything else is
// named for what it is, at once (a FIFO's open would wait for a writer).
TEST(RegularFiles, WhatStandsAtANameIsNamedAndOnlyARegularFileIsOpened) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("file", "contents"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("folder")));
    // The FIFO is created with mode 0600. No writer ever opens it, so any open of it that waited
    // for one would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder.filePath("file"), folder.filePath("link")));
    // A link to the missing name "gone" gives a dangling link.
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), folder.filePath("dangling")));
    // When refused is empty, the open must succeed. Otherwise it gives the expected condition and
    // exact message.
    const struct {
        QString path;
        FileKind kind;
        std::optional<DiskCondition> refused;
        QString said;
    } cases[] = {
        {folder.filePath("file"), FileKind::Regular, std::nullopt, {}},
        {folder.filePath("link"), FileKind::Regular, std::nullopt, {}},
        {folder.filePath("folder"), FileKind::Folder, DiskCondition::InvalidCall,
         "'" + folder.filePath("folder") + "' is a folder, not a regular file."},
        {folder.filePath("fifo"), FileKind::Fifo, DiskCondition::InvalidCall,
         "'" + folder.filePath("fifo") + "' is a FIFO (a pipe), not a regular file."},
        {"/dev/null", FileKind::Device, DiskCondition::InvalidCall,
         "'/dev/null' is a device, not a regular file."},
        {folder.filePath("dangling"), FileKind::BrokenLink, DiskCondition::InvalidCall,
         "'" + folder.filePath("dangling") +
             "' is a link to a file that is missing, not a regular file."},
        {folder.filePath("none"), FileKind::Missing, DiskCondition::NotFound,
         "'" + folder.filePath("none") + "' does not exist."},
    };
    for (const auto& test : cases) {
        const std::string name = test.path.toStdString();
        EXPECT_EQ(fileKindOf(test.path), test.kind) << name;
        QFile file;
        const FileStatus opened = openRegularFile(file, test.path);
        // requireRegularFile must agree with openRegularFile on which names are refused.
        EXPECT_EQ(requireRegularFile(test.path).has_value(), test.refused.has_value()) << name;
        if (!test.refused) {
            EXPECT_FALSE(opened) << name;
            // The link case reads the linked file's contents, so links to regular files are
            // followed.
            EXPECT_EQ(file.readAll(), "contents") << name;
            continue;
        }
        ASSERT_TRUE(opened) << name;
        EXPECT_EQ(opened->condition, *test.refused) << name;
        EXPECT_EQ(opened->message, test.said) << name;
        // A refused name must leave the QFile closed.
        EXPECT_FALSE(file.isOpen()) << name;
    }
    // requireFolder accepts a folder and words its refusals differently from requireRegularFile.
    EXPECT_FALSE(requireFolder(folder.filePath("folder")));
    EXPECT_EQ(requireFolder(folder.filePath("file"))->message,
              "'" + folder.filePath("file") + "' is a regular file, not a folder.");
    EXPECT_EQ(requireFolder(folder.filePath("none"))->message,
              "The folder '" + folder.filePath("none") + "' does not exist.");
}

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // Returns a visible "(unreadable)" marker rather than empty bytes, so a missing file shows up
    // clearly in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

ContentWriter writing(const QByteArray& bytes, bool complete = true) {
    // The writer succeeds only when every byte was written and complete is true. Passing false
    // gives a writer that writes its bytes and then reports failure.
    return
        [bytes, complete](QIODevice& out) { return out.write(bytes) == bytes.size() && complete; };
}

// A regular file is replaced whole or not at all; a link stays a link.
TEST(OutputFile, ARegularFileIsReplacedWholeOrNotAtAll) {
    test::TempFolder folder;
    const QString target = folder.filePath("out.csv");
    EXPECT_FALSE(writeOutputFile(target, writing("first")));
    EXPECT_FALSE(writeOutputFile(target, writing("second")));
    EXPECT_EQ(contentsOf(target), "second");

    // The failing writer leaves the earlier contents "second" in place and gets a failure with an
    // empty message.
    const FileStatus gaveUp = writeOutputFile(target, writing("half of a", false));
    ASSERT_TRUE(gaveUp);
    EXPECT_TRUE(gaveUp->message.isEmpty()) << "the writer's own fault is the one to tell";
    EXPECT_EQ(contentsOf(target), "second");

    ASSERT_TRUE(QFile::link(target, folder.filePath("link.csv")));
    EXPECT_FALSE(writeOutputFile(folder.filePath("link.csv"), writing("through the link")));
    // Writing through the link keeps the link and changes the file it points to.
    EXPECT_TRUE(QFileInfo(folder.filePath("link.csv")).isSymLink());
    EXPECT_EQ(contentsOf(target), "through the link");
    // QDir::System also lists special files and broken links, so any leftover of the write, of
    // whatever kind, would raise the count above 2.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System).size(), 2)
        << "no temporary file is left";
}

// A device or a FIFO is written into as it stands, never replaced; its failure is the
// system's, with the file named.
TEST(OutputFile, WhatIsNoRegularFileIsWrittenIntoAndKept) {
    EXPECT_FALSE(writeOutputFile("/dev/null", writing("nothing")));
    // After the write, /dev/null is still a device, not a regular file put in its place.
    EXPECT_EQ(fileKindOf("/dev/null"), FileKind::Device);

    const FileStatus full = writeOutputFile("/dev/full", writing("more than fits"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->condition, DiskCondition::DiskFull);
    // The message is "Couldn't write", the quoted path, a colon and the system's error text for
    // ENOSPC.
    EXPECT_EQ(full->message, "Couldn't write '/dev/full': No space left on device");
    EXPECT_EQ(fileKindOf("/dev/full"), FileKind::Device);

    test::TempFolder folder;
    // Tests the platform file layer against the real system: how errno values become DiskCondition
    // values, how SystemFileOps and RemovableDrive report failures, how a name is classified
    // before it is opened as a regular file or a folder, and how writeOutputFile and
    // DescriptorDevice write. A FileStatus tests true only when it carries a failure, and then ->
    // gives its condition and message, so EXPECT_FALSE marks success throughout. Scratch files
    // live in a TempFolder. The real devices /dev/null and /dev/full and FIFOs made with mkfifo
    // exercise the paths that are not regular files.
    const QString fifo = folder.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reader thread's open blocks until a writer opens the FIFO, and readAll returns at end of
    // file, once the writer closes. writeOutputFile must therefore open the FIFO itself for this
    // to finish.
    std::future<QByteArray> received = std::async(std::launch::async, [fifo] {
        QFile reader(fifo);
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    });
    EXPECT_FALSE(writeOutputFile(fifo, writing("through the pipe")));
    // get() waits for the reader thread and yields what it received.
    EXPECT_EQ(received.get(), "through the pipe");
    EXPECT_EQ(fileKindOf(fifo), FileKind::Fifo);
}

// The device counts what reached the descriptor and keeps the first failure.
TEST(OutputFile, ADescriptorDeviceKeepsWhatTheSystemSaid) {
    test::TempFolder folder;
    // full is declared before device, so the descriptor it opened stays open for the device's
    // whole life.
    QFile full("/dev/full");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    DescriptorDevice device(full.handle());
    // Unbuffered makes write() reach the descriptor at once, so the failure is returned by this
    // call.
    ASSERT_TRUE(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_EQ(device.write("bytes"), -1);
    EXPECT_EQ(device.systemError(), ENOSPC);
    // Nothing counts as written, because /dev/full accepted no bytes.
    EXPECT_EQ(device.bytesWritten(), 0);
    EXPECT_EQ(device.errorString(), "No space left on device");
}

}  // namespace
}  // namespace vt::platform
