/*
 * Reads and writes the CSV text of bottle files. Opening a file (open or fromBytes, then settle)
 * looks for a byte-order mark, surveys the bytes as UTF-8 unless a UTF-16 mark stands first, and
 * chooses the encoding. It then reads the first piece to turn away empty or binary files, guesses
 * the separator, reads the header and asks for at least one record that is not blank. A Reader
 * takes the file or the held bytes piece by piece, turning UTF-16 into UTF-8 first, so parseRecord
 * only ever sees UTF-8 or Windows-1252 bytes. A record the buffer ends inside is parsed again from
 * its start once more has been read. A field's fault stays on its record, while a read error, an
 * unclosed quote or an overlong record fails the reader for good.
 */
#include "exchange/Csv.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <array>

#include "data/SpreadsheetText.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

constexpr char kQuote = '"';
// The first 64 KiB decide the binary test and the separator.
constexpr qsizetype kSniffSize = 64 * 1024;

// Writing always separates with commas, so a comma, a quote or a line break inside a field calls
// for quotes.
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
    // Uninitialized is enough: the loop writes one QChar for each byte.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// The length of the UTF-8 character at p: 1 to 4, 0 for bytes that are no character, -1
// for the start of a character cut off at `end`.
int utf8Length(const unsigned char* p, const unsigned char* end) {
    if (*p < 0x80) return 1;
    int more = 0;
    unsigned int code = 0;
    // The lead byte gives how many continuation bytes follow and the bits it adds itself.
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
        return 0;
    }
    for (int i = 1; i <= more; ++i) {
        // A character that runs past `end` gives -1 before its bytes are checked, so a caller
        // reading pieces can wait for the rest.
        if (p + i >= end) return -1;
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3Fu);
    }
    static constexpr unsigned int kLeast[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms are refused, and so are codes beyond U+10FFFF and surrogates. C0 80, for
    // example, spells 0 in two bytes, which is below 0x80, so it gives 0.
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return more + 1;
}

// What a walk over a file's bytes found: whether they are all UTF-8, and whether any
// character of more than one byte is (a file of another encoding seldom has one).
struct Utf8Survey {
    bool valid = true;
    bool multiByte = false;
};

// Surveys the bytes; gives back how many were taken: a character cut off at the end of a
// piece that is not the last waits for the next piece.
qsizetype surveyUtf8(QByteArrayView bytes, bool last, Utf8Survey& survey) {
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = start + bytes.size();
    const auto* p = start;
    while (p < end) {
        const int length = utf8Length(p, end);
        // Only a character cut off by a piece that is not the last is held back: the count
        // returned leaves its bytes for the next call. In the last piece it counts as invalid.
        if (length < 0 && !last) break;
        if (length <= 0) {
            survey.valid = false;
            // A bad byte is stepped over alone, so the walk picks up again at the next one.
            ++p;
            continue;
        }
        survey.multiByte = survey.multiByte || length > 1;
        p += length;
    }
    return p - start;
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const int length = utf8Length(p, end);
        // A character cut off at the end also fails here, since -1 is below 1.
        if (length <= 0) return false;
        p += length;
    }
    return true;
}

// The bytes Windows-1252 leaves without a character.
bool undefinedInWindows1252(unsigned char b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Many control characters (NULs among them) in the first part: not a text file. A
// stray NUL is a problem of its row.
bool looksBinary(QByteArrayView bytes) {
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kSniffSize));
    qsizetype controls = 0;
    for (char c : head) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && c != '\n' && c != '\r' && c != '\t') ++controls;
    }
    // The head looks binary when more than one byte in twenty is a control character other than a
    // line break or tab. A full 64 KiB head needs at least 3277 of them.
    return controls * 20 > head.size();
}

// The separator used most in the first line, outside quotes; ',' when none is.
char findSeparator(QByteArrayView bytes) {
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    bool inQuotes = false;
    for (char c : bytes.first(std::min(bytes.size(), kSniffSize))) {
        // The quote flips the state before it is tested, so a doubled quote inside quotes flips
        // twice and stays inside. A line break inside quotes does not end the first line.
        if (c == kQuote) inQuotes = !inQuotes;
        if (inQuotes) continue;
        if (c == '\n' || c == '\r') break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    // A tie goes to the comma: "a;b;c,d" has 2 semicolons against 1 comma and gives ';', while
    // "a;b,c" gives ','.
    if (tabs > commas && tabs >= semicolons) return '\t';
    if (semicolons > commas) return ';';
    return ',';
}

db::Error fileError(const QString& message) {
    // Every error about the file carries code 1.
    return db::Error{1, message};
}

db::Error overlongRecord(int row) {
    // The limit is shown in whole MB, by integer division.
    return fileError(QStringLiteral("Row %1 is longer than %2 MB: this is not a file of bottles.")
                         .arg(row)
                         .arg(kLongestRecord / (1024 * 1024)));
}

}  // namespace

// The field's bytes already stand at the end of `line` from `start` on, and they are rewritten
// there. A field the formula guard applies to gets a leading apostrophe. If it then holds a comma,
// quote or line break, it is quoted with its quotes doubled: a,"b is written "a,""b". An empty
// field is left as it is.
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

// The apostrophe is taken off only where the rest is text the guard applies to, which is the case
// finishCsvField adds one for. An apostrophe before any other text stays.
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
        case TextEncoding::Utf16LE:
            return QStringLiteral("UTF-16 LE");
        case TextEncoding::Utf16BE:
            return QStringLiteral("UTF-16 BE");
    }
    return {};
}

std::optional<TextEncoding> encodingFromCode(const QString& code) {
    // Case, blanks, hyphens and underscores are ignored: "UTF-8" and "utf_8" both give Utf8. No
    // code names Utf8WithBom.
    const QString key = code.trimmed().toLower().remove(u'-').remove(u'_');
    if (key == u"utf8") return TextEncoding::Utf8;
    if (key == u"windows1252" || key == u"cp1252") return TextEncoding::Windows1252;
    if (key == u"utf16le") return TextEncoding::Utf16LE;
    if (key == u"utf16be") return TextEncoding::Utf16BE;
    return std::nullopt;
}

QString separatorName(QChar separator) {
    // Any separator other than a tab or a semicolon is named comma.
    if (separator == u'\t') return QStringLiteral("tab");
    if (separator == u';') return QStringLiteral("semicolon");
    return QStringLiteral("comma");
}

namespace {

constexpr qint64 kPiece = 64 * 1024;
// Never a byte of UTF-8: stands where a UTF-16 file holds half a character, so that its
// field reads as not clean.
constexpr char kNoCharacter = '\xFF';

// `size` becomes the mark's length, 0 when there is none. EF BB BF marks UTF-8, FF FE marks UTF-16
// LE and FE FF marks UTF-16 BE.
std::optional<TextEncoding> markOf(QByteArrayView head, qsizetype& size) {
    size = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        size = 3;
        return TextEncoding::Utf8WithBom;
    }
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        size = 2;
        return head.startsWith("\xFF") ? TextEncoding::Utf16LE : TextEncoding::Utf16BE;
    }
    return std::nullopt;
}

bool isUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
}

// The encoding as a row's problem names it.
QString plainEncodingName(TextEncoding encoding) {
    // A file with a UTF-8 mark is named plain UTF-8 in a row's problem.
    return encodingName(encoding == TextEncoding::Utf8WithBom ? TextEncoding::Utf8 : encoding);
}

// The code's range sets the length of 1 to 4 bytes. Utf16Reading calls this with single units that
// are not surrogates, or with whole pairs, so the value never passes U+10FFFF.
void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 turned into UTF-8 piece by piece, so that one reader serves every encoding.
struct Utf16Reading {
    bool bigEndian = false;
    // Holds at most one byte between calls.
    QByteArray oddByte;  // the first byte of a unit cut off at the end of a piece
    // A high surrogate waiting for its low half, which may come in the next piece; 0 when none
    // waits.
    char16_t highSurrogate = 0;

    void add(QByteArrayView raw, bool last, QByteArray& out) {
        // The byte left over from the last piece comes first, so units that cross pieces line up
        // again.
        const QByteArray bytes = oddByte + raw.toByteArray();
        oddByte.clear();
        // Only whole two-byte units are read; an odd last byte waits in oddByte.
        const qsizetype whole = bytes.size() & ~qsizetype(1);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
        for (qsizetype i = 0; i < whole; i += 2) {
            const char16_t unit =
                bigEndian ? char16_t(b[i] << 8 | b[i + 1]) : char16_t(b[i + 1] << 8 | b[i]);
            if (highSurrogate != 0) {
                if (QChar::isLowSurrogate(unit)) {
                    appendUtf8(out, QChar::surrogateToUcs4(highSurrogate, unit));
                    highSurrogate = 0;
                    continue;
                }
                // A high surrogate followed by anything but a low one marks one lost character.
                // The unit itself still goes through the checks below, since there is no continue.
                out += kNoCharacter;
                highSurrogate = 0;
            }
            if (QChar::isHighSurrogate(unit)) {
                highSurrogate = unit;
            } else if (QChar::isLowSurrogate(unit)) {
                out += kNoCharacter;
            } else {
                appendUtf8(out, unit);
            }
        }
        if (whole < bytes.size()) oddByte = bytes.sliced(whole);
        // At the end of the text, a dangling high surrogate or half unit becomes a single
        // kNoCharacter.
        if (last && (highSurrogate != 0 || !oddByte.isEmpty())) {
            out += kNoCharacter;
            highSurrogate = 0;
            oddByte.clear();
        }
    }
};

Utf8Survey surveyDevice(QIODevice& device) {
    Utf8Survey survey;
    QByteArray pending;
    for (;;) {
        const QByteArray piece = device.read(kPiece);
        const bool last = piece.isEmpty();
        pending += piece;
        pending.remove(0, surveyUtf8(pending, last, survey));
        // The walk stops early once the bytes are known to be invalid and a character of several
        // bytes has been seen. chosenEncoding then picks UTF-8 whatever follows, so reading on
        // would change nothing. An empty read also ends it.
        if (last || (!survey.valid && survey.multiByte)) return survey;
    }
}

TextEncoding chosenEncoding(std::optional<TextEncoding> given, std::optional<TextEncoding> marked,
                            const Utf8Survey& survey) {
    // A UTF-8 choice keeps the file's mark if it has one, so the mark's bytes are still accounted
    // for.
    if (given == TextEncoding::Utf8 || given == TextEncoding::Utf8WithBom) {
        return marked == TextEncoding::Utf8WithBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8;
    }
    // A given encoding wins over the mark, and the mark wins over the survey. All-ASCII bytes
    // count as valid and read as UTF-8; invalid bytes with no character of several bytes read as
    // Windows-1252.
    if (given) return *given;
    if (marked) return *marked;
    // A file of another encoding seldom holds a valid UTF-8 character of several bytes:
    // one that does is UTF-8 whose other rows were spoilt, and those rows are problems.
    return survey.valid || survey.multiByte ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

QString decoded(QByteArrayView bytes, TextEncoding encoding) {
    // UTF-16 reaches this point already turned into UTF-8, so fromUtf8 serves it too.
    return encoding == TextEncoding::Windows1252 ? fromWindows1252(bytes)
                                                 : QString::fromUtf8(bytes);
}

bool readsCleanly(QByteArrayView bytes, TextEncoding encoding) {
    // For UTF-16 files, the kNoCharacter byte fails this test, which makes a half character the
    // fault of its field.
    if (encoding != TextEncoding::Windows1252) return isValidUtf8(bytes);
    for (char c : bytes) {
        if (undefinedInWindows1252(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Adds a field as read; the first field that does not read cleanly is the record's fault.
void addField(CsvRecord& record, QByteArrayView bytes, TextEncoding encoding, bool textAfterQuote) {
    // The checks run in a fixed order: text after a quote, then a NUL, then the encoding. Only the
    // first faulty field of a record is kept, with its index. Every field is still added, decoded
    // and unguarded.
    QString fault;
    if (textAfterQuote) {
        fault = QStringLiteral("has text after the closing quote of its field");
    } else if (bytes.contains('\0')) {
        fault = QStringLiteral("holds a NUL character");
    } else if (!readsCleanly(bytes, encoding)) {
        fault = QStringLiteral("does not read cleanly as %1").arg(plainEncodingName(encoding));
    }
    if (!fault.isEmpty() && record.fault.isEmpty()) {
        record.fault = fault;
        record.faultField = int(record.fields.size());
    }
    record.fields << unguardedField(decoded(bytes, encoding));
}

enum class Parsed { Record, NeedMore, Unclosed };

// Reads the record at the start of `bytes`. Where the bytes end before the record does and
// more may follow, nothing is read: the caller reads more and asks again.
Parsed parseRecord(QByteArrayView bytes, bool atEnd, char separator, TextEncoding encoding,
                   CsvRecord& record, qsizetype& consumed) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype p = 0;
    bool blank = true;
    for (;;) {
        const qsizetype fieldStart = p;
        QByteArray quotedText;
        bool wasQuoted = false;
        // A field that opens with a quote runs to the quote that is not doubled; each doubled
        // quote adds one quote to the text.
        if (p < size && data[p] == kQuote) {
            wasQuoted = true;
            blank = false;
            ++p;
            for (;;) {
                const auto* quote =
                    static_cast<const char*>(memchr(data + p, kQuote, size_t(size - p)));
                // With no closing quote in the buffer, the record is either unclosed, at the end
                // of the file, or waits for more bytes.
                if (!quote) return atEnd ? Parsed::Unclosed : Parsed::NeedMore;
                const qsizetype q = quote - data;
                quotedText.append(data + p, q - p);
                // A quote as the last byte may be the first of a doubled pair, so the next byte
                // must be read before deciding.
                if (q + 1 >= size && !atEnd) return Parsed::NeedMore;
                if (q + 1 < size && data[q + 1] == kQuote) {
                    quotedText += kQuote;
                    p = q + 2;
                } else {
                    p = q + 1;
                    break;
                }
            }
            while (p < size && data[p] == ' ') ++p;  // blanks after the closing quote
        }
        const qsizetype restStart = p;
        while (p < size && data[p] != separator && data[p] != '\n' && data[p] != '\r') ++p;
        // A field that runs to the buffer's end may go on, and a CR as the last byte may be
        // followed by an LF. So the last record, if no line break ends it, is taken only once
        // atEnd is set.
        if (!atEnd && (p >= size || (data[p] == '\r' && p + 1 >= size))) return Parsed::NeedMore;
        if (p > restStart) blank = false;
        // "Ab"cd: where the quotes were meant to end is anybody's guess; shown as written.
        const bool textAfterQuote = wasQuoted && p > restStart;
        // Text after a closing quote keeps the field's raw bytes, quotes included: "Ab"cd is read
        // as "Ab"cd.
        const QByteArrayView text = !wasQuoted       ? bytes.sliced(restStart, p - restStart)
                                    : textAfterQuote ? bytes.sliced(fieldStart, p - fieldStart)
                                                     : QByteArrayView(quotedText);
        addField(record, text, encoding, textAfterQuote);
        // Reached only at the end of the file: the record ends without a line break.
        if (p >= size) break;
        if (data[p] == separator) {
            // A separator makes the line a record, so ",," gives three empty fields.
            blank = false;
            ++p;
            continue;
        }
        // CRLF ends a record as one break; a lone CR or LF ends it too.
        p += (data[p] == '\r' && p + 1 < size && data[p + 1] == '\n') ? 2 : 1;
        break;
    }
    consumed = p;
    // Blank means no quote, no separator and no text. The record comes back with no fields, and
    // next() still counts its row.
    if (blank) {  // an empty line holds no bottle
        record.fields.clear();
        record.fault.clear();
        record.faultField = -1;
    }
    return Parsed::Record;
}

}  // namespace

// Where a reader's text comes from: the file, opened anew by each reader, or the bytes held.
struct CsvFile::Reader::Stream {
    QFile file;
    QBuffer buffer;
    QIODevice* device = nullptr;
    std::optional<Utf16Reading> utf16;

    // The next piece of the text, UTF-16 as UTF-8; empty at the end.
    db::Result<QByteArray> read(qint64 size, const QString& name) {
        // When UTF-16 conversion gives nothing yet, from a single byte or a lone high surrogate,
        // the loop reads again. Only the end of the text then returns an empty piece, which is
        // what readMore takes as the end.
        for (;;) {
            QByteArray raw(size, Qt::Uninitialized);
            const qint64 got = device->read(raw.data(), size);
            if (got < 0) {
                return fileError(QStringLiteral("The file %1 cannot be read any further: %2")
                                     .arg(name, device->errorString()));
            }
            raw.truncate(got);
            if (!utf16) return raw;
            QByteArray text;
            utf16->add(raw, got == 0, text);
            if (!text.isEmpty() || got == 0) return text;
        }
    }
};

// Held bytes are read through a QBuffer when there is no path; otherwise the file is opened anew.
// A failure to open is kept in failure_, and next() returns it.
CsvFile::Reader::Reader(const CsvFile& file) : file_(&file), stream_(std::make_unique<Stream>()) {
    if (isUtf16(file.encoding_)) {
        stream_->utf16 = Utf16Reading{file.encoding_ == TextEncoding::Utf16BE, {}, 0};
    }
    if (file.path_.isEmpty()) {
        stream_->buffer.setData(file.bytes_);
        stream_->buffer.open(QIODevice::ReadOnly);
        stream_->device = &stream_->buffer;
    } else if (const platform::FileStatus refused =
                   platform::openRegularFile(stream_->file, file.path_)) {
        failure_ = fileError(
            QStringLiteral("The file %1 cannot be read: %2").arg(file.path_, refused->message));
        return;
    } else {
        stream_->device = &stream_->file;
    }
    // The mark's bytes are skipped whatever encoding was chosen, so they never reach the header.
    stream_->device->skip(file.markSize_);
}

CsvFile::Reader::Reader(Reader&&) noexcept = default;
CsvFile::Reader& CsvFile::Reader::operator=(Reader&&) noexcept = default;
CsvFile::Reader::~Reader() = default;

db::Status CsvFile::Reader::readMore() {
    // Bytes of records already returned are dropped, so buffer_ begins at the unfinished record
    // and parsing restarts at its first byte.
    buffer_.remove(0, position_);
    position_ = 0;
    // A record that spans many pieces is read in ever larger ones, so it is parsed only a
    // few times over.
    db::Result<QByteArray> piece =
        stream_->read(std::max<qint64>(kPiece, buffer_.size()), file_->name_);
    if (!piece) return piece.error();
    // An empty piece marks the end; the next parse then knows no more bytes follow.
    if (piece->isEmpty()) atEnd_ = true;
    buffer_ += *piece;
    return {};
}

db::Result<std::optional<CsvRecord>> CsvFile::Reader::next() {
    if (failure_) return *failure_;
    const auto fail = [this](db::Error error) {
        failure_ = error;
        return error;
    };
    for (;;) {
        const QByteArrayView rest = QByteArrayView(buffer_).sliced(position_);
        if (rest.isEmpty() && atEnd_) return std::optional<CsvRecord>();
        if (!rest.isEmpty()) {
            CsvRecord record;
            record.row = row_;
            qsizetype consumed = 0;
            const Parsed parsed =
                parseRecord(rest, atEnd_, file_->separator_, file_->encoding_, record, consumed);
            // A complete record longer than kLongestRecord is still refused, as overlong.
            if (parsed == Parsed::Record && consumed <= kLongestRecord) {
                position_ += consumed;
                ++row_;
                return std::optional<CsvRecord>(std::move(record));
            }
            // An unclosed quote is named so only while what is left is within the limit; past the
            // limit it is reported as an overlong row.
            if (parsed == Parsed::Unclosed && rest.size() <= kLongestRecord) {
                return fail(fileError(
                    QStringLiteral("Row %1: a quote opened there is never closed.").arg(row_)));
            }
            // A record still growing past the limit fails the reader, so a runaway quote cannot
            // pull the whole file into memory.
            if (parsed != Parsed::NeedMore || rest.size() > kLongestRecord) {
                return fail(overlongRecord(row_));
            }
        }
        // A read error, like the faults above, is kept by fail(), so every later call returns it
        // again.
        if (db::Status status = readMore(); status.failed()) return fail(status.error());
    }
}

CsvFile::Reader CsvFile::rows() const {
    Reader reader = records();
    (void)reader.next();  // the header, read as the file was opened
    return reader;
}

std::vector<TextEncoding> CsvFile::possibleEncodings() const {
    std::vector<TextEncoding> encodings = {
        mark_ == TextEncoding::Utf8WithBom ? TextEncoding::Utf8WithBom : TextEncoding::Utf8,
        TextEncoding::Windows1252};
    // A UTF-16 encoding is offered only when the file's mark shows it, just as settle refuses
    // UTF-16 for a file without that mark.
    if (mark_ && isUtf16(*mark_)) encodings.push_back(*mark_);
    return encodings;
}

db::Result<CsvFile> CsvFile::open(const QString& path, std::optional<TextEncoding> encoding) {
    QFile file;
    const QString name = QFileInfo(path).fileName();
    // Three cases get their own message: a file that does not exist, a regular file that cannot be
    // opened, and anything that is not a regular file. This QFile serves only settle; each reader
    // opens the path again.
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
    CsvFile csv;
    csv.path_ = path;
    csv.name_ = name;
    if (db::Status status = csv.settle(file, encoding); status.failed()) return status.error();
    return csv;
}

db::Result<CsvFile> CsvFile::fromBytes(QByteArray bytes, const QString& name,
                                       std::optional<TextEncoding> encoding) {
    CsvFile csv;
    csv.name_ = name;
    // The bytes stay in the CsvFile, and later readers read them through their own buffers.
    csv.bytes_ = std::move(bytes);
    QBuffer buffer;
    buffer.setData(csv.bytes_);
    buffer.open(QIODevice::ReadOnly);
    if (db::Status status = csv.settle(buffer, encoding); status.failed()) return status.error();
    return csv;
}

db::Status CsvFile::settle(QIODevice& device, std::optional<TextEncoding> given) {
    // peek() leaves the device where it is, so the mark is skipped on purpose below.
    mark_ = markOf(device.peek(3), markSize_);
    if (given && isUtf16(*given) && mark_ != given) {
        return fileError(QStringLiteral("The file %1 does not begin with the byte-order mark of "
                                        "%2: UTF-16 is read only from a file that has one.")
                             .arg(name_, encodingName(*given)));
    }
    // A UTF-16 file is not surveyed, and its validUtf8_ stays false.
    Utf8Survey survey{false, false};
    if (!(mark_ && isUtf16(*mark_))) {
        device.skip(markSize_);
        survey = surveyDevice(device);
    }
    validUtf8_ = survey.valid;
    encoding_ = chosenEncoding(given, mark_, survey);

    // A fresh reader reads from the start, since the survey has moved this device on.
    Reader reader = records();
    if (reader.failure_) return *reader.failure_;
    if (db::Status status = reader.readMore(); status.failed()) return status;
    // For UTF-16 the head is the converted UTF-8, so the binary test and separator guess see the
    // text and not its raw bytes.
    const QByteArrayView head =
        QByteArrayView(reader.buffer_).first(std::min(reader.buffer_.size(), kSniffSize));
    if (head.trimmed().isEmpty()) {
        return fileError(QStringLiteral("The file %1 is empty: it holds no bottles.").arg(name_));
    }
    if (looksBinary(head)) {
        return fileError(
            QStringLiteral("The file %1 is not a text file of bottles: it holds binary data.")
                .arg(name_));
    }
    // Set before the header is read, since the reader takes the separator from the file at each
    // record.
    separator_ = findSeparator(head);
    quoted_ = head.contains(kQuote);

    db::Result<std::optional<CsvRecord>> header = reader.next();
    if (!header) return header.error();
    header_ = header->value().fields;
    // Blank lines after the header are passed over; the first record that has fields ends the
    // check with success.
    for (;;) {
        db::Result<std::optional<CsvRecord>> record = reader.next();
        if (!record) return record.error();
        if (!record->has_value()) {
            return fileError(
                QStringLiteral("The file %1 has only a header and no bottles.").arg(name_));
        }
        if (!record->value().fields.isEmpty()) return {};
    }
}

}  // namespace vt::exchange
