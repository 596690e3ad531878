#include "exchange/Csv.h"

#include <QFile>
#include <QFileInfo>
#include <array>

#include "data/SpreadsheetText.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

constexpr char kQuote = '"';
constexpr qsizetype kSniffSize = 64 * 1024;

bool needsQuotes(QByteArrayView field) {
    for (char c : field) {
        if (c == ',' || c == kQuote || c == '\n' || c == '\r') return true;
    }
    return false;
}

// The characters 0x80 to 0x9F of Windows-1252; the rest is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int more = 0;
        unsigned int code = 0;
        if ((*p & 0xE0) == 0xC0) {
            more = 1;
            code = *p & 0x1Fu;
        } else if ((*p & 0xF0) == 0xE0) {
            more = 2;
            code = *p & 0x0Fu;
        } else if ((*p & 0xF8) == 0xF0) {
            more = 3;
            code = *p & 0x07u;
        } else {
            return false;
        }
        if (end - p <= more) return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        static constexpr unsigned int kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += more + 1;
    }
    return true;
}

// A NUL, or many control characters, in the first part: not a text file.
bool looksBinary(QByteArrayView bytes) {
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kSniffSize));
    qsizetype controls = 0;
    for (char c : head) {
        if (c == '\0') return true;
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\n' && c != '\r' && c != '\t') ++controls;
    }
    return controls * 20 > head.size();
}

// The separator used most in the first line, outside quotes; ',' when none is.
char findSeparator(QByteArrayView bytes) {
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    bool inQuotes = false;
    for (char c : bytes.first(std::min(bytes.size(), kSniffSize))) {
        if (c == kQuote) inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\n' || c == '\r') break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (tabs > commas && tabs >= semicolons) return '\t';
    if (semicolons > commas) return ';';
    return ',';
}

db::Error fileError(const QString& message) {
    return db::Error{1, message};
}

db::Error overlongRecord(int row) {
    return fileError(QStringLiteral("Row %1 is longer than %2 MB: this is not a file of bottles.")
                         .arg(row)
                         .arg(kLongestRecord / (1024 * 1024)));
}

}  // namespace

void finishCsvField(QByteArray& line, qsizetype start) {
    const QByteArrayView field = QByteArrayView(line).sliced(start);
    if (field.isEmpty()) return;
    const bool guard = data::needsFormulaGuard(field);
    if (!guard && !needsQuotes(field)) return;
    QByteArray text = field.toByteArray();
    if (guard) text.prepend('\'');
    line.truncate(start);
    if (needsQuotes(text)) {
        line += kQuote;
        line += text.replace(kQuote, "\"\"");
        line += kQuote;
    } else {
        line += text;
    }
}

void appendCsvField(QByteArray& line, QByteArrayView utf8) {
    const qsizetype start = line.size();
    line += utf8;
    finishCsvField(line, start);
}

QString unguardedField(QString text) {
    if (text.startsWith(u'\'')) {
        const QByteArray rest = text.sliced(1).toUtf8();
        if (data::needsFormulaGuard(rest)) text.remove(0, 1);
    }
    return text;
}

QString encodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return QStringLiteral("UTF-8");
        case TextEncoding::Utf8WithBom:
            return QStringLiteral("UTF-8 with byte-order mark");
        case TextEncoding::Windows1252:
            return QStringLiteral("Windows-1252");
    }
    return {};
}

QString separatorName(QChar separator) {
    if (separator == u'\t') return QStringLiteral("tab");
    if (separator == u';') return QStringLiteral("semicolon");
    return QStringLiteral("comma");
}

db::Result<CsvFile> CsvFile::open(const QString& path) {
    QFile file;
    const QString name = QFileInfo(path).fileName();
    if (const platform::FileStatus refused = platform::openRegularFile(file, path)) {
        if (refused->condition == platform::DiskCondition::NotFound) {
            return fileError(QStringLiteral("The file %1 does not exist.").arg(path));
        }
        if (platform::fileKindOf(path) == platform::FileKind::Regular) {
            return fileError(
                QStringLiteral("The file %1 cannot be read: %2").arg(path, refused->message));
        }
        return fileError(refused->message +
                         QStringLiteral(" Only a regular file can be imported."));
    }
    return fromBytes(file.readAll(), name);
}

db::Result<CsvFile> CsvFile::fromBytes(QByteArray bytes, const QString& name) {
    CsvFile csv;
    csv.name_ = name;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        csv.encoding_ = TextEncoding::Utf8WithBom;
    }
    if (bytes.trimmed().isEmpty()) {
        return fileError(QStringLiteral("The file %1 is empty: it holds no bottles.").arg(name));
    }
    if (looksBinary(bytes)) {
        return fileError(
            QStringLiteral("The file %1 is not a text file of bottles: it holds binary data.")
                .arg(name));
    }
    if (csv.encoding_ == TextEncoding::Utf8 && !isValidUtf8(bytes)) {
        csv.encoding_ = TextEncoding::Windows1252;
    }
    csv.separator_ = findSeparator(bytes);
    csv.quoted_ = bytes.first(std::min(bytes.size(), kSniffSize)).contains(kQuote);
    csv.bytes_ = std::move(bytes);

    qsizetype position = 0;
    int row = 1;
    db::Result<std::optional<CsvRecord>> header = csv.readRecord(position, row);
    if (!header) return header.error();
    csv.header_ = header->value().fields;
    csv.dataStart_ = position;
    csv.dataRow_ = row;
    for (Reader rows = csv.rows();;) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        if (!record) return record.error();
        if (!record->has_value()) {
            return fileError(
                QStringLiteral("The file %1 has only a header and no bottles.").arg(name));
        }
        if (!record->value().fields.isEmpty()) break;
    }
    return csv;
}

QString CsvFile::decode(QByteArrayView bytes) const {
    return encoding_ == TextEncoding::Windows1252 ? fromWindows1252(bytes)
                                                  : QString::fromUtf8(bytes);
}

db::Result<std::optional<CsvRecord>> CsvFile::readRecord(qsizetype& position, int& row) const {
    const qsizetype size = bytes_.size();
    if (position >= size) return std::optional<CsvRecord>();
    const char* data = bytes_.constData();
    const qsizetype start = position;
    CsvRecord record;
    record.row = row++;
    qsizetype p = position;
    bool lineEnded = false;
    bool blank = true;
    while (!lineEnded) {
        QByteArray quotedText;
        qsizetype fieldStart = p;
        bool wasQuoted = false;
        if (p < size && data[p] == kQuote) {
            wasQuoted = true;
            blank = false;
            ++p;
            for (;;) {
                const char* quote = static_cast<const char*>(
                    memchr(data + p, kQuote, size_t(std::min(size, start + kLongestRecord) - p)));
                if (!quote) {
                    if (size - start > kLongestRecord) return overlongRecord(record.row);
                    return fileError(QStringLiteral("Row %1: a quote opened there is never closed.")
                                         .arg(record.row));
                }
                const qsizetype q = quote - data;
                quotedText.append(data + p, q - p);
                if (q + 1 < size && data[q + 1] == kQuote) {
                    quotedText += kQuote;
                    p = q + 2;
                } else {
                    p = q + 1;
                    break;
                }
            }
            fieldStart = p;  // anything between the closing quote and the separator is kept
        }
        while (p < size && data[p] != separator_ && data[p] != '\n' && data[p] != '\r') ++p;
        if (p - start > kLongestRecord) return overlongRecord(record.row);
        if (p > fieldStart) blank = false;
        const QByteArrayView rest(data + fieldStart, p - fieldStart);
        record.fields << unguardedField(wasQuoted ? decode(quotedText + rest.toByteArray())
                                                  : decode(rest));
        if (p >= size) {
            lineEnded = true;
        } else if (data[p] == separator_) {
            blank = false;
            ++p;
        } else {
            p += (data[p] == '\r' && p + 1 < size && data[p + 1] == '\n') ? 2 : 1;
            lineEnded = true;
        }
    }
    position = p;
    if (blank) record.fields.clear();  // an empty line holds no bottle
    return std::optional<CsvRecord>(std::move(record));
}

db::Result<std::optional<CsvRecord>> CsvFile::Reader::next() {
    return file_->readRecord(position_, row_);
}

}  // namespace vt::exchange
