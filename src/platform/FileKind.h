#pragma once

#include <sys/stat.h>

#include <QFile>
#include <QString>

// What stands at a name. Inline, so that db/, which links nothing but Qt Core and SQLite,
// speaks of files in the same words as the file layer.
namespace vt::platform {

// After following links. A link that leads nowhere is no missing file: the user sees a
// name there.
enum class FileKind { Missing, BrokenLink, Regular, Folder, Fifo, Device, Socket, Other };

inline FileKind kindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISFIFO(mode)) return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
    if (S_ISSOCK(mode)) return FileKind::Socket;
    return FileKind::Other;
}

inline FileKind fileKindOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0) return kindOfMode(info.st_mode);
    if (::lstat(name.constData(), &info) == 0) return FileKind::BrokenLink;
    return FileKind::Missing;
}

// "a folder", "a FIFO (a pipe)", "a device", ...: what the user is told stands there.
inline QString fileKindInWords(FileKind kind) {
    switch (kind) {
        case FileKind::Missing:
            return QStringLiteral("nothing");
        case FileKind::BrokenLink:
            return QStringLiteral("a link to a file that is missing");
        case FileKind::Regular:
            return QStringLiteral("a regular file");
        case FileKind::Folder:
            return QStringLiteral("a folder");
        case FileKind::Fifo:
            return QStringLiteral("a FIFO (a pipe)");
        case FileKind::Device:
            return QStringLiteral("a device");
        case FileKind::Socket:
            return QStringLiteral("a socket");
        case FileKind::Other:
            break;
    }
    return QStringLiteral("something other than a file");
}

// "'/tmp/x' is a FIFO (a pipe), not a regular file."
inline QString notARegularFileMessage(const QString& path, FileKind kind) {
    return QStringLiteral("'%1' is %2, not a regular file.").arg(path, fileKindInWords(kind));
}

}  // namespace vt::platform
