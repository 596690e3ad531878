/*
 * Gives each test a temporary folder of its own and writes files into it.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace vt::test {

TempFolder::TempFolder() {
    if (!dir_.isValid())
        ADD_FAILURE() << "no temporary folder: " << dir_.errorString().toStdString();
}

bool TempFolder::write(const QString& name, const QByteArray& contents) const {
    QFile file(filePath(name));
    // Returns true only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(contents) == contents.size();
}

}  // namespace vt::test
