#include "data/Settings.h"

#include <QDir>

#include "platform/IniFile.h"

namespace vt::data {
namespace {

// The buffer the value is read into: one place is kept for the terminating NUL.
constexpr int kValueBufferSize = 128;

const QString kUnusableSettingsFile = QStringLiteral(
    "The settings file %1 cannot be used: %2. Vintrove goes on with its default settings and "
    "will not change that file, so settings you change now are not kept. To keep your "
    "settings again, leave Vintrove, remove or replace that file, and start Vintrove again.");

QString whyUnusable(platform::ProfileFile state) {
    switch (state) {
        case platform::ProfileFile::NotARegularFile:
            return QStringLiteral("it is not a regular file");
        case platform::ProfileFile::TooLarge:
            return QStringLiteral("it is larger than 1 MB, far more than a settings file holds");
        default:
            return QStringLiteral("it cannot be read");
    }
}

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

std::optional<QString> settingsFileProblem(const QString& iniPath) {
    const platform::ProfileFile state = platform::checkProfileFile(iniPath);
    if (state == platform::ProfileFile::Missing || state == platform::ProfileFile::Usable) {
        return std::nullopt;
    }
    return kUnusableSettingsFile.arg(QDir::toNativeSeparators(iniPath), whyUnusable(state));
}

}  // namespace vt::data
