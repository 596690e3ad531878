#include "platform/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vt::platform {
namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

FileStatus lastSystemError(const QString& action, const QString& path) {
    return fileErrorFromSystem(errno, action, path);
}

// Closes a descriptor when it goes out of scope; a failed close of a file written to is
// reported by closeChecked.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool closeChecked() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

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

}  // namespace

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

FileError fileErrorFromSystem(int systemError, const QString& action, const QString& path) {
    return {conditionForSystemError(systemError),
            QStringLiteral("Couldn't %1 '%2': %3")
                .arg(action, path, QString::fromLocal8Bit(std::strerror(systemError)))};
}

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
    if (std::rename(native(from).constData(), native(to).constData()) != 0) {
        return lastSystemError(QStringLiteral("rename '%1' to").arg(from), to);
    }
    return {};
}

FileStatus SystemFileOps::copy(const QString& from, const QString& to) {
    Descriptor in(::open(native(from).constData(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) return lastSystemError(QStringLiteral("open"), from);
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
    if (!info.exists()) return std::nullopt;
    return info.lastModified();
}

FileOps& systemFileOps() {
    static SystemFileOps ops;
    return ops;
}

}  // namespace vt::platform
