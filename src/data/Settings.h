#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <climits>
#include <optional>
#include <utility>

namespace vt::data {

// The longest value the settings file gives back whole.
inline constexpr int kLongestSettingValue = 127;

// The two settings routines of the program, over the settings file Wine.ini. Callers
// pass the full path of the file in the program folder.

// The value of the key in that section, or "" when the file, the section or the key is
// missing or the value is empty. At most 127 characters: the rest of a longer value is
// cut off, as the program's settings buffer of 128 characters always did.
QString ReadIniValue(const QString& iniPath, const QString& section, const QString& key);

// Sets the key in that section, creating the file, the section or the key where missing.
// A failed write is not reported: the setting is then simply not there at the next start.
void WriteIniValue(const QString& iniPath, const QString& section, const QString& key,
                   const QString& value);

// The same write for callers that want to know: false when the file could not be
// written, which leaves it as it was.
bool WriteIniValueChecked(const QString& iniPath, const QString& section, const QString& key,
                          const QString& value);

// What keeps the settings file from being used (not a regular file, too large, unreadable),
// said for the user with what the program then does; nothing when the file is missing or
// usable. Such a file reads as missing and is never written.
std::optional<QString> settingsFileProblem(const QString& iniPath);

// Every key the program keeps in Wine.ini, each with its section, its name and what it
// holds, declared once here so that no window spells a key or reads a number its own way.
// A text reads as written; a flag is "True" or "False" and anything else reads as not set;
// a number is written in decimal digits and reads as nothing when it is missing, is not a
// whole number or lies outside its range, so each window falls back to its own default.
struct TextKey {
    const char16_t* section;
    const char16_t* key;
};
struct FlagKey {
    const char16_t* section;
    const char16_t* key;
};
struct NumberKey {
    const char16_t* section;
    const char16_t* key;
    int lowest = INT_MIN;
    int highest = INT_MAX;
};
// The four numbers that keep a window's place and size.
struct PlaceKeys {
    NumberKey left;
    NumberKey top;
    NumberKey width;
    NumberKey height;
};
// Numbers joined by commas, one for each column of a list.
struct NumberListKey {
    const char16_t* section;
    const char16_t* key;
    int lowest = INT_MIN;
    int highest = INT_MAX;
};

namespace keys {
// The saved view and whether it is shown at every start.
inline constexpr TextKey kSavedView{u"DefaultView", u"Sort"};
inline constexpr FlagKey kShowSavedView{u"DefaultView", u"YesNo"};
// The bottle list's place, its column widths and whether it was open when the main
// window closed. A window smaller than 100 pixels either way is not one to open again.
inline constexpr NumberKey kListLeft{u"BottleList", u"Left"};
inline constexpr NumberKey kListTop{u"BottleList", u"Top"};
inline constexpr NumberKey kListWidth{u"BottleList", u"Width", 100};
inline constexpr NumberKey kListHeight{u"BottleList", u"Height", 100};
inline constexpr PlaceKeys kListPlace{kListLeft, kListTop, kListWidth, kListHeight};
inline constexpr NumberListKey kListColumns{u"BottleList", u"Columns", 1, 1999};
inline constexpr FlagKey kListOpen{u"BottleList", u"Open"};
// The further columns of a bottle's details the user chose to see, by their names.
inline constexpr TextKey kListDetails{u"BottleList", u"Details"};
// The charts window's size, never below what its tables and pictures need, and its page
// by the chart's name.
inline constexpr NumberKey kChartsWidth{u"Charts", u"Width", 520, 20000};
inline constexpr NumberKey kChartsHeight{u"Charts", u"Height", 360, 20000};
inline constexpr TextKey kChartsPage{u"Charts", u"Page"};
// The drinking history window's place, by the bottle list's rule of size.
inline constexpr NumberKey kHistoryLeft{u"History", u"Left"};
inline constexpr NumberKey kHistoryTop{u"History", u"Top"};
inline constexpr NumberKey kHistoryWidth{u"History", u"Width", 100};
inline constexpr NumberKey kHistoryHeight{u"History", u"Height", 100};
inline constexpr PlaceKeys kHistoryPlace{kHistoryLeft, kHistoryTop, kHistoryWidth, kHistoryHeight};
// The bottle details window's place, by the same rule.
inline constexpr NumberKey kDetailsLeft{u"Details", u"Left"};
inline constexpr NumberKey kDetailsTop{u"Details", u"Top"};
inline constexpr NumberKey kDetailsWidth{u"Details", u"Width", 100};
inline constexpr NumberKey kDetailsHeight{u"Details", u"Height", 100};
inline constexpr PlaceKeys kDetailsPlace{kDetailsLeft, kDetailsTop, kDetailsWidth, kDetailsHeight};
// The folder that stands for the removable drive where the desktop has no drive A:.
inline constexpr TextKey kBackupDrive{u"Backup", u"Drive"};
}  // namespace keys

// The settings file of one program folder, read and written key by key through the two
// routines above. Each write returns false when the file could not be written, which
// leaves it as it was; most callers need not look, as the setting is then simply not
// there at the next start.
class Settings {
public:
    explicit Settings(QString iniPath) : iniPath_(std::move(iniPath)) {}

    QString text(TextKey key) const;
    bool setText(TextKey key, const QString& value) const;

    bool flag(FlagKey key) const;
    bool setFlag(FlagKey key, bool value) const;

    std::optional<int> number(NumberKey key) const;
    bool setNumber(NumberKey key, int value) const;

    // A window's place and size; nothing unless all four numbers are there.
    std::optional<QRect> place(PlaceKeys keys) const;
    bool setPlace(PlaceKeys keys, const QRect& place) const;

    // One entry for each number the value holds, nothing where a number is not one or lies
    // outside the range; an empty or missing value holds one entry.
    QList<std::optional<int>> numbers(NumberListKey key) const;
    bool setNumbers(NumberListKey key, const QList<int>& values) const;

private:
    QString iniPath_;
};

}  // namespace vt::data
