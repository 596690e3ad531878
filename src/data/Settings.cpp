#include "data/Settings.h"

#include "platform/IniFile.h"

namespace vt::data {
namespace {

// The buffer the value is read into: one place is kept for the terminating NUL.
constexpr int kValueBufferSize = 128;

}  // namespace

QString ReadIniValue(const QString& iniPath, const QString& section, const QString& key) {
    QString value =
        platform::readProfileString(iniPath, section, key, QString(), kValueBufferSize - 1);
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) {
        value.truncate(nul);  // the value ends at the first NUL, as the buffer's did
    }
    return value;
}

void WriteIniValue(const QString& iniPath, const QString& section, const QString& key,
                   const QString& value) {
    WriteIniValueChecked(iniPath, section, key, value);
}

bool WriteIniValueChecked(const QString& iniPath, const QString& section, const QString& key,
                          const QString& value) {
    return platform::writeProfileString(iniPath, section, key, value);
}

}  // namespace vt::data
