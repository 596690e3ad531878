#pragma once

#include <QString>
#include <optional>

namespace vt::data {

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

}  // namespace vt::data
