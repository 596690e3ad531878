#pragma once

#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A small filesystem of its own (a tmpfs), for what a program does when the disk fills.
// Mounting needs root, as CI runs: elsewhere isMounted() is false and reason() says why,
// for the test to skip.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", QString("size=%1k").arg(kilobytes), "tmpfs",
                              dir_.path()});
        mounted_ = mount.waitForFinished(30000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
        if (!mounted_) {
            reason_ = "a small tmpfs could not be mounted (that needs root): " +
                      QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        }
    }
    ~SmallDisk() {
        if (mounted_) QProcess::execute("umount", {dir_.path()});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    const QString& reason() const { return reason_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    qint64 free() const { return QStorageInfo(dir_.path()).bytesAvailable(); }

    // Fills the disk until about `left` bytes are free.
    bool leaveFree(qint64 left) const {
        QFile filler(filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly)) return false;
        const qint64 fill = free() - left;
        return fill <= 0 || filler.write(QByteArray(fill, 'f')) == fill;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};

}  // namespace vt::test
