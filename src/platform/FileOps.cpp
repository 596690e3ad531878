/*
 * Implements the file layer on POSIX calls: it checks what stands at a name, opens regular files
 * for reading without ever blocking, writes user-named output files, and turns errno into a
 * DiskCondition with a message. Descriptor closes a handle on every early return. DescriptorDevice
 * lets a ContentWriter write straight to a descriptor and keeps the first system error.
 * writeOutputFile picks one of three paths: one of the program's own descriptors, a non-regular
 * target written in place, or replacement through QSaveFile. SystemFileOps carries out FileOps
 * with the same helpers, and systemFileOps hands out its single static instance.
 */
#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vt::platform {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// errno is read here, so call this right after the failing call, before anything else can
// overwrite it.
FileStatus lastSystemError(const QString& action, const QString& path) {
    return fileErrorFromSystem(errno, action, path);
}

// Closes a descriptor when it goes out of scope; a failed close of a file written to is
// reported by closeChecked.
class Descriptor {
public:
    // Takes ownership of whatever open() returned, including -1 from a failed open, which valid()
    // then reports.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Gives up ownership without closing, for when another object (a QFile with AutoCloseHandle)
    // now closes the descriptor.
    void release() { fd_ = -1; }
    bool valid() const { return fd_ >= 0; }
    // The descriptor is marked closed before close() runs, so the destructor never closes it a
    // second time, even when close() fails.
    bool closeChecked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

// write() may take fewer bytes than asked, so it is called again on the rest. For example, 65536
// bytes with 40000 taken leaves 25536 for the next call. EINTR is simply retried.
FileStatus writeAll(int fd, const char* data, ssize_t size, const QString& path) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastSystemError(QStringLiteral("write"), path);
        }
        data += written;
        size -= written;
    }
    return {};
}

// Copies 64 KiB at a time until read() returns 0 at end of file, and writes each chunk in full
// before the next read.
FileStatus copyContents(int in, int out, const QString& from, const QString& to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastSystemError(QStringLiteral("read"), from);
        }
        if (got == 0) return {};
        if (FileStatus status = writeAll(out, buffer, got, to)) return status;
    }
}

// Only Missing becomes NotFound; every other kind, a broken link included, becomes InvalidCall
// with the kind in words.
FileError notARegularFile(const QString& path, FileKind kind) {
    if (kind == FileKind::Missing) {
        return {DiskCondition::NotFound, QStringLiteral("'%1' does not exist.").arg(path)};
    }
    return {DiskCondition::InvalidCall, notARegularFileMessage(path, kind)};
}

// The descriptor a name stands for when it is one of the program's own: /dev/stdout,
// /dev/fd/1, /proc/self/fd/1. Opening such a name anew would start at the file's
// beginning (and a rename would replace what the shell redirected into); writing to the
// descriptor itself goes on where it is. Links on the way are followed one at a time, so
// a link to /dev/stdout counts too.
std::optional<int> ownDescriptorNamed(const QString& path) {
    // Built once with this process's id. The cap of nine digits keeps toInt() within int.
    static const QRegularExpression descriptorName(
        QStringLiteral("^/(?:dev/fd|proc/(?:self|thread-self|%1)/fd)/(\\d{1,9})$").arg(::getpid()));
    // The name is made absolute and its . and .. are folded first, so a relative or roundabout
    // spelling of /dev/stdout is still recognised.
    QString name = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // 40 hops bound a loop of links; a chain longer than that counts as no own descriptor.
    for (int hop = 0; hop < 40; ++hop) {
        if (name == u"/dev/stdin") return 0;
        if (name == u"/dev/stdout") return 1;
        if (name == u"/dev/stderr") return 2;
        const QRegularExpressionMatch match = descriptorName.match(name);
        if (match.hasMatch()) return match.captured(1).toInt();
        const QFileInfo step(name);
        if (!step.isSymLink()) return std::nullopt;
        name = QDir::cleanPath(step.symLinkTarget());
    }
    return std::nullopt;
}

// The empty message is the sign that the writer gave up on its own, with the file still sound.
FileStatus gaveUp() {
    return FileError{DiskCondition::Other, QString()};
}

// Writes into a descriptor as it stands: no truncation, no replacement.
FileStatus writeInto(int descriptor, const QString& path, const ContentWriter& write) {
    // Unbuffered, each write reaches the descriptor at once. The system error is checked before
    // `complete`, so a failed write is reported as the file's failure even when the writer also
    // returned false.
    DescriptorDevice device(descriptor);
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const bool complete = write(device);
    if (device.systemError())
        return fileErrorFromSystem(device.systemError(), QStringLiteral("write"), path);
    if (!complete) return gaveUp();
    return {};
}

// Written beside the target and renamed over it, so a failure leaves no half file.
FileStatus replaceWith(const QString& path, const ContentWriter& write) {
    // QSaveFile writes to a temporary file beside `path`; commit() renames it over `path`, and
    // cancelWriting() discards it and leaves `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("Couldn't create '%1': %2").arg(path, file.errorString())};
    }
    // Writes go straight to QSaveFile's descriptor, so a system error comes back as an errno.
    // DescriptorDevice never closes it, and QSaveFile still owns it.
    DescriptorDevice device(file.handle());
    device.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    const bool complete = write(device);
    if (device.systemError() || !complete) {
        file.cancelWriting();
        if (device.systemError())
            return fileErrorFromSystem(device.systemError(), QStringLiteral("write"), path);
        return gaveUp();
    }
    if (!file.commit()) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("Couldn't write '%1': %2").arg(path, file.errorString())};
    }
    return {};
}

}  // namespace

FileStatus requireRegularFile(const QString& path) {
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Regular) return {};
    return notARegularFile(path, kind);
}

FileStatus requireFolder(const QString& path) {
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Folder) return {};
    if (kind == FileKind::Missing) {
        return FileError{DiskCondition::NotFound,
                         QStringLiteral("The folder '%1' does not exist.").arg(path)};
    }
    return FileError{DiskCondition::InvalidCall,
                     QStringLiteral("'%1' is %2, not a folder.").arg(path, fileKindInWords(kind))};
}

FileStatus openRegularFile(QFile& file, const QString& path) {
    // A device is not even opened: opening some has effects of its own.
    if (FileStatus status = requireRegularFile(path)) return status;
    // O_NONBLOCK keeps the open from waiting if a FIFO took the file's place after the check
    // above.
    Descriptor descriptor(::open(native(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!descriptor.valid()) {
        // errno is saved before the second check, whose stat calls could change it. That check
        // reports a file that vanished or changed kind by its kind, not by the open's error.
        const int failure = errno;
        if (FileStatus status = requireRegularFile(path)) return status;
        return fileErrorFromSystem(failure, QStringLiteral("open"), path);
    }
    struct stat info {};
    // The kind is read from the open descriptor itself, so the file it reports on is the one that
    // will be read.
    if (::fstat(descriptor.get(), &info) != 0) return lastSystemError(QStringLiteral("read"), path);
    if (!S_ISREG(info.st_mode)) return notARegularFile(path, kindOfMode(info.st_mode));
    const int flags = ::fcntl(descriptor.get(), F_GETFL);
    ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK);
    // AutoCloseHandle gives the descriptor to QFile, hence the release() below; if this open
    // fails, Descriptor still closes it.
    if (!file.open(descriptor.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return FileError{DiskCondition::Other,
                         QStringLiteral("Couldn't read '%1': %2").arg(path, file.errorString())};
    }
    descriptor.release();
    return {};
}

DescriptorDevice::DescriptorDevice(int descriptor) : descriptor_(descriptor) {}

DescriptorDevice::~DescriptorDevice() = default;

// Answers all or nothing: the full size on success, -1 once any write failed, and -1 for every
// call after that. written_ still counts what did arrive. For example, 100 bytes with 60 written
// and then ENOSPC adds 60 and returns -1.
qint64 DescriptorDevice::writeData(const char* data, qint64 size) {
    if (systemError_) return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::write(descriptor_, data + done, size_t(size - done));
        if (got >= 0) {
            done += got;
        } else if (errno != EINTR) {
            systemError_ = errno;
            setErrorString(QString::fromLocal8Bit(std::strerror(systemError_)));
            break;
        }
    }
    written_ += done;
    return systemError_ ? -1 : size;
}

FileStatus writeOutputFile(const QString& path, const ContentWriter& write) {
    if (const std::optional<int> own = ownDescriptorNamed(path)) {
        // A duplicate shares the original's file offset, so writing goes on where the shell left
        // off. Closing the copy leaves the program's own descriptor open.
        Descriptor copy(::fcntl(*own, F_DUPFD_CLOEXEC, 0));
        if (!copy.valid()) return lastSystemError(QStringLiteral("open"), path);
        return writeInto(copy.get(), path, write);
    }
    // A missing name, a regular file, a folder or a broken link goes to replaceWith below; a FIFO,
    // device, socket or other kind is opened and written into as it stands.
    const FileKind kind = fileKindOf(path);
    if (kind != FileKind::Missing && kind != FileKind::Regular && kind != FileKind::Folder &&
        kind != FileKind::BrokenLink) {
        // O_NOCTTY keeps a terminal opened here from becoming the program's controlling terminal.
        Descriptor target(::open(native(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (!target.valid()) return lastSystemError(QStringLiteral("open"), path);
        struct stat info {};
        // Only what is still no regular file once open is written into as it stands.
        if (::fstat(target.get(), &info) == 0 && !S_ISREG(info.st_mode)) {
            return writeInto(target.get(), path, write);
        }
    }
    return replaceWith(path, write);
}

// Groups the errno values the user is told about; any number not listed here becomes Other.
DiskCondition conditionForSystemError(int systemError) {
    switch (systemError) {
        case ENOENT:
        case ENOTDIR:
            return DiskCondition::NotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return DiskCondition::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return DiskCondition::WriteProtected;
        case ENODEV:
        case ENXIO:
        case ESTALE:
            return DiskCondition::Unavailable;
        case ENOMEDIUM:
        case EIO:
        case EBUSY:
            return DiskCondition::NotReady;
        case ENAMETOOLONG:
        case EILSEQ:
        case EISDIR:
            return DiskCondition::BadName;
        case EINVAL:
            return DiskCondition::InvalidCall;
        default:
            return DiskCondition::Other;
    }
}

// The message reads like "Couldn't write '/x': " followed by the system's text for the number,
// which strerror gives in the current locale.
FileError fileErrorFromSystem(int systemError, const QString& action, const QString& path) {
    return {conditionForSystemError(systemError),
            QStringLiteral("Couldn't %1 '%2': %3")
                .arg(action, path, QString::fromLocal8Bit(std::strerror(systemError)))};
}

// lstat counts a broken link as existing; folderExists below uses stat, so there a link to a
// folder counts as a folder.
bool SystemFileOps::exists(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

bool SystemFileOps::folderExists(const QString& path) {
    struct stat info {};
    return ::stat(native(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileStatus SystemFileOps::remove(const QString& path) {
    if (::unlink(native(path).constData()) != 0) {
        return lastSystemError(QStringLiteral("delete"), path);
    }
    return {};
}

FileStatus SystemFileOps::renameOver(const QString& from, const QString& to) {
    // rename() replaces `to` in one step only within one file system; across file systems it fails
    // with EXDEV, which maps to Other.
    if (std::rename(native(from).constData(), native(to).constData()) != 0) {
        return lastSystemError(QStringLiteral("rename '%1' to").arg(from), to);
    }
    return {};
}

FileStatus SystemFileOps::copy(const QString& from, const QString& to) {
    // The copy is made in order: contents, then fsync, then a checked close, and success is
    // reported only after all three. On failure a partial `to` is left behind.
    Descriptor in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return lastSystemError(QStringLiteral("open"), from);
    // O_TRUNC replaces any earlier contents of `to`; a newly created file gets mode 0644, less the
    // umask.
    Descriptor out(::open(native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!out.valid()) return lastSystemError(QStringLiteral("create"), to);
    if (FileStatus status = copyContents(in.get(), out.get(), from, to)) return status;
    if (::fsync(out.get()) != 0) return lastSystemError(QStringLiteral("sync"), to);
    if (!out.closeChecked()) return lastSystemError(QStringLiteral("write"), to);
    return {};
}

FileStatus SystemFileOps::syncFile(const QString& path) {
    Descriptor file(::open(native(path).constData(), O_RDWR | O_CLOEXEC));
    if (!file.valid()) return lastSystemError(QStringLiteral("open"), path);
    if (::fsync(file.get()) != 0) return lastSystemError(QStringLiteral("sync"), path);
    return {};
}

FileStatus SystemFileOps::syncFolder(const QString& path) {
    Descriptor folder(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return lastSystemError(QStringLiteral("open"), path);
    // Some file systems cannot sync a folder; the names are then as safe as they get.
    if (::fsync(folder.get()) != 0 && errno != EINVAL) {
        return lastSystemError(QStringLiteral("sync"), path);
    }
    return {};
}

std::optional<QDateTime> SystemFileOps::lastModified(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows links, so a broken link gives nullopt just as a missing file does.
    if (!info.exists()) return std::nullopt;
    return info.lastModified();
}

FileOps& systemFileOps() {
    // Built on the first call and shared by every caller until the program ends.
    static SystemFileOps ops;
    return ops;
}

}  // namespace vt::platform
