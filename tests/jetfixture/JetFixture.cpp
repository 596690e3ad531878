/*
 * Builds a small Jet database file in memory from a JetDatabase description and writes it out.
 * Pages holds the file as whole pages; TableWriter encodes each table's rows with the value and
 * text encoders, places them through RowPages onto data and long-value pages, then writes a
 * usage-map page and the table definition. writeJetDatabase orders the work: the fixed leading
 * pages, each user table, then the catalog listing them, then the RC4-encoded header and optional
 * per-page encoding. The same file also supplies the sample cellar and reads a cellar from CSV.
 */
#include "JetFixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace vt::jetfixture {
namespace {

// ---- The two page formats ---------------------------------------------------------------

struct Format {
    bool jet4;
    int pageSize;
    int rowCountOffset;  // where a data page keeps its number of rows
    int columnsStart;    // where a table definition lists its columns
    int columnEntrySize;
};

// The entry sizes match the bytes writeColumnEntry fills: its Jet 3 entry ends with a 16-bit value
// at at + 16, so 18 bytes, and its Jet 4 entry with one at at + 23, so 25 bytes.
constexpr Format kJet3{false, 2048, 0x08, 43, 18};
constexpr Format kJet4{true, 4096, 0x0c, 63, 25};

constexpr unsigned int kHeaderKey = 0x6b39dac7;  // the fixed key the header page is encoded with
constexpr char kSystemTable = 0x53;
constexpr char kUserTable = 0x4e;
// Converted to int so QString::number in catalogRow gives a negative decimal that toInt in
// fixedValue accepts as a Long; the unsigned value would overflow toInt.
constexpr int kSystemFlags = int(0x80000002u);
constexpr int kTableObject = 1;
constexpr int kQueryObject = 5;
// The catalog's LvProp column takes this type by a cast; isFixed treats it as variable-length and
// fixedSize gives it 0.
constexpr unsigned char kOleType = 0x0B;

// Stores into bytes that must already exist; only the low 16 bits of value are kept, least
// significant byte first.
void put16(QByteArray& bytes, int at, int value) {
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char((value >> 8) & 0xff);
}

void put32(QByteArray& bytes, int at, qint64 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

void append16(QByteArray& bytes, int value) {
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

// RC4, with which the format encodes its header page and the pages of an encoded file.
void rc4(QByteArray& bytes, int from, int length, unsigned int key) {
    // Key scheduling repeats the four key bytes, taken least significant first, across the 256
    // state entries.
    std::array<unsigned char, 256> state{};
    for (int i = 0; i < 256; ++i) state[size_t(i)] = static_cast<unsigned char>(i);
    const unsigned char keyBytes[4] = {static_cast<unsigned char>(key & 0xff),
                                       static_cast<unsigned char>((key >> 8) & 0xff),
                                       static_cast<unsigned char>((key >> 16) & 0xff),
                                       static_cast<unsigned char>((key >> 24) & 0xff)};
    unsigned char j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<unsigned char>(j + keyBytes[i % 4] + state[size_t(i)]);
        std::swap(state[size_t(i)], state[j]);
    }
    unsigned char x = 0, y = 0;
    // Each byte is XORed in place with the next keystream byte, so running rc4 again with the same
    // key over the same span restores the bytes; unsigned char arithmetic gives the wraparound at
    // 256.
    for (int n = 0; n < length; ++n) {
        x = static_cast<unsigned char>(x + 1);
        y = static_cast<unsigned char>(state[x] + y);
        std::swap(state[x], state[y]);
        const unsigned char k = state[static_cast<unsigned char>(state[x] + state[y])];
        bytes[from + n] = char(static_cast<unsigned char>(bytes[from + n]) ^ k);
    }
}

// ---- Text in the file's encodings -------------------------------------------------------

// Code page 1252 from 0x80 to 0x9f; the other characters up to 0xff are those of Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Returns nullopt when c has no byte in the code page. Below 0x80 and from 0xa0 to 0xff the byte
// equals the code point; otherwise the table is searched and a match at index i gives byte 0x80 +
// i.
std::optional<char> cp1252Byte(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xa0 && u <= 0xff)) return char(u);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == u && u != 0) return char(0x80 + i);
    }
    return std::nullopt;
}

// Jet 3 writes one code-page byte per character and fails on any character outside it. Jet 4
// writes UTF-16LE unless compress is set and every character lies in 1..0xff; then it writes the
// two marker bytes 0xff 0xfe and one byte per character. Empty text with compress yields only the
// marker.
std::optional<QByteArray> encodeText(const QString& text, const Format& format, bool compress) {
    QByteArray bytes;
    if (!format.jet4) {
        for (QChar c : text) {
            const std::optional<char> byte = cp1252Byte(c);
            if (!byte) return std::nullopt;
            bytes.append(*byte);
        }
        return bytes;
    }
    bool oneByte = compress;
    for (QChar c : text) oneByte = oneByte && c.unicode() > 0 && c.unicode() <= 0xff;
    if (oneByte) {
        bytes.append(char(0xff));
        bytes.append(char(0xfe));
        for (QChar c : text) bytes.append(char(c.unicode()));
        return bytes;
    }
    for (QChar c : text) append16(bytes, c.unicode());
    return bytes;
}

// ---- Values -----------------------------------------------------------------------------

bool isFixed(JetType type) {
    // YesNo counts as fixed here but has fixedSize 0, so it takes no room in a row's fixed part.
    return type != JetType::Text && type != JetType::Memo && type != JetType(kOleType);
}

int fixedSize(JetType type) {
    switch (type) {
        case JetType::Byte:
            return 1;
        case JetType::Integer:
            return 2;
        case JetType::Long:
        case JetType::Single:
            return 4;
        case JetType::Currency:
        case JetType::Double:
        case JetType::DateTime:
            return 8;
        default:
            return 0;
    }
}

int columnLength(const JetColumn& column, const Format& format) {
    // Jet 4 text is declared in bytes at two per character, e.g. a Text 50 column declares 100;
    // Jet 3 declares one byte per character.
    if (column.type == JetType::Text) return format.jet4 ? column.length * 2 : column.length;
    return fixedSize(column.type);
}

// Currency: the amount in ten-thousandths, read exactly from its decimal text.
std::optional<qint64> currencyUnits(const QString& text) {
    QString digits = text.trimmed();
    const bool negative = digits.startsWith(u'-');
    if (negative) digits.remove(0, 1);
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // At most four decimals are accepted and a bare "." or empty text fails. '19.99' splits into
    // '19' and '99', the fraction pads to '9900', giving 199900; the sign is removed first, so
    // '-0.07' gives -700.
    if (fraction.size() > 4 || (whole.isEmpty() && fraction.isEmpty())) return std::nullopt;
    fraction = fraction.leftJustified(4, u'0');
    bool ok1 = true, ok2 = true;
    const qint64 units =
        (whole.isEmpty() ? 0 : whole.toLongLong(&ok1)) * 10000 + fraction.toLongLong(&ok2);
    if (!ok1 || !ok2) return std::nullopt;
    return negative ? -units : units;
}

// Accepts a date with time or a bare date at midnight, and counts days from 1899-12-30 with the
// time as a fraction, e.g. '1995-03-04 10:30:00' gives 34762.4375.
std::optional<double> jetDate(const QString& text) {
    QDateTime when = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!when.isValid()) {
        when =
            QDateTime(QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    }
    if (!when.isValid()) return std::nullopt;
    const qint64 days = QDate(1899, 12, 30).daysTo(when.date());
    const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
    // Before the base day the whole part counts back and the fraction still counts forward.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

// Copies the value's in-memory bytes in the host's byte order.
template <typename T>
QByteArray rawBytes(T value) {
    QByteArray bytes(sizeof(T), '\0');
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

std::optional<bool> yesNo(const QString& text) {
    // Case-insensitive after trimming; both 1 and -1 mean yes, and any other text, empty included,
    // gives nullopt so the row fails.
    const QString t = text.trimmed().toLower();
    if (t == u"1" || t == u"-1" || t == u"true" || t == u"yes") return true;
    if (t == u"0" || t == u"false" || t == u"no") return false;
    return std::nullopt;
}

// Byte and Integer are range-checked before narrowing; Long relies on toInt, which fails on
// overflow; Currency and DateTime use their own parsers. A type with no fixed encoding gives
// nullopt.
std::optional<QByteArray> fixedValue(JetType type, const QString& text) {
    bool ok = false;
    switch (type) {
        case JetType::Byte: {
            const int v = text.trimmed().toInt(&ok);
            if (!ok || v < 0 || v > 255) return std::nullopt;
            return rawBytes(quint8(v));
        }
        case JetType::Integer: {
            const int v = text.trimmed().toInt(&ok);
            if (!ok || v < -32768 || v > 32767) return std::nullopt;
            return rawBytes(qint16(v));
        }
        case JetType::Long: {
            const qint32 v = text.trimmed().toInt(&ok);
            return ok ? std::optional(rawBytes(v)) : std::nullopt;
        }
        case JetType::Single: {
            const float v = text.trimmed().toFloat(&ok);
            return ok ? std::optional(rawBytes(v)) : std::nullopt;
        }
        case JetType::Double: {
            const double v = text.trimmed().toDouble(&ok);
            return ok ? std::optional(rawBytes(v)) : std::nullopt;
        }
        case JetType::Currency: {
            const std::optional<qint64> units = currencyUnits(text);
            return units ? std::optional(rawBytes(*units)) : std::nullopt;
        }
        case JetType::DateTime: {
            const std::optional<double> days = jetDate(text);
            return days ? std::optional(rawBytes(*days)) : std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// ---- The file as pages ------------------------------------------------------------------

class Pages {
public:
    // Only a reference to format is kept, so the Format must outlive this object. add appends a
    // zeroed page and returns its number; set overwrites one page of the single byte array in
    // place.
    explicit Pages(const Format& format) : format_(format) {}

    int add() {
        bytes_.append(QByteArray(format_.pageSize, '\0'));
        return count() - 1;
    }
    int count() const { return int(bytes_.size() / format_.pageSize); }
    QByteArray page(int n) const {
        return bytes_.mid(qsizetype(n) * format_.pageSize, format_.pageSize);
    }
    void set(int n, const QByteArray& page) {
        bytes_.replace(qsizetype(n) * format_.pageSize, format_.pageSize, page);
    }
    QByteArray& all() { return bytes_; }

private:
    const Format& format_;
    QByteArray bytes_;
};

// A page of rows (data or long values), filled from its end towards its header.
class RowPage {
public:
    // Rows are stacked downward from the page end, so top_ starts at pageSize. The first byte is
    // the one DamagedJet reads as a data page, and the owner goes at offset 4.
    RowPage(const Format& format, int number, qint64 owner)
        : format_(format), number_(number), bytes_(format.pageSize, '\0') {
        bytes_[0] = 0x01;
        bytes_[1] = 0x01;
        put32(bytes_, 4, owner);
        top_ = format.pageSize;
    }

    int number() const { return number_; }
    int rows() const { return rows_; }
    // Room must remain above the row for the count and an offset table with one more entry. E.g.
    // an empty Jet 4 page has top 4096 and needs 12 + 2 + 2 = 16 bytes of header, so rows up to
    // 4080 bytes fit, equal to RowPages::room.
    bool fits(qsizetype length) const {
        return top_ - length >= format_.rowCountOffset + 2 + 2 * (rows_ + 1);
    }
    // The row's pointer: page number and row number in one.
    qint64 add(const QByteArray& row) {
        // Does not check fits; callers must. Offsets follow the count, one 16-bit entry per row in
        // insertion order, and offset 2 gets the gap between the table's end and the lowest row.
        // The pointer keeps the row index in the low byte and the page above it, e.g. row 3 on
        // page 7 is 0x703.
        top_ -= int(row.size());
        bytes_.replace(top_, row.size(), row);
        put16(bytes_, format_.rowCountOffset + 2 + 2 * rows_, top_);
        ++rows_;
        put16(bytes_, format_.rowCountOffset, rows_);
        put16(bytes_, 2, top_ - (format_.rowCountOffset + 2 + 2 * rows_));
        return (qint64(number_) << 8) | (rows_ - 1);
    }
    const QByteArray& bytes() const { return bytes_; }

private:
    const Format& format_;
    int number_;
    QByteArray bytes_;
    int top_ = 0;
    int rows_ = 0;
};

// Rows placed on pages of their own kind, a new page when the last is full.
class RowPages {
public:
    RowPages(const Format& format, Pages& pages, qint64 owner)
        : format_(format), pages_(pages), owner_(owner) {}

    // Only the last page is tried, so rows stay in order and earlier pages are never refilled; a
    // row longer than room() cannot fit even a new page, which writeRows checks before calling.
    qint64 add(const QByteArray& row) {
        if (open_.empty() || !open_.back().fits(row.size())) {
            open_.emplace_back(format_, pages_.add(), owner_);
        }
        return open_.back().add(row);
    }
    // Room for one row on an empty page.
    int room() const { return format_.pageSize - format_.rowCountOffset - 4; }
    // Rows live in the RowPage buffers until here; the page reserved by pages_.add() stays zeroed
    // until flush copies them in.
    void flush() {
        for (const RowPage& page : open_) pages_.set(page.number(), page.bytes());
    }
    QList<int> numbers() const {
        QList<int> numbers;
        for (const RowPage& page : open_) numbers << page.number();
        return numbers;
    }

private:
    const Format& format_;
    Pages& pages_;
    qint64 owner_;
    std::vector<RowPage> open_;
};

// ---- Tables -----------------------------------------------------------------------------

struct Layout {
    QList<int> fixedOffset;  // per column, in the fixed part of a row
    QList<int> varIndex;     // per column, among the variable-length columns
    int fixedLength = 0;
    int varCount = 0;
};

// Fixed columns take consecutive offsets and variable columns consecutive indexes, each list
// holding 0 for columns of the other kind. E.g. Text, Currency, Integer, Memo gives fixed offsets
// 0, 0, 8, 0, var indexes 0, 0, 0, 1, fixedLength 10 and varCount 2.
Layout layoutOf(const QList<JetColumn>& columns) {
    Layout layout;
    for (const JetColumn& column : columns) {
        layout.fixedOffset << (isFixed(column.type) ? layout.fixedLength : 0);
        layout.varIndex << (isFixed(column.type) ? 0 : layout.varCount);
        if (isFixed(column.type)) {
            layout.fixedLength += fixedSize(column.type);
        } else {
            ++layout.varCount;
        }
    }
    return layout;
}

// Writes one table. Rows go to data pages and memo text to long-value pages, both are flushed,
// then a map page and finally the definition at tdefPage, which needs the map's row pointers.
class TableWriter {
public:
    // Data pages are owned by the definition page and long-value pages by a separate constant, so
    // a scan of owners tells them apart. The table, database and pages are held by reference and
    // must outlive the writer.
    TableWriter(const Format& format, const JetDatabase& database, Pages& pages, int tdefPage,
                const JetTable& table)
        : format_(format),
          database_(database),
          pages_(pages),
          tdefPage_(tdefPage),
          table_(table),
          layout_(layoutOf(table.columns)),
          data_(format, pages, tdefPage),
          longValues_(format, pages, 0x4c41564c /* "LVAL" */) {}

    // Returns nullopt on success, or the first failure's message; pages added before a failure
    // stay in Pages.
    std::optional<QString> writeRows() {
        for (qsizetype r = 0; r < table_.rows.size(); ++r) {
            const std::optional<QByteArray> row = encodeRow(table_.rows[r], r);
            if (!row) return failure_;
            if (row->size() > data_.room()) {
                return QStringLiteral("Row %1 of table %2 is too long for a page.")
                    .arg(r + 1)
                    .arg(table_.name);
            }
            data_.add(*row);
        }
        data_.flush();
        longValues_.flush();
        return writeMapsAndDefinition();
    }

private:
    struct Field {
        bool null = true;
        QByteArray bytes;
    };

    // Values missing at the end of a row count as null. The null mask keeps one bit per column,
    // set when the value is present, so null columns and YesNo 'no' leave it clear; e.g. 10
    // columns take 2 mask bytes.
    std::optional<QByteArray> encodeRow(const JetRow& values, qsizetype rowIndex) {
        const qsizetype n = table_.columns.size();
        if (values.size() > n) {
            failure_ = QStringLiteral("Row %1 of table %2 has more values than columns.")
                           .arg(rowIndex + 1)
                           .arg(table_.name);
            return std::nullopt;
        }
        QList<Field> fields(n);
        QByteArray nullMask((n + 7) / 8, '\0');
        for (qsizetype i = 0; i < n; ++i) {
            const JetValue value = i < values.size() ? values[i] : std::nullopt;
            if (!value) continue;
            std::optional<Field> field = encodeField(table_.columns[i], *value);
            if (!field) {
                failure_ = QStringLiteral("The value '%1' of column %2 in row %3 does not fit.")
                               .arg(*value, table_.columns[i].name)
                               .arg(rowIndex + 1);
                return std::nullopt;
            }
            fields[i] = *field;
            if (!field->null) nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
        }
        return format_.jet4 ? packJet4(fields, nullMask) : packJet3(fields, nullMask);
    }

    // Text longer than the column's length in characters fails; memo text is never compressed,
    // whatever compressText says.
    std::optional<Field> encodeField(const JetColumn& column, const QString& value) {
        Field field;
        field.null = false;
        if (column.type == JetType::YesNo) {
            const std::optional<bool> yes = yesNo(value);
            if (!yes) return std::nullopt;
            field.null = !*yes;  // a yes/no value lives in the null mask
            return field;
        }
        if (column.type == JetType::Text) {
            if (value.size() > column.length) return std::nullopt;
            std::optional<QByteArray> bytes = encodeText(value, format_, database_.compressText);
            if (!bytes) return std::nullopt;
            field.bytes = *bytes;
            return field;
        }
        if (column.type == JetType::Memo) {
            std::optional<QByteArray> bytes = encodeText(value, format_, false);
            if (!bytes) return std::nullopt;
            field.bytes = memoField(*bytes);
            return field;
        }
        std::optional<QByteArray> bytes = fixedValue(column.type, value);
        if (!bytes) return std::nullopt;
        field.bytes = *bytes;
        return field;
    }

    // The twelve bytes a row holds for a memo; the text itself lies on long-value pages,
    // in one row when it fits a page and otherwise in a chain of rows.
    QByteArray memoField(const QByteArray& text) {
        QByteArray field(12, '\0');
        const qint64 length = text.size();
        // A short text's length word carries the 0x40000000 flag, as with "Short note" in Jet 3:
        // 10 bytes. Chunks are 4 bytes shorter than room() to leave space for each row's
        // next-pointer, e.g. 4076 bytes in Jet 4.
        if (length <= longValues_.room()) {
            put32(field, 0, length | 0x40000000);
            put32(field, 4, longValues_.add(text));
            return field;
        }
        const int chunk = longValues_.room() - 4;
        QList<QByteArray> pieces;
        for (qsizetype at = 0; at < text.size(); at += chunk) pieces << text.mid(at, chunk);
        qint64 next = 0;
        // Pieces are added from last to first so each row can point at the one placed before it;
        // the last piece points at 0 and next ends as the pointer to the first piece.
        for (qsizetype i = pieces.size() - 1; i >= 0; --i) {
            QByteArray row(4, '\0');
            put32(row, 0, next);
            next = longValues_.add(row + pieces[i]);
        }
        put32(field, 0, length);
        put32(field, 4, next);
        return field;
    }

    // Null fixed columns stay zero-filled in their slot, so later offsets do not move.
    QByteArray fixedPart(const QList<Field>& fields) const {
        QByteArray fixed(layout_.fixedLength, '\0');
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (!isFixed(table_.columns[i].type) || fields[i].null) continue;
            fixed.replace(layout_.fixedOffset[i], fields[i].bytes.size(), fields[i].bytes);
        }
        return fixed;
    }

    // Variable-length values in column order, with where each starts in the row.
    QList<int> appendVariable(QByteArray& row, const QList<Field>& fields) const {
        // A null variable column still records an offset, equal to the next one, so its length
        // reads as zero.
        QList<int> offsets;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (isFixed(table_.columns[i].type)) continue;
            offsets << int(row.size());
            if (!fields[i].null) row.append(fields[i].bytes);
        }
        return offsets;
    }

    // Layout: 16-bit column count, fixed part, variable data, end of data, the variable offsets in
    // reverse column order, their count, then the null mask. E.g. one Text column holding 'ab' in
    // uncompressed UTF-16: count 2 bytes, data 2..5, end 6, offset 2, count 1 and a 1-byte mask,
    // 13 bytes in all.
    QByteArray packJet4(const QList<Field>& fields, const QByteArray& nullMask) const {
        QByteArray row;
        append16(row, int(fields.size()));
        row.append(fixedPart(fields));
        const QList<int> offsets = appendVariable(row, fields);
        append16(row, int(row.size()));  // end of the data
        for (qsizetype i = offsets.size() - 1; i >= 0; --i) append16(row, offsets[i]);
        append16(row, int(offsets.size()));
        return row + nullMask;
    }

    // Jet 3 keeps one byte per offset; a jump table says where offsets pass 256, 512, ...
    QByteArray packJet3(const QList<Field>& fields, const QByteArray& nullMask) const {
        // The column count, like every offset here, is kept in one byte.
        QByteArray row;
        row.append(char(fields.size()));
        row.append(fixedPart(fields));
        QList<int> offsets = appendVariable(row, fields);
        const int end = int(row.size());
        offsets << end;
        const int tail = 1 + int(offsets.size()) - 1 + 1 + int(nullMask.size());
        int jumps = 0;
        for (;;) {
            // The number of 256-byte boundaries depends on the jump table's own length, so it is
            // recomputed until stable. E.g. end 300 and tail 5: (300 + 5 - 1) / 256 = 1, then (300
            // + 5 + 1 - 1) / 256 = 1, so one entry.
            const int next = (end + tail + jumps - 1) / 256;
            if (next == jumps) break;
            jumps = next;
        }
        for (qsizetype i = offsets.size() - 1; i >= 0; --i) row.append(char(offsets[i] & 0xff));
        QByteArray table;  // the entry nearest the count of columns comes first
        // Entry k is the index of the first offset at or past (k + 1) times 256.
        for (int k = 0; k < end / 256; ++k) {
            int first = 0;
            while (offsets[first] < (k + 1) * 256) ++first;
            table.prepend(char(first));
        }
        if (end / 256 < jumps) table.prepend(char(0xff));  // the entry the length implies
        row.append(table);
        row.append(char(offsets.size() - 1));
        return row + nullMask;
    }

    // The map leaves byte 0 zero, stores the first data page at 1, then sets one bit per data page
    // counted from it. E.g. data pages 5 and 6 give a 6-byte map with bits 0 and 1 of byte 5 set;
    // a table with no rows gets page 0 and no bits.
    std::optional<QString> writeMapsAndDefinition() {
        const QList<int> dataPages = data_.numbers();
        const int first = dataPages.isEmpty() ? 0 : dataPages.first();
        const int last = dataPages.isEmpty() ? 0 : dataPages.last();
        QByteArray usage(5 + (last - first) / 8 + 1, '\0');
        put32(usage, 1, first);
        for (int page : dataPages) {
            const int bit = page - first;
            usage[5 + bit / 8] = char(usage[5 + bit / 8] | (1 << (bit % 8)));
        }
        RowPage maps(format_, pages_.add(), 0);
        // The extra 8 bytes cover the 6-byte free-space row and its 2-byte offset entry, so fits
        // checks both rows at once.
        if (!maps.fits(usage.size() + 8)) {
            return QStringLiteral("Table %1 spans more pages than one usage map holds.")
                .arg(table_.name);
        }
        const qint64 usageRow = maps.add(usage);
        const qint64 freeRow = maps.add(QByteArray(6, '\0'));
        pages_.set(maps.number(), maps.bytes());
        pages_.set(tdefPage_, definition(usageRow, freeRow));
        return std::nullopt;
    }

    // The row count goes at 16 in Jet 4 or 12 in Jet 3; from typeAt follow the system or user
    // kind, chosen by the MSys name prefix, the column count, the variable count, the column count
    // again and the two map pointers. Entries start at columnsStart, then each name after a 16-bit
    // (Jet 4) or 8-bit (Jet 3) length; offset 8 gets the bytes used past 8 and, in Jet 4, offset 2
    // the free space.
    QByteArray definition(qint64 usageRow, qint64 freeRow) const {
        QByteArray page(format_.pageSize, '\0');
        page[0] = 0x02;
        page[1] = 0x01;
        if (!format_.jet4) {
            page[2] = 'V';
            page[3] = 'C';
        }
        const int rowsAt = format_.jet4 ? 16 : 12;
        const int typeAt = format_.jet4 ? 40 : 20;
        put32(page, rowsAt, table_.rows.size());
        const bool system = table_.name.startsWith(QStringLiteral("MSys"));
        page[typeAt] = system ? kSystemTable : kUserTable;
        const int n = int(table_.columns.size());
        put16(page, typeAt + 1, n);
        put16(page, typeAt + 3, layout_.varCount);
        put16(page, typeAt + 5, n);
        put32(page, typeAt + 15, usageRow);
        put32(page, typeAt + 19, freeRow);
        int at = format_.columnsStart;
        for (int i = 0; i < n; ++i) {
            writeColumnEntry(page, at, i);
            at += format_.columnEntrySize;
        }
        for (const JetColumn& column : table_.columns) {
            const QByteArray name = *encodeText(column.name, format_, false);
            if (format_.jet4) {
                put16(page, at, int(name.size()));
                at += 2;
            } else {
                page[at++] = char(name.size());
            }
            page.replace(at, name.size(), name);
            at += int(name.size());
        }
        put32(page, 8, at - 8);
        if (format_.jet4) put16(page, 2, format_.pageSize - at - 8);
        return page;
    }

    // The column's index is written twice with its variable index between them. The flags byte has
    // 0x01 only for fixed columns and 0x02 always; in Jet 4 the byte after it is 1 for text and
    // memo columns when compressText is set.
    void writeColumnEntry(QByteArray& page, int at, int i) const {
        const JetColumn& column = table_.columns[i];
        const bool text = column.type == JetType::Text || column.type == JetType::Memo;
        const int flags = (isFixed(column.type) ? 0x01 : 0) | 0x02;
        page[at] = char(column.type);
        if (format_.jet4) {
            put16(page, at + 5, i);
            put16(page, at + 7, layout_.varIndex[i]);
            put16(page, at + 9, i);
            if (text) put16(page, at + 11, 0x409);
            if (column.type == JetType::Currency) page[at + 11] = 19, page[at + 12] = 4;
            page[at + 15] = char(flags);
            page[at + 16] = char(text && database_.compressText ? 0x01 : 0);
            put16(page, at + 21, layout_.fixedOffset[i]);
            put16(page, at + 23, columnLength(column, format_));
        } else {
            put16(page, at + 1, i);
            put16(page, at + 3, layout_.varIndex[i]);
            put16(page, at + 5, i);
            if (text) put16(page, at + 7, 0x409), put16(page, at + 9, 1252);
            if (column.type == JetType::Currency) page[at + 9] = 19, page[at + 10] = 4;
            page[at + 13] = char(flags);
            put16(page, at + 14, layout_.fixedOffset[i]);
            put16(page, at + 16, columnLength(column, format_));
        }
    }

    const Format& format_;
    const JetDatabase& database_;
    Pages& pages_;
    int tdefPage_;
    const JetTable& table_;
    Layout layout_;
    RowPages data_;
    RowPages longValues_;
    QString failure_;
};

// ---- The catalog and the header ---------------------------------------------------------

JetTable catalogTable() {
    // The values catalogRow builds follow this column order; LvProp is always left null.
    JetTable catalog;
    catalog.name = QStringLiteral("MSysObjects");
    catalog.columns = {{QStringLiteral("Id"), JetType::Long, 0},
                       {QStringLiteral("ParentId"), JetType::Long, 0},
                       {QStringLiteral("Name"), JetType::Text, 128},
                       {QStringLiteral("Type"), JetType::Integer, 0},
                       {QStringLiteral("Flags"), JetType::Long, 0},
                       {QStringLiteral("LvProp"), JetType(kOleType), 0}};
    return catalog;
}

// ParentId is the same value on every row; Id is the definition page for tables and 0x100 plus the
// index for queries.
JetRow catalogRow(qint64 id, const QString& name, int type, int flags) {
    return {QString::number(id),   QStringLiteral("251658241"), name,
            QString::number(type), QString::number(flags),      std::nullopt};
}

// The password is UTF-16 in Jet 4 or Latin-1 in Jet 3, cut to 40 or 20 bytes at 0x42; the encoded
// span from 0x18, 128 or 126 bytes, covers the page key at 0x3e and the password.
QByteArray headerPage(const Format& format, const JetDatabase& database) {
    QByteArray page(format.pageSize, '\0');
    page[1] = 0x01;
    page.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    page[0x14] = format.jet4 ? 0x01 : 0x00;
    put16(page, format.jet4 ? 0x6e : 0x3a, 0x409);
    put16(page, 0x3c, 1252);
    put32(page, 0x3e, database.pageKey);
    const QByteArray password =
        format.jet4 ? *encodeText(database.password, format, false) : database.password.toLatin1();
    page.replace(0x42, std::min<qsizetype>(password.size(), format.jet4 ? 40 : 20),
                 password.left(format.jet4 ? 40 : 20));
    rc4(page, 0x18, format.jet4 ? 128 : 126, kHeaderKey);
    return page;
}

}  // namespace

// Pages are laid out as header 0, an empty file map 1 and the catalog definition 2, then per table
// its definition, data, long-value and map pages. The catalog is written last because its rows
// name the tables' definition pages. QSaveFile replaces path only on commit, so a failed write
// leaves no partial file.
std::optional<QString> writeJetDatabase(const QString& path, const JetDatabase& database) {
    const Format& format = database.version == JetVersion::Jet4 ? kJet4 : kJet3;
    Pages pages(format);
    pages.add();                          // the header
    const int globalMap = pages.add();    // the file's own usage map: no rows
    const int catalogPage = pages.add();  // the catalog's definition is always page 2
    // A RowPage with no rows gives a page with only its header fields set.
    RowPage blank(format, globalMap, 0);
    pages.set(globalMap, blank.bytes());

    JetTable catalog = catalogTable();
    // The catalog lists itself first, on page 2.
    catalog.rows << catalogRow(catalogPage, catalog.name, kTableObject, kSystemFlags);
    for (const JetTable& table : database.tables) {
        const int tdef = pages.add();
        TableWriter writer(format, database, pages, tdef, table);
        if (std::optional<QString> failure = writer.writeRows()) return failure;
        catalog.rows << catalogRow(tdef, table.name, kTableObject, 0);
    }
    for (qsizetype i = 0; i < database.queries.size(); ++i) {
        // Queries get only a catalog row; no definition page is written for them.
        catalog.rows << catalogRow(0x100 + i, database.queries[i], kQueryObject, 0);
    }
    TableWriter catalogWriter(format, database, pages, catalogPage, catalog);
    if (std::optional<QString> failure = catalogWriter.writeRows()) return failure;

    pages.set(0, headerPage(format, database));
    if (database.pageKey) {
        for (int n = 1; n < pages.count(); ++n) {
            // Each page has its own key, e.g. page 3 uses pageKey XOR 3; a zero pageKey leaves
            // every page plain.
            rc4(pages.all(), n * format.pageSize, format.pageSize, database.pageKey ^ unsigned(n));
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pages.all()) != pages.all().size() ||
        !file.commit()) {
        return QStringLiteral("Couldn't write '%1': %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

// The sixteen columns shared by the sample cellar and readCellarCsv; sample rows give values in
// this order.
QList<JetColumn> cellarJetColumns() {
    return {{QStringLiteral("Type"), JetType::Text, 50},
            {QStringLiteral("Winery"), JetType::Text, 255},
            {QStringLiteral("Year"), JetType::Text, 4},
            {QStringLiteral("Appelation"), JetType::Text, 255},
            {QStringLiteral("PurchasePlace"), JetType::Text, 255},
            {QStringLiteral("Cost"), JetType::Currency, 0},
            {QStringLiteral("Stock"), JetType::Integer, 0},
            {QStringLiteral("PDate"), JetType::DateTime, 0},
            {QStringLiteral("value"), JetType::Currency, 0},
            {QStringLiteral("TasteLocation"), JetType::Text, 255},
            {QStringLiteral("Comments"), JetType::Memo, 0},
            {QStringLiteral("Rating"), JetType::Integer, 0},
            {QStringLiteral("Mature"), JetType::Text, 4},
            {QStringLiteral("Cellar"), JetType::Text, 20},
            {QStringLiteral("TotalCost"), JetType::Currency, 0},
            {QStringLiteral("TotalValue"), JetType::Currency, 0}};
}

QStringList cellarJetQueries() {
    return {QStringLiteral("TotalStock"), QStringLiteral("totalcost"),
            QStringLiteral("TotalValue")};
}

// 23 characters repeated 300 times: 6900 bytes in Jet 3 and 13800 in Jet 4, both too long for one
// long-value row, so the memo is always chained.
QString sampleLongNote() {
    return QStringLiteral("Tr\u00e8s bon, \u201cd\u00e9licieux\u201d. ").repeated(300);
}

JetDatabase sampleJetCellar(JetVersion version) {
    JetDatabase database;
    database.version = version;
    database.queries = cellarJetQueries();
    JetTable table{QStringLiteral("cabernet"), cellarJetColumns(), {}};
    const auto v = [](const char* text) { return JetValue(QString::fromUtf8(text)); };
    const JetValue null;
    // The rows cover a full row with the chained memo, a mostly null row, a row with only Cellar
    // set, and one with a bare date and the short memo. Its Winery holds a character above 0xff,
    // so in Jet 4 it stays UTF-16 even with compressText.
    table.rows = {
        {v("Cabernet Sauvignon"), v("Ch\u00e2teau Montelena"), v("1990"), v("Napa Valley"),
         v("Wine Shop"), v("30.25"), v("2"), v("1995-03-04 10:30:00"), v("45.10"), v("Home"),
         sampleLongNote(), v("92"), v("2000"), v("A1"), v("999"), v("1")},
        {v("Pinot Noir"), v("Acacia"), v("1995"), null, null, v("0.07"), v("3"), null, null, null,
         null, null, null, null, null, null},
        {null, null, null, null, null, null, null, null, null, null, null, null, null, v("B2"),
         null, null},
        {v("Riesling"), v("Weingut M\u00fcller \u2013 St\u00e4nder"), v("2001"), v("Mosel"),
         v("Caf\u00e9"), v("19.99"), v("12"), v("2002-11-30"), v("25"), null, v("Short note"),
         v("88"), v("2010"), v("Rack 7"), null, null},
    };
    database.tables << table;
    return database;
}

namespace {

// One CSV record from `at`: fields in double quotes may hold commas, quotes ("") and line
// breaks.
QStringList csvRecord(const QString& text, qsizetype& at) {
    // Advances at past the line break ending the record, a CRLF counting as one; an empty line
    // yields one empty field, and a quote opens quoting anywhere in a field.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (quoted) {
            if (c == u'"' && at + 1 < text.size() && text[at + 1] == u'"') {
                field += u'"';
                ++at;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n') ++at;
            ++at;
            break;
        } else {
            field += c;
        }
    }
    fields << field;
    return fields;
}

}  // namespace

// Header names match cellar columns case-insensitively after trimming; unmatched names give -1 and
// their fields are dropped, and a column named twice takes the later field. Empty fields stay
// null, and a header naming no cellar column is an error.
std::optional<QString> readCellarCsv(const QString& path, JetTable& table) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("Couldn't read '%1': %2").arg(path, file.errorString());
    }
    QString text = QString::fromUtf8(file.readAll());
    // A leading byte-order mark would otherwise join the first header name and stop it matching.
    if (text.startsWith(QChar(0xfeff))) text.remove(0, 1);
    table.name = QStringLiteral("cabernet");
    table.columns = cellarJetColumns();
    qsizetype at = 0;
    const QStringList header = csvRecord(text, at);
    QList<int> target;
    for (const QString& name : header) {
        int found = -1;
        for (int i = 0; i < table.columns.size(); ++i) {
            if (table.columns[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) found = i;
        }
        target << found;
    }
    if (std::all_of(target.begin(), target.end(), [](int t) { return t < 0; })) {
        return QStringLiteral("'%1' names no column of the cellar.").arg(path);
    }
    while (at < text.size()) {
        const QStringList fields = csvRecord(text, at);
        // A blank line comes back as one empty field and adds no row.
        if (fields.size() == 1 && fields[0].isEmpty()) continue;
        JetRow row(table.columns.size());
        for (qsizetype i = 0; i < fields.size() && i < target.size(); ++i) {
            if (target[i] >= 0 && !fields[i].isEmpty()) row[target[i]] = fields[i];
        }
        table.rows << row;
    }
    return std::nullopt;
}

}  // namespace vt::jetfixture
