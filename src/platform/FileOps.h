#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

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
