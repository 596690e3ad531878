#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <functional>
#include <optional>

#include "platform/FileKind.h"

class QFile;

namespace vt::platform {

// What went wrong with a file, in the terms the backup and restore messages speak of.
// The numbers are those under which the user's old program knew each condition.
enum class DiskCondition {
    InvalidCall = 5,
    BadName = 52,
    NotFound = 53,
    DiskFull = 61,
    Unavailable = 68,
    WriteProtected = 70,
    NotReady = 71,
    Other = 0,
};

struct FileError {
    DiskCondition condition = DiskCondition::Other;
    QString message;  // the system's own words, with the file named
};

// Nothing on success, the failure otherwise.
using FileStatus = std::optional<FileError>;

// The one place where the system's error numbers (errno) become conditions.
DiskCondition conditionForSystemError(int systemError);
// A failure of `action` on `path` with the system error number, in words.
FileError fileErrorFromSystem(int systemError, const QString& action, const QString& path);

// Files read by name (a cellar, a backup, a CSV file, a Jet file) must be regular files: a
// FIFO would hold the program until something wrote into it, a device would never end.
// Nothing when `path` leads to a regular file; otherwise what stands there, in words:
// "'/tmp/x' is a FIFO (a pipe), not a regular file." (NotFound when nothing does).
FileStatus requireRegularFile(const QString& path);

// Nothing when `path` leads to a folder; otherwise what stands there instead: "'/tmp/x' is a
// regular file, not a folder." (NotFound, "The folder '/tmp/x' does not exist.", when
// nothing does).
FileStatus requireFolder(const QString& path);

// Opens `path` for reading only when it is a regular file. The file is opened without
// waiting (a FIFO's open would wait for a writer) and its kind is read from the open
// descriptor, so nothing can be put in its place between the look and the open.
FileStatus openRegularFile(QFile& file, const QString& path);

// Writes to a descriptor the program holds, unbuffered, and keeps what the system said:
// how many bytes reached it and the error of the first write that failed (after which
// nothing more is written). The descriptor stays open.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int descriptor);
    ~DescriptorDevice() override;

    qint64 bytesWritten() const { return written_; }
    int systemError() const { return systemError_; }  // 0 while every write succeeded
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    int descriptor_;
    qint64 written_ = 0;
    int systemError_ = 0;
};

// Gives the contents of a file to `out`; false when it gave up (its own fault, which the
// caller keeps).
using ContentWriter = std::function<bool(QIODevice& out)>;

// The one way the program writes a file the user named. A regular file (or none yet) is
// replaced in one step: the contents are written beside it and renamed over it, so a
// failure leaves the file as it was. A target that is there but is no regular file (a
// device, a FIFO) is written into as it stands, never replaced; a name of one of the
// program's own descriptors (/dev/stdout, /dev/fd/N) writes at that descriptor's position,
// so what the shell wrote before and after stays. A failure of the file names it and the
// system's reason; when `write` gave up with the file sound, the failure's message is
// empty, and the writer's own fault is the one to tell.
FileStatus writeOutputFile(const QString& path, const ContentWriter& write);

// Every file operation of compaction, repair, backup and restore goes through here, so
// that tests can make any step fail with any condition.
class FileOps {
public:
    virtual ~FileOps() = default;

    virtual bool exists(const QString& path) = 0;
    virtual bool folderExists(const QString& path) = 0;
    virtual FileStatus remove(const QString& path) = 0;
    // Gives `from` the name `to`, replacing a file of that name in one step, so that at
    // every instant one of the two complete files bears the name.
    virtual FileStatus renameOver(const QString& from, const QString& to) = 0;
    // Writes a complete copy of `from` at `to` (replacing it) and syncs it to the disk.
    virtual FileStatus copy(const QString& from, const QString& to) = 0;
    // Forces what was written to the file, or to a folder's list of names, onto the disk.
    virtual FileStatus syncFile(const QString& path) = 0;
    virtual FileStatus syncFolder(const QString& path) = 0;
    virtual std::optional<QDateTime> lastModified(const QString& path) = 0;
};

// The real one, on the system's calls.
class SystemFileOps : public FileOps {
public:
    bool exists(const QString& path) override;
    bool folderExists(const QString& path) override;
    FileStatus remove(const QString& path) override;
    FileStatus renameOver(const QString& from, const QString& to) override;
    FileStatus copy(const QString& from, const QString& to) override;
    FileStatus syncFile(const QString& path) override;
    FileStatus syncFolder(const QString& path) override;
    std::optional<QDateTime> lastModified(const QString& path) override;
};

// The program's one real file layer.
FileOps& systemFileOps();

}  // namespace vt::platform
