/*
 * Reads and writes the program's settings as text values in an INI file through the platform's
 * profile-string calls. Flags are stored as "True" or "False", numbers are checked against the
 * key's range on reading, a place is four numbers, and a list is numbers separated by commas.
 * settingsFileProblem words a settings file that exists but cannot be used.
 */
#include "data/Settings.h"

#include <QDir>
#include <QStringList>

#include "platform/IniFile.h"

namespace vt::data {
namespace {

// The comparison in flag is case-sensitive, so only "True" reads as set.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString nameOf(const char16_t* name) {
    return QString::fromUtf16(name);
}

// Empty or non-numeric text fails toInt. For example, "250" against 0 to 100 gives nothing, as
// does "abc".
std::optional<int> numberWithin(const QString& text, int lowest, int highest) {
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < lowest || number > highest) return std::nullopt;
    return number;
}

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

// The read is capped at kLongestSettingValue characters, and a missing key gives the empty
// default.
QString ReadIniValue(const QString& iniPath, const QString& section, const QString& key) {
    QString value =
        platform::readProfileString(iniPath, section, key, QString(), kLongestSettingValue);
    const qsizetype nul = value.indexOf(QChar(0));
    if (nul >= 0) {
        value.truncate(nul);  // the value ends at the first NUL, as the buffer's did
    }
    return value;
}

void WriteIniValue(const QString& iniPath, const QString& section, const QString& key,
                   const QString& value) {
    // The result of the write is dropped here; callers that need it use WriteIniValueChecked.
    WriteIniValueChecked(iniPath, section, key, value);
}

bool WriteIniValueChecked(const QString& iniPath, const QString& section, const QString& key,
                          const QString& value) {
    return platform::writeProfileString(iniPath, section, key, value);
}

QString Settings::text(TextKey key) const {
    return ReadIniValue(iniPath_, nameOf(key.section), nameOf(key.key));
}

bool Settings::setText(TextKey key, const QString& value) const {
    return WriteIniValueChecked(iniPath_, nameOf(key.section), nameOf(key.key), value);
}

bool Settings::flag(FlagKey key) const {
    return ReadIniValue(iniPath_, nameOf(key.section), nameOf(key.key)) == kTrue;
}

bool Settings::setFlag(FlagKey key, bool value) const {
    return WriteIniValueChecked(iniPath_, nameOf(key.section), nameOf(key.key),
                                value ? kTrue : kFalse);
}

std::optional<int> Settings::number(NumberKey key) const {
    return numberWithin(ReadIniValue(iniPath_, nameOf(key.section), nameOf(key.key)), key.lowest,
                        key.highest);
}

bool Settings::setNumber(NumberKey key, int value) const {
    return WriteIniValueChecked(iniPath_, nameOf(key.section), nameOf(key.key),
                                QString::number(value));
}

// A place is given only when all four numbers are present and within range.
std::optional<QRect> Settings::place(PlaceKeys keys) const {
    const std::optional<int> left = number(keys.left);
    const std::optional<int> top = number(keys.top);
    const std::optional<int> width = number(keys.width);
    const std::optional<int> height = number(keys.height);
    if (!left || !top || !width || !height) return std::nullopt;
    return QRect(*left, *top, *width, *height);
}

bool Settings::setPlace(PlaceKeys keys, const QRect& place) const {
    // && stops at the first failed write, leaving any earlier numbers already written.
    return setNumber(keys.left, place.left()) && setNumber(keys.top, place.top()) &&
           setNumber(keys.width, place.width()) && setNumber(keys.height, place.height());
}

QList<std::optional<int>> Settings::numbers(NumberListKey key) const {
    QList<std::optional<int>> numbers;
    const QString value = ReadIniValue(iniPath_, nameOf(key.section), nameOf(key.key));
    // Positions are kept, so "3, x,200" with 0 to 100 gives {3, nothing, nothing}. An empty value
    // gives one empty entry.
    for (const QString& part : value.split(QLatin1Char(','))) {
        numbers << numberWithin(part.trimmed(), key.lowest, key.highest);
    }
    return numbers;
}

bool Settings::setNumbers(NumberListKey key, const QList<int>& values) const {
    QStringList texts;
    // Values are written without the key's range check; that check applies only when reading.
    for (const int value : values) texts << QString::number(value);
    return WriteIniValueChecked(iniPath_, nameOf(key.section), nameOf(key.key),
                                texts.join(QLatin1Char(',')));
}

std::optional<QString> settingsFileProblem(const QString& iniPath) {
    const platform::ProfileFile state = platform::checkProfileFile(iniPath);
    // A missing file is no problem, since writing a setting will make it.
    if (state == platform::ProfileFile::Missing || state == platform::ProfileFile::Usable) {
        return std::nullopt;
    }
    return kUnusableSettingsFile.arg(QDir::toNativeSeparators(iniPath), whyUnusable(state));
}

}  // namespace vt::data
