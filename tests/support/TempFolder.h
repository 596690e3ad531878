#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vt::test {

// A folder of its own for one test, removed with everything in it when the test ends.
class TempFolder {
public:
    TempFolder();

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    // Writes `contents` to the named file, replacing it; false when it could not.
    bool write(const QString& name, const QByteArray& contents) const;
    bool exists(const QString& name) const { return QFile::exists(filePath(name)); }

private:
    QTemporaryDir dir_;
};

}  // namespace vt::test
