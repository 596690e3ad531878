#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace vt::platform {
namespace {

// A settings file as its lines, with the line end it uses, so that a write puts back
// every line it does not change exactly as it was.
struct ProfileText {
    QStringList lines;
    QByteArray lineEnd = "\r\n";  // a new file gets the line end of the desktop it came from
    bool endsWithLineEnd = true;
};

ProfileText parseProfile(const QByteArray& bytes) {
    ProfileText text;
    const qsizetype firstNewline = bytes.indexOf('\n');
    if (firstNewline >= 0 && (firstNewline == 0 || bytes.at(firstNewline - 1) != '\r')) {
        text.lineEnd = "\n";
    }
    if (bytes.isEmpty()) {
        return text;
    }
    text.lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
    text.endsWithLineEnd = text.lines.last().isEmpty();
    if (text.endsWithLineEnd) {
        text.lines.removeLast();  // the empty remainder after the last line end
    }
    for (QString& line : text.lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return text;
}

// Nothing when the file does not exist or cannot be read.
std::optional<ProfileText> loadProfile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parseProfile(file.readAll());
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

KeyPlace findSection(const QStringList& lines, const QString& section) {
    KeyPlace place;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = sectionNameOf(lines.at(i));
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

KeyPlace locate(const QStringList& lines, const QString& section, const QString& key) {
    KeyPlace place = findSection(lines, section);
    for (qsizetype i = place.sectionLine + 1; place.sectionLine >= 0 && i < place.sectionEnd; ++i) {
        const std::optional<QString> lineKey = keyOf(lines.at(i));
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
qsizetype newKeyPosition(const QStringList& lines, const KeyPlace& place) {
    qsizetype position = place.sectionLine + 1;
    for (qsizetype i = place.sectionLine + 1; i < place.sectionEnd; ++i) {
        if (!lines.at(i).trimmed().isEmpty()) {
            position = i + 1;
        }
    }
    return position;
}

void setKey(ProfileText& text, const QString& section, const QString& key, const QString& value) {
    const KeyPlace place = locate(text.lines, section, key);
    if (place.keyLine >= 0) {
        QString& line = text.lines[place.keyLine];
        line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;  // key kept as spelled
        return;
    }
    const QString keyLine = key + QLatin1Char('=') + value;
    if (place.sectionLine < 0) {
        text.lines << QLatin1Char('[') + section + QLatin1Char(']') << keyLine;
        text.endsWithLineEnd = true;
        return;
    }
    const qsizetype position = newKeyPosition(text.lines, place);
    if (position == text.lines.size()) {
        text.endsWithLineEnd = true;
    }
    text.lines.insert(position, keyLine);
}

QByteArray serialize(const ProfileText& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        bytes += text.lines.at(i).toLatin1();
        if (i + 1 < text.lines.size() || text.endsWithLineEnd) {
            bytes += text.lineEnd;
        }
    }
    return bytes;
}

// Writes the whole file under a temporary name and renames it over the old one.
bool replaceFile(const QString& filePath, const QByteArray& bytes) {
    QSaveFile file(filePath);  // an uncommitted save file removes its temporary file
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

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
    return valueOf(text->lines.at(place.keyLine)).left(qMax(maxChars, 0));
}

bool writeProfileString(const QString& filePath, const QString& section, const QString& key,
                        const QString& value) {
    ProfileText text;
    if (QFile::exists(filePath)) {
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
