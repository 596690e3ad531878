#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace vt::platform {
namespace {

// One line of a settings file: its text and the exact bytes that end it ("\r\n", "\n",
// a run of carriage returns, "\r\r\n", or nothing at the end of the file). A write puts
// every line it does not change back byte for byte, whatever mixture of line ends a
// hand-edited file holds.
struct ProfileLine {
    QString text;
    QByteArray end;
};

struct ProfileText {
    QList<ProfileLine> lines;
};

// A line end is a run of carriage returns, a line feed, or a run of carriage returns
// ending in a line feed.
qsizetype lineEndLength(const QByteArray& bytes, qsizetype at) {
    qsizetype i = at;
    while (i < bytes.size() && bytes.at(i) == '\r') {
        ++i;
    }
    if (i < bytes.size() && bytes.at(i) == '\n') {
        ++i;
    }
    return i - at;
}

ProfileText parseProfile(const QByteArray& bytes) {
    ProfileText text;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes.at(end) != '\r' && bytes.at(end) != '\n') {
            ++end;
        }
        const qsizetype endLength = lineEndLength(bytes, end);
        text.lines.append(
            {QString::fromLatin1(bytes.mid(start, end - start)), bytes.mid(end, endLength)});
        start = end + endLength;
    }
    return text;
}

bool isPlainLineEnd(const QByteArray& end) {
    return end == "\r\n" || end == "\n";
}

// The line end a new line gets: that of the line it follows where that is a plain one,
// else the file's first plain one, else the desktop's the program came from.
QByteArray lineEndFor(const ProfileText& text, qsizetype previousLine) {
    if (previousLine >= 0 && isPlainLineEnd(text.lines.at(previousLine).end)) {
        return text.lines.at(previousLine).end;
    }
    for (const ProfileLine& line : text.lines) {
        if (isPlainLineEnd(line.end)) {
            return line.end;
        }
    }
    return "\r\n";
}

// Puts a new line at the position; a last line without a line end gets one first.
void insertLine(ProfileText& text, qsizetype position, const QString& line) {
    const QByteArray end = lineEndFor(text, position - 1);
    if (position > 0 && text.lines.at(position - 1).end.isEmpty()) {
        text.lines[position - 1].end = end;
    }
    text.lines.insert(position, {line, end});
}

constexpr qint64 kLargestSettingsFile = 1024 * 1024;

// Opens the file for reading when it can be used as a settings file.
ProfileFile openProfile(QFile& file) {
    const QFileInfo info(file.fileName());
    if (!info.exists() && !info.isSymLink()) {
        return ProfileFile::Missing;
    }
    if (!info.isFile()) {
        return ProfileFile::NotARegularFile;  // a dangling link too: it cannot be replaced
    }
    if (info.size() > kLargestSettingsFile) {
        return ProfileFile::TooLarge;
    }
    return file.open(QIODevice::ReadOnly) ? ProfileFile::Usable : ProfileFile::Unreadable;
}

// Nothing when the file is missing or cannot be used.
std::optional<ProfileText> loadProfile(const QString& filePath) {
    QFile file(filePath);
    if (openProfile(file) != ProfileFile::Usable) {
        return std::nullopt;
    }
    return parseProfile(file.read(kLargestSettingsFile));
}

// "[Name]" with blanks anywhere around the name; text after the bracket is ignored.
std::optional<QString> sectionNameOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('['))) {
        return std::nullopt;
    }
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0) {
        return std::nullopt;
    }
    return trimmed.mid(1, close - 1).trimmed();
}

bool isComment(const QString& line) {
    return line.trimmed().startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line; comment lines and lines without '=' have none.
std::optional<QString> keyOf(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || isComment(line)) {
        return std::nullopt;
    }
    return line.left(equals).trimmed();
}

QString valueOf(const QString& line) {
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

// A value in one pair of double or single quotes is read without them, as the desktop's
// settings reader always read it: hand-edited files often quote a value.
QString unquoted(const QString& value) {
    const bool quoted = value.size() >= 2 && value.front() == value.back() &&
                        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
    return quoted ? value.mid(1, value.size() - 2) : value;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key stands: the first section of that name, its end (the next section line or
// the end of the file) and the first line of that key within it; -1 for what is missing.
struct KeyPlace {
    qsizetype sectionLine = -1;
    qsizetype sectionEnd = -1;
    qsizetype keyLine = -1;
};

KeyPlace findSection(const QList<ProfileLine>& lines, const QString& section) {
    KeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionNameOf(lines.at(i).text);
        if (name && place.sectionLine >= 0) {
            place.sectionEnd = i;
            return place;
        }
        if (name && sameName(*name, section)) {
            place.sectionLine = i;
        }
    }
    place.sectionEnd = lines.size();
    return place;
}

KeyPlace locate(const QList<ProfileLine>& lines, const QString& section, const QString& key) {
    KeyPlace place = findSection(lines, section);
    for (qsizetype i = place.sectionLine + 1; place.sectionLine >= 0 && i < place.sectionEnd; ++i) {
        const std::optional<QString> lineKey = keyOf(lines.at(i).text);
        if (lineKey && sameName(*lineKey, key)) {
            place.keyLine = i;
            break;
        }
    }
    return place;
}

// One line of the file can hold no line break: such characters are written as blanks.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A new key goes after the last line of its section that is not blank, so that a blank
// line separating it from the next section stays where it is.
qsizetype newKeyPosition(const QList<ProfileLine>& lines, const KeyPlace& place) {
    qsizetype position = place.sectionLine + 1;
    for (qsizetype i = place.sectionLine + 1; i < place.sectionEnd; ++i) {
        if (!lines.at(i).text.trimmed().isEmpty()) {
            position = i + 1;
        }
    }
    return position;
}

void setKey(ProfileText& text, const QString& section, const QString& key, const QString& value) {
    const KeyPlace place = locate(text.lines, section, key);
    if (place.keyLine >= 0) {
        QString& line = text.lines[place.keyLine].text;
        line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;  // key kept as spelled
        return;
    }
    const QString keyLine = key + QLatin1Char('=') + value;
    if (place.sectionLine < 0) {
        insertLine(text, text.lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(text, text.lines.size(), keyLine);
        return;
    }
    insertLine(text, newKeyPosition(text.lines, place), keyLine);
}

QByteArray serialize(const ProfileText& text) {
    QByteArray bytes;
    for (const ProfileLine& line : text.lines) {
        bytes += line.text.toLatin1() + line.end;
    }
    return bytes;
}

// Writes the whole file under a temporary name and renames it over the old one.
bool replaceFile(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);  // an uncommitted save file removes its temporary file
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

ProfileFile checkProfileFile(const QString& filePath) {
    QFile file(filePath);
    return openProfile(file);
}

QString readProfileString(const QString& filePath, const QString& section, const QString& key,
                          const QString& defaultValue, int maxChars) {
    const std::optional<ProfileText> text = loadProfile(filePath);
    if (!text) {
        return defaultValue.left(qMax(maxChars, 0));
    }
    const KeyPlace place = locate(text->lines, section, key);
    if (place.keyLine < 0) {
        return defaultValue.left(qMax(maxChars, 0));
    }
    return unquoted(valueOf(text->lines.at(place.keyLine).text)).left(qMax(maxChars, 0));
}

bool writeProfileString(const QString& filePath, const QString& section, const QString& key,
                        const QString& value) {
    ProfileText text;
    if (QFileInfo::exists(filePath) || QFileInfo(filePath).isSymLink()) {
        std::optional<ProfileText> existing = loadProfile(filePath);
        if (!existing) {
            return false;  // rewriting a file we cannot read would lose its other settings
        }
        text = std::move(*existing);
    }
    setKey(text, oneLine(section), oneLine(key), oneLine(value));
    return replaceFile(filePath, serialize(text));
}

}  // namespace vt::platform
