#pragma once

#include <QString>

namespace vt::platform {

// Private-profile settings files: "[Section]" lines followed by "key=value" lines.
// Sections and keys match without regard to case; blanks around keys and values are
// trimmed, and one pair of quotes around a value is dropped. Writing keeps every other
// line byte for byte, line ends included, creates the file at the first write and
// replaces it atomically, so that a crash never leaves half a file. Text is read and
// written as Latin-1 (the 8-bit code page).

// Whether a settings file can be used. Only a regular file of at most a megabyte (far
// above any settings file) is read or written: a device or a pipe under the name would give
// no end, or no first byte, and the program would wait for ever.
enum class ProfileFile { Missing, Usable, NotARegularFile, TooLarge, Unreadable };
ProfileFile checkProfileFile(const QString& filePath);

// The value, at most maxChars characters, or defaultValue when the file, section or
// key is missing.
QString readProfileString(const QString& filePath, const QString& section, const QString& key,
                          const QString& defaultValue, int maxChars);

// Sets the key, creating file, section or key where missing. False when the file could
// not be written; the old file is then untouched.
bool writeProfileString(const QString& filePath, const QString& section, const QString& key,
                        const QString& value);

}  // namespace vt::platform
