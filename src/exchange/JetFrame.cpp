/*
 * Writes and reads the stream between vintrove-jet-read and the program. Every record begins with
 * a one-byte tag, and every number is little-endian. JetFrameReader collects bytes with append(),
 * and next() parses one record at a time from at_. A record that has not fully arrived gives
 * Incomplete without moving at_, so the next call parses it again from its tag. Once End, Refusal
 * or Broken has come, the reader stays finished and repeats that item.
 */
#include "exchange/JetFrame.h"

#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

namespace vt::exchange {
namespace {

// The tags of the start, row, end and refusal records.
constexpr char kStartTag = 'H';
constexpr char kRowTag = 'R';
constexpr char kEndTag = 'E';
constexpr char kRefusalTag = 'X';
// Consumed bytes are dropped from the front once this many have gathered.
constexpr qsizetype kCompactAfter = 1 << 20;

template <typename T>
void put(QByteArray& out, T value) {
    // Every number is written little-endian, whatever the host's byte order.
    const T little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void putBytes(QByteArray& out, const QByteArray& bytes) {
    // Text goes as a 32-bit byte count followed by its bytes.
    put<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

void putValue(QByteArray& out, JetKind kind, const JetValue& value) {
    // Each value is a presence byte (0 for null, 1 for present) followed, only when present, by a
    // payload whose form depends on the column's kind.
    out.append(char(value.null ? 0 : 1));
    if (value.null) return;
    switch (kind) {
        case JetKind::Currency:
            put<qint64>(out, value.units);
            break;
        case JetKind::DateTime: {
            quint64 bits = 0;
            // The double's raw bits are sent, so the reader gets back exactly the same value.
            std::memcpy(&bits, &value.days, sizeof bits);
            put<quint64>(out, bits);
            break;
        }
        case JetKind::YesNo:
            out.append(char(value.yes ? 1 : 0));
            break;
        default:
            putBytes(out, value.text.toUtf8().left(kJetMaxValueBytes));
    }
}

// Reads fixed pieces from the unread part of the buffer; `whole` turns false when the bytes
// run out, and the record is then tried again when more have come.
class Cursor {
public:
    Cursor(const QByteArray& bytes, qsizetype at) : bytes_(bytes), at_(at) {}

    bool whole() const { return whole_; }
    qsizetype at() const { return at_; }

    const char* take(qsizetype count) {
        // Once one take fails, every later one fails too, so a record can be read in full and
        // checked once at the end.
        if (!whole_ || count < 0 || bytes_.size() - at_ < count) {
            whole_ = false;
            return nullptr;
        }
        const char* start = bytes_.constData() + at_;
        at_ += count;
        return start;
    }

    template <typename T>
    T number() {
        const char* start = take(sizeof(T));
        // A missing number reads as zero; callers check whole() before they use it.
        if (!start) return T{};
        T value{};
        std::memcpy(&value, start, sizeof value);
        return qFromLittleEndian(value);
    }

private:
    const QByteArray& bytes_;
    qsizetype at_;
    bool whole_ = true;
};

// UTF-8 that must decode without a fault; nothing when it does not.
std::optional<QString> strictUtf8(const char* start, qsizetype size) {
    // Strict decoding: a stray or cut byte makes the whole text fail, where lossy decoding would
    // quietly replace it.
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(QByteArrayView(start, size));
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace

QByteArray jetFrameMagic() {
    return QByteArrayLiteral("VINTROVE-JET 1\n");
}

QByteArray jetFrameStart(const QList<JetColumnInfo>& columns, qint64 listedRows) {
    // The layout is the magic, then 'H', a 16-bit column count, and for each column a kind byte, a
    // 16-bit name length and the name, then the 64-bit listed row count.
    QByteArray out = jetFrameMagic();
    out.append(kStartTag);
    put<quint16>(out, quint16(columns.size()));
    for (const JetColumnInfo& column : columns) {
        out.append(char(column.kind));
        const QByteArray name = column.name.toUtf8().left(kJetMaxNameBytes);
        put<quint16>(out, quint16(name.size()));
        out.append(name);
    }
    put<qint64>(out, listedRows);
    return out;
}

QByteArray jetFrameRow(const QList<JetColumnInfo>& columns, const JetRowValues& values) {
    QByteArray out;
    out.append(kRowTag);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Values missing at the end are written as null; values beyond the last column are not
        // written.
        putValue(out, columns[i].kind, i < values.size() ? values[i] : JetValue{});
    }
    return out;
}

QByteArray jetFrameEnd(qint64 rows) {
    QByteArray out;
    out.append(kEndTag);
    put<qint64>(out, rows);
    return out;
}

QByteArray jetFrameRefusal(const QString& why) {
    QByteArray out;
    out.append(kRefusalTag);
    // Cut whole characters only, so that the text stays UTF-8.
    QString text = why;
    while (text.toUtf8().size() > kJetMaxRefusalBytes) text.chop(text.size() / 8 + 1);
    const QByteArray bytes = text.toUtf8();
    put<quint16>(out, quint16(bytes.size()));
    out.append(bytes);
    return out;
}

void JetFrameReader::append(const QByteArray& bytes) {
    if (stage_ == Stage::Finished) {
        // Any bytes after the final record turn an End or Refusal into Broken; a stream that is
        // already broken stays as it is.
        if (!bytes.isEmpty() && final_ != Item::Broken) fail(QStringLiteral("bytes after its end"));
        return;
    }
    // The consumed front is dropped only past 1 MiB, and only when it is more than half the
    // buffer. For example, with 1.5 MiB read of a 2 MiB buffer, 1.5 MiB is removed.
    if (at_ > kCompactAfter && at_ > buffer_.size() / 2) {
        buffer_.remove(0, at_);
        at_ = 0;
    }
    buffer_.append(bytes);
}

JetFrameReader::Item JetFrameReader::next() {
    if (stage_ == Stage::Finished) return final_;
    if (stage_ == Stage::Magic) {
        const QByteArray magic = jetFrameMagic();
        // Only the bytes that have arrived are compared, so a wrong start fails at once, even
        // before the whole magic has come.
        const qsizetype have = std::min(buffer_.size() - at_, magic.size());
        if (std::memcmp(buffer_.constData() + at_, magic.constData(), size_t(have)) != 0) {
            return fail(QStringLiteral("it does not begin as it should"));
        }
        if (have < magic.size()) return Item::Incomplete;
        at_ += magic.size();
        stage_ = Stage::Start;
    }
    if (at_ >= buffer_.size()) return Item::Incomplete;
    const char tag = buffer_[at_];
    // A refusal is accepted at any stage once the magic is past, even in place of the start.
    if (tag == kRefusalTag) return readRefusal();
    if (stage_ == Stage::Start) {
        return tag == kStartTag ? readStart() : fail(QStringLiteral("its start is missing"));
    }
    if (tag == kRowTag) return readRow();
    if (tag == kEndTag) return readEnd();
    return fail(QStringLiteral("an unknown record (%1)").arg(int(static_cast<unsigned char>(tag))));
}

// Nothing in the reader changes until the whole record has been read and checked; only then are
// at_ and the stage moved on.
JetFrameReader::Item JetFrameReader::readStart() {
    Cursor in(buffer_, at_ + 1);
    const quint16 count = in.number<quint16>();
    if (!in.whole()) return Item::Incomplete;
    // A column count of 0 or above kJetMaxColumns breaks the stream.
    if (count < 1 || count > kJetMaxColumns) {
        return fail(QStringLiteral("%1 columns").arg(count));
    }
    QList<JetColumnInfo> columns;
    for (int i = 0; i < count; ++i) {
        const quint8 kind = in.number<quint8>();
        const quint16 size = in.number<quint16>();
        if (!in.whole()) return Item::Incomplete;
        // Kind bytes run from Text to Other, so any byte above Other's value is refused.
        if (kind > quint8(JetKind::Other)) return fail(QStringLiteral("a column of no kind"));
        if (size > kJetMaxNameBytes) return fail(QStringLiteral("a column name too long"));
        const char* name = in.take(size);
        if (!in.whole()) return Item::Incomplete;
        const std::optional<QString> text = strictUtf8(name, size);
        if (!text) return fail(QStringLiteral("a column name that is not UTF-8"));
        columns << JetColumnInfo{*text, JetKind(kind)};
    }
    const qint64 listed = in.number<qint64>();
    if (!in.whole()) return Item::Incomplete;
    if (listed < 0) return fail(QStringLiteral("a negative count of rows"));
    at_ = in.at();
    columns_ = columns;
    listedRows_ = listed;
    // row_ keeps one slot per column, and each row overwrites every slot.
    row_ = JetRowValues(columns_.size());
    stage_ = Stage::Rows;
    return Item::Start;
}

JetFrameReader::Item JetFrameReader::readRow() {
    // The start's listed count caps the rows, so a stream with more rows than it listed is broken.
    if (rowsRead_ >= listedRows_) return fail(QStringLiteral("more rows than its table lists"));
    Cursor in(buffer_, at_ + 1);
    for (qsizetype i = 0; i < columns_.size(); ++i) {
        JetValue value;
        const quint8 present = in.number<quint8>();
        if (!in.whole()) return Item::Incomplete;
        // The presence byte may only be 0 or 1.
        if (present > 1) return fail(QStringLiteral("a value neither there nor missing"));
        value.null = present == 0;
        if (!value.null) {
            switch (columns_[i].kind) {
                case JetKind::Currency:
                    value.units = in.number<qint64>();
                    break;
                case JetKind::DateTime: {
                    const quint64 bits = in.number<quint64>();
                    std::memcpy(&value.days, &bits, sizeof bits);
                    // The check waits until the eight bytes are all there, so a partial double is
                    // never judged.
                    if (in.whole() && !std::isfinite(value.days)) {
                        return fail(QStringLiteral("a date that is no number"));
                    }
                    break;
                }
                case JetKind::YesNo: {
                    const quint8 yes = in.number<quint8>();
                    if (in.whole() && yes > 1)
                        return fail(QStringLiteral("a yes/no of %1").arg(yes));
                    value.yes = yes == 1;
                    break;
                }
                default: {
                    const quint32 size = in.number<quint32>();
                    // The length is checked before the bytes are taken, so a huge claimed size is
                    // refused rather than waited for.
                    if (in.whole() && size > kJetMaxValueBytes) {
                        return fail(QStringLiteral("a value too long"));
                    }
                    const char* bytes = in.take(size);
                    if (!in.whole()) return Item::Incomplete;
                    const std::optional<QString> text = strictUtf8(bytes, size);
                    if (!text) return fail(QStringLiteral("a value that is not UTF-8"));
                    value.text = *text;
                }
            }
            if (!in.whole()) return Item::Incomplete;
        }
        row_[i] = value;
    }
    at_ = in.at();
    ++rowsRead_;
    return Item::Row;
}

JetFrameReader::Item JetFrameReader::readEnd() {
    Cursor in(buffer_, at_ + 1);
    const qint64 rows = in.number<qint64>();
    if (!in.whole()) return Item::Incomplete;
    // The end must count exactly the rows read, and it must be the last byte that has arrived.
    if (rows != rowsRead_) return fail(QStringLiteral("an end that miscounts its rows"));
    if (in.at() != buffer_.size()) return fail(QStringLiteral("bytes after its end"));
    at_ = in.at();
    return finish(Item::End);
}

JetFrameReader::Item JetFrameReader::readRefusal() {
    Cursor in(buffer_, at_ + 1);
    const quint16 size = in.number<quint16>();
    if (!in.whole()) return Item::Incomplete;
    if (size > kJetMaxRefusalBytes) return fail(QStringLiteral("a refusal too long"));
    const char* bytes = in.take(size);
    if (!in.whole()) return Item::Incomplete;
    const std::optional<QString> text = strictUtf8(bytes, size);
    // Refusal text that is empty or not UTF-8 breaks the stream.
    if (!text || text->isEmpty()) return fail(QStringLiteral("a refusal without words"));
    if (in.at() != buffer_.size()) return fail(QStringLiteral("bytes after its refusal"));
    at_ = in.at();
    refusal_ = *text;
    return finish(Item::Refusal);
}

JetFrameReader::Item JetFrameReader::fail(const QString& why) {
    // The reason is kept for broken(), and the reader stays finished from here on.
    broken_ = why;
    return finish(Item::Broken);
}

JetFrameReader::Item JetFrameReader::finish(Item item) {
    stage_ = Stage::Finished;
    final_ = item;
    return item;
}

}  // namespace vt::exchange
