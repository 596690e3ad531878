/*
 * Produces damaged copies of the sample cellar file for the tests. jetFileBytes renders a
 * JetDatabase to bytes through a temporary file. lastTablePage and dataPagesOf find pages by the
 * kind byte at each page's start and the owner word at offset 4, and withByte returns a copy with
 * one byte replaced. Each damage function renders, locates a page, then overwrites one or two
 * bytes; those that search for a data page or a byte pattern return an empty array when it is
 * absent.
 */
#include "DamagedJet.h"

#include <QFile>
#include <QTemporaryDir>

namespace vt::jetfixture {
namespace {

constexpr char kDataPage = 0x01;
constexpr char kTablePage = 0x02;
constexpr int kOwnerAt = 4;
constexpr int kJet4ColumnCountAt = 45;
constexpr int kJet4RowCountAt = 12;

// Reads a little-endian signed 32-bit word, as put32 in JetFixture writes it; starting from the
// most significant byte lets each shift make room for the next lower one.
qint32 wordAt(const QByteArray& bytes, qsizetype at) {
    qint32 value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

QByteArray jetFileBytes(const JetDatabase& database) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("x.mdb"));
    if (writeJetDatabase(path, database)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int jetPageSize(JetVersion version) {
    return version == JetVersion::Jet3 ? 2048 : 4096;
}

int lastTablePage(const QByteArray& bytes, JetVersion version) {
    const int size = jetPageSize(version);
    int found = -1;
    // Starts at page 1 so the header is never examined, and stops before a trailing partial page
    // so every byte read lies inside bytes; the highest-numbered match wins.
    for (int page = 1; qsizetype(page + 1) * size <= bytes.size(); ++page) {
        if (bytes[qsizetype(page) * size] == kTablePage) found = page;
    }
    return found;
}

QList<int> dataPagesOf(const QByteArray& bytes, JetVersion version, int tablePage) {
    const int size = jetPageSize(version);
    QList<int> pages;
    for (int page = 1; qsizetype(page + 1) * size <= bytes.size(); ++page) {
        const qsizetype at = qsizetype(page) * size;
        // Long-value pages carry their own owner constant and map pages owner 0, so only the
        // table's data pages match.
        if (bytes[at] == kDataPage && wordAt(bytes, at + kOwnerAt) == tablePage) pages << page;
    }
    return pages;
}

QByteArray withByte(QByteArray bytes, JetVersion version, int page, int offset, int value) {
    bytes[qsizetype(page) * jetPageSize(version) + offset] = char(value);
    return bytes;
}

QByteArray jetCatalogWithItsUsageMapMissing() {
    const QByteArray bytes = jetFileBytes(sampleJetCellar(JetVersion::Jet3));
    // On a Jet 3 definition typeAt is 20, so offset 35 is typeAt + 15, the low byte of the
    // usage-map pointer, which RowPage::add fills with the row number.
    return withByte(bytes, JetVersion::Jet3, 2, 35, 0x10);
}

QByteArray jetPageWithTooManyRows() {
    const auto version = JetVersion::Jet4;
    QByteArray bytes = jetFileBytes(sampleJetCellar(version));
    const int page = dataPagesOf(bytes, version, lastTablePage(bytes, version)).value(0, -1);
    if (page < 0) return {};
    bytes = withByte(bytes, version, page, kJet4RowCountAt, 0xff);
    return withByte(bytes, version, page, kJet4RowCountAt + 1, 0xff);
}

QByteArray jetTableOfTooManyColumns() {
    const auto version = JetVersion::Jet4;
    const QByteArray bytes = jetFileBytes(sampleJetCellar(version));
    return withByte(bytes, version, lastTablePage(bytes, version), kJet4ColumnCountAt, 0xff);
}

QByteArray jetRowMoved() {
    const auto version = JetVersion::Jet4;
    QByteArray bytes = jetFileBytes(sampleJetCellar(version));
    const int page = dataPagesOf(bytes, version, lastTablePage(bytes, version)).value(0, -1);
    if (page < 0) return {};
    // Byte 15 is the high byte of the first row-offset entry, which follows the 16-bit row count
    // at 12; flipping its low bit moves the row by 256 bytes, e.g. 0x0f40 becomes 0x0e40.
    const qsizetype high = qsizetype(page) * jetPageSize(version) + kJet4RowCountAt + 3;
    return withByte(bytes, version, page, kJet4RowCountAt + 3, bytes[high] ^ 0x01);
}

QByteArray jetTableOfOneColumn() {
    const auto version = JetVersion::Jet4;
    QByteArray bytes = jetFileBytes(sampleJetCellar(version));
    const int page = lastTablePage(bytes, version);
    bytes = withByte(bytes, version, page, kJet4ColumnCountAt, 1);
    return withByte(bytes, version, page, kJet4ColumnCountAt + 1, 0);
}

QByteArray jetMemoPastTheEnd() {
    QByteArray bytes = jetFileBytes(sampleJetCellar(JetVersion::Jet3));
    // A memo on a page of its own begins with its length (10) and the flag 0x40 in the high
    // byte, then the page (above the low byte) and row it lies on.
    const qsizetype at = bytes.indexOf(QByteArray("\x0a\x00\x00\x40", 4));
    if (at < 0) return {};
    // Page 0x7000 at 2048 bytes a page starts 58720256 bytes in, far past a file of a few pages;
    // the shift by 8 leaves row 0 in the low byte, as RowPage::add packs pointers.
    constexpr quint32 kFarPage = 0x7000;
    constexpr quint32 kPointer = kFarPage << 8;
    for (int i = 0; i < 4; ++i) bytes[at + 4 + i] = char((kPointer >> (8 * i)) & 0xff);
    return bytes;
}

}  // namespace vt::jetfixture
