// The settings-file layer over any file: the first line of the input names
// "section|key|value", the rest is the file. A read never fails; a write keeps every
// other line byte for byte and in order, and a plain value reads back as written.

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "platform/IniFile.h"

namespace {

using namespace vt;

struct Request {
    QString section = QStringLiteral("DefaultView");
    QString key = QStringLiteral("Sort");
    QString value = QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Asc");
    QByteArray file;
};

Request requestOf(const QByteArray& input) {
    Request request;
    const qsizetype lineEnd = input.indexOf('\n');
    request.file = lineEnd < 0 ? input : input.mid(lineEnd + 1);
    if (lineEnd < 0) return request;
    const QList<QByteArray> names = input.left(lineEnd).split('|');
    if (names.size() > 0 && !names[0].isEmpty()) request.section = QString::fromLatin1(names[0]);
    if (names.size() > 1 && !names[1].isEmpty()) request.key = QString::fromLatin1(names[1]);
    if (names.size() > 2) request.value = QString::fromLatin1(names[2]);
    return request;
}

// Letters, digits and blanks inside: what any reading of a settings file gives back.
bool isPlain(const QString& text, bool blanksInside) {
    if (text.isEmpty() || text.front() == u' ' || text.back() == u' ') return false;
    for (QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || (blanksInside && c == u' ');
        if (!plain) return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file with their line ends, as the settings layer reads them: CR LF, LF
// or a lone CR ends a line.
QList<QByteArray> linesWithEnds(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        lines << bytes.mid(start, i + 1 - start);
        start = i + 1;
    }
    if (start < bytes.size()) lines << bytes.mid(start);
    return lines;
}

// A write changes one line in place, or adds a key line (and its section line): so either
// the files differ in at most one line at the same place, or every line of before stands in
// after, in order, with at most two lines added. A subsequence is found by matching
// greedily; allowing a changed line there would let the greedy match skip ahead past a
// second line of the same text.
bool keepsOtherLines(const QByteArray& before, const QByteArray& after) {
    const QList<QByteArray> old = linesWithEnds(before);
    const QList<QByteArray> now = linesWithEnds(after);
    if (old.size() == now.size()) {
        qsizetype changed = 0;
        for (qsizetype i = 0; i < old.size(); ++i) changed += old[i] != now[i] ? 1 : 0;
        if (changed <= 1) return true;
    }
    if (now.size() < old.size() || now.size() > old.size() + 2) return false;
    // A last line without a line end gets one when a line is added after it.
    const auto same = [](const QByteArray& was, const QByteArray& is, bool last) {
        return is == was || (last && (is == was + "\r\n" || is == was + '\n'));
    };
    qsizetype at = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        const bool last = i == old.size() - 1;
        while (at < now.size() && !same(old[i], now[at], last)) ++at;
        if (at == now.size()) return false;
        ++at;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir folder;
    const Request request = requestOf(fuzz::bytesOf(data, size));
    const QString path = folder.filePath(QStringLiteral("Wine.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(request.file) < 0) {
        fuzz::finding("the settings file could not be laid down", path);
    }
    file.close();

    platform::readProfileString(path, request.section, request.key, QStringLiteral("?"), 255);
    if (!platform::writeProfileString(path, request.section, request.key, request.value)) {
        fuzz::finding("a settings file that could not be written", path);
    }
    const QByteArray written = readAll(path);
    if (!keepsOtherLines(request.file, written)) {
        fuzz::finding("a write changed other lines", QString::fromLatin1(written));
    }
    const bool plain = isPlain(request.section, false) && isPlain(request.key, false) &&
                       isPlain(request.value, true) && request.value.size() < 255;
    const QString read =
        platform::readProfileString(path, request.section, request.key, QStringLiteral("?"), 255);
    if (plain && read != request.value) {
        fuzz::finding("a value read back otherwise than written",
                      request.value + QStringLiteral(" read as ") + read + u'\n' +
                          QString::fromLatin1(written));
    }
    return 0;
}
