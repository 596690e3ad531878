/*
 * Reads the bottle table of a Jet 3 or Jet 4 file with libmdb and writes it out as a stream of
 * frames. open() first refuses what the raw file alone reveals (signature, size, a Jet 4 password)
 * and then opens the file in libmdb. Before libmdb follows a table definition, open() rechecks
 * that definition's page straight from the file; only then are the catalog and the table read and
 * each column bound to its own buffer. readRows() fetches rows, checks each new data page's row
 * offsets, converts each column by its kind, mostly from libmdb's page buffer, and refuses row
 * counts that disagree with the table's. streamJetTable() joins these steps into the frames it
 * writes.
 */
#include "exchange/JetTableReader.h"

#include <mdbtools.h>

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "data/CountText.h"
#include "exchange/JetFile.h"

namespace vt::exchange {
namespace {

constexpr int kJetReadFailure = 2001;
// The low 13 bits of a row-offset entry give the row's place on its page; the higher bits are
// flags.
constexpr int kRowOffsetMask = 0x1fff;
// The table definition of the catalog, MSysObjects, is always on this page.
constexpr quint64 kCatalogPage = 2;
constexpr int kDeletedRow = 0x4000;
constexpr char kTableName[] = "cabernet";
// Room for a memo of the most characters the earlier program could take, in UTF-8.
constexpr size_t kBindSize = 1 << 20;
constexpr int kHeaderKeyLength = 128;
constexpr int kJet4PasswordAt = 0x42;
constexpr int kJet4PasswordLength = 40;
constexpr int kJet4CreationDateAt = 0x72;
constexpr unsigned int kHeaderKey = 0x6b39dac7;

// Jet 3 pages are 2048 bytes; any other signature gets 4096.
qint64 pageSizeOf(JetSignature signature) {
    return signature == JetSignature::Jet3 ? 2048 : 4096;
}

// NUMERIC counts as Real but is read from libmdb's bound text. Any type not listed becomes Other
// and is read as text.
JetKind kindOf(int type) {
    switch (type) {
        case MDB_TEXT:
        case MDB_MEMO:
            return JetKind::Text;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
            return JetKind::Whole;
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return JetKind::Real;
        case MDB_MONEY:
            return JetKind::Currency;
        case MDB_DATETIME:
            return JetKind::DateTime;
        case MDB_BOOL:
            return JetKind::YesNo;
        default:
            return JetKind::Other;
    }
}

// Jet 4 keeps a password in its header page, under the header's own RC4 key and a mask
// made from the creation date; a file without one has only zeros there.
bool jet4HasPassword(const QString& path) {
    QFile file(path);
    // An unreadable or short header reads as having no password. checkFile() refuses short files
    // before this is called.
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray header = file.read(0x18 + kHeaderKeyLength);
    if (header.size() < 0x18 + kHeaderKeyLength) return false;
    unsigned char state[256];
    // RC4 key schedule over the 4-byte key; the 128 bytes of keystream below decrypt the header in
    // place from offset 0x18.
    for (int i = 0; i < 256; ++i) state[i] = static_cast<unsigned char>(i);
    const unsigned char key[4] = {0xc7, 0xda, 0x39, 0x6b};
    static_assert(kHeaderKey == 0x6b39dac7);
    unsigned char j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<unsigned char>(j + key[i % 4] + state[i]);
        std::swap(state[i], state[j]);
    }
    unsigned char x = 0, y = 0;
    for (int n = 0; n < kHeaderKeyLength; ++n) {
        x = static_cast<unsigned char>(x + 1);
        y = static_cast<unsigned char>(state[x] + y);
        std::swap(state[x], state[y]);
        header[0x18 + n] = char(static_cast<unsigned char>(header[0x18 + n]) ^
                                state[static_cast<unsigned char>(state[x] + state[y])]);
    }
    double created = 0;
    // The creation date lies inside the decrypted range: bytes 0x72 to 0x7a, within 0x18 to 0x98.
    std::memcpy(&created, header.constData() + kJet4CreationDateAt, sizeof created);
    // Only a finite date within ±2e9 is converted to qint32, since converting an out-of-range
    // double is undefined; otherwise the mask is zero.
    const qint32 maskValue =
        std::isfinite(created) && std::abs(created) < 2e9 ? static_cast<qint32>(created) : 0;
    unsigned char mask[4];
    // The mask bytes come in the machine's byte order and repeat over the 40 password bytes.
    std::memcpy(mask, &maskValue, 4);
    for (int i = 0; i < kJet4PasswordLength; ++i) {
        // A single nonzero byte after unmasking means a password is set.
        if ((static_cast<unsigned char>(header[kJet4PasswordAt + i]) ^ mask[i % 4]) != 0) {
            return true;
        }
    }
    return false;
}

// The page of a file, read straight from it; empty past its end.
QByteArray filePage(QFile& file, qint64 size, quint64 page) {
    // The page starts at page × size; e.g. page 2 of a file with 4096-byte pages starts at byte
    // 8192.
    if (!file.seek(qint64(page) * size)) return {};
    const QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

quint64 numberAt(const QByteArray& bytes, int at, int size) {
    quint64 value = 0;
    // Little-endian: the bytes 34 12 at `at`, with size 2, give 0x1234.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// A row a table definition points to (its usage maps) must be on a data page that holds it.
bool rowExists(QFile& file, const MdbFormatConstants* fmt, quint64 pointer) {
    // The low byte of the pointer is the row number on its page; the rest is the page number.
    const quint64 row = pointer & 0xff;
    const QByteArray page = filePage(file, fmt->pg_size, pointer >> 8);
    // The page must exist and be a data page (type byte 0x01).
    if (page.isEmpty() || page[0] != 0x01) return false;
    const quint64 rows = numberAt(page, fmt->row_count_offset, 2);
    // The row must be within the page's count, and the whole offset table must fit in the page.
    if (row >= rows || fmt->row_count_offset + 2 + 2 * rows > quint64(fmt->pg_size)) return false;
    const quint64 start = numberAt(page, fmt->row_count_offset + 2 + 2 * int(row), 2);
    return (start & kRowOffsetMask) < quint64(fmt->pg_size);
}

// A table definition must hold the entries it counts and point to rows that exist: libmdb
// reads as many entries as the counts say and follows the pointers, past the page, into a
// crash or a loop that never ends.
bool tableDefinitionFits(const QString& path, const MdbHandle* mdb, quint64 page) {
    const MdbFormatConstants* fmt = mdb->fmt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = filePage(file, fmt->pg_size, page);
    // Type byte 0x02 marks a table definition page.
    if (bytes.isEmpty() || bytes[0] != 0x02) return false;
    // A nonzero next-page number means the definition continues on another page.
    const quint64 next = numberAt(bytes, 4, 4);
    const quint64 columns = numberAt(bytes, fmt->tab_num_cols_offset, 2);
    const quint64 indexes = numberAt(bytes, fmt->tab_num_ridxs_offset, 4);
    if (columns > quint64(kJetMaxColumns) || indexes >= quint64(fmt->pg_size)) return false;
    if (!rowExists(file, fmt, numberAt(bytes, fmt->tab_usage_map_offset, 4)) ||
        !rowExists(file, fmt, numberAt(bytes, fmt->tab_free_map_offset, 4))) {
        return false;
    }
    // Only a definition that sits on a single page is checked for fit: its column start offset
    // plus its index entries plus its column entries must not pass the page's end.
    return next != 0 || fmt->tab_cols_start_offset + indexes * fmt->tab_ridx_entry_size +
                                columns * fmt->tab_col_entry_size <=
                            quint64(fmt->pg_size);
}

db::Error refusal(const QString& why) {
    return db::Error{kJetReadFailure, why};
}

bool jet3HasPassword(const MdbHandle* mdb) {
    // Any nonzero byte in libmdb's Jet 3 password field counts as a password.
    for (char c : mdb->f->db_passwd) {
        if (c != 0) return true;
    }
    return false;
}

// Checks what can be known of a file before libmdb reads it.
db::Status checkFile(const QString& path, JetSignature signature) {
    // The checks run from cheapest to costliest; the password check reads the header only for Jet
    // 4 files that passed the size check.
    if (signature == JetSignature::Ace) {
        return refusal(
            QStringLiteral("it was made by Access 2007 or later (an .accdb "
                           "database); only the Access 97 to 2003 files of the "
                           "earlier cellar program can be converted"));
    }
    if (!isJetCellar(signature)) {
        return refusal(QStringLiteral("it is not an Access database"));
    }
    const qint64 size = QFileInfo(path).size();
    const qint64 page = pageSizeOf(signature);
    // At least three pages, and whole pages only. A Jet 4 file of 12288 bytes passes; 12289 or
    // 8192 bytes are refused.
    if (size < 3 * page || size % page != 0) {
        return refusal(
            QStringLiteral("the file ends in the middle of its pages: it "
                           "was cut short"));
    }
    if (signature == JetSignature::Jet4 && jet4HasPassword(path)) {
        return refusal(QStringLiteral("it is protected by a password"));
    }
    return {};
}

// The pages a usage map names must lie within the file.
bool usageMapFits(const MdbTableDef* table, qint64 pages) {
    // A map must exist and hold at least its type byte.
    if (!table->usage_map || table->map_sz < 1) return false;
    const unsigned char* map = table->usage_map;
    // A type 0 map holds, after its type byte, the 4-byte number of the first page it covers,
    // which must lie within the file.
    if (map[0] == 0) {
        if (table->map_sz < 5) return false;
        quint32 first = 0;
        std::memcpy(&first, map + 1, 4);
        return first < pages;
    }
    // In a type 1 map, every 4-byte page number after the type byte must lie within the file. Any
    // other map type is refused.
    if (map[0] != 1) return false;
    for (size_t at = 1; at + 4 <= table->map_sz; at += 4) {
        quint32 page = 0;
        std::memcpy(&page, map + at, 4);
        if (page >= pages) return false;
    }
    return true;
}

}  // namespace

// Owns libmdb's handle and table definition together with the buffers libmdb writes bound values
// into. buffers and lengths hold one entry per column, in column order.
struct JetTableReader::Handle {
    QString path;
    qint64 pages = 0;
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;

    ~Handle() {
        // The table definition is freed before the handle it was read from is closed.
        if (table) mdb_free_tabledef(table);
        if (mdb) mdb_close(mdb);
    }
};

JetTableReader::JetTableReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JetTableReader::~JetTableReader() = default;

qint64 JetTableReader::listedRows() const {
    // The table definition's own row count, not a count of rows read.
    return handle_->table->num_rows;
}

db::Result<std::unique_ptr<JetTableReader>> JetTableReader::open(const QString& path) {
    const JetSignature signature = jetSignatureOf(path);
    if (db::Status status = checkFile(path, signature); status.failed()) return status.error();
    auto handle = std::make_unique<Handle>();
    handle->path = path;
    // The page count bounds the table and usage-map page numbers below. checkFile() has ensured
    // the size is a whole number of pages.
    handle->pages = QFileInfo(path).size() / pageSizeOf(signature);
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb) return refusal(QStringLiteral("its first page does not read"));
    // A nonzero database key means the file is encrypted.
    if (handle->mdb->f->db_key != 0) {
        return refusal(QStringLiteral("it is encrypted"));
    }
    if (signature == JetSignature::Jet3 && jet3HasPassword(handle->mdb)) {
        return refusal(QStringLiteral("it is protected by a password"));
    }
    // Bound text may run up to kBindSize bytes, and yes/no values bind as digits, which valueOf()
    // compares against "1".
    mdb_set_bind_size(handle->mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(handle->mdb);
    // The catalog's own definition is checked straight from the file before libmdb reads the
    // catalog.
    if (!tableDefinitionFits(path, handle->mdb, kCatalogPage)) {
        return refusal(QStringLiteral("the definition of its list of tables is damaged"));
    }
    if (!mdb_read_catalog(handle->mdb, MDB_TABLE)) {
        return refusal(QStringLiteral("its list of tables does not read"));
    }
    MdbCatalogEntry* entry = nullptr;
    // The name matches without regard to case. The loop does not break, so the last matching table
    // in the catalog is the one used.
    for (unsigned int i = 0; i < handle->mdb->num_catalog; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle->mdb->catalog, i));
        if (candidate->object_type == MDB_TABLE &&
            QString::fromUtf8(candidate->object_name)
                    .compare(QLatin1String(kTableName), Qt::CaseInsensitive) == 0) {
            entry = candidate;
        }
    }
    if (!entry) return refusal(QStringLiteral("it holds no table of bottles (cabernet)"));
    // A table page below 3, or at or past the file's page count, is refused before libmdb reads
    // it.
    if (entry->table_pg < 3 || entry->table_pg >= quint64(handle->pages)) {
        return refusal(QStringLiteral("its table of bottles lies outside the file"));
    }
    if (!tableDefinitionFits(path, handle->mdb, entry->table_pg)) {
        return refusal(QStringLiteral("the definition of its table of bottles is damaged"));
    }
    handle->table = mdb_read_table(entry);
    // The usage map is checked because rows are fetched from the pages it names.
    if (!handle->table || !usageMapFits(handle->table, handle->pages)) {
        return refusal(QStringLiteral("its table of bottles does not read"));
    }
    std::unique_ptr<JetTableReader> reader(new JetTableReader(std::move(handle)));
    if (db::Status status = reader->readColumns(); status.failed()) return status.error();
    return reader;
}

db::Status JetTableReader::readColumns() {
    Handle& h = *handle_;
    if (!mdb_read_columns(h.table) || h.table->num_cols == 0) {
        return refusal(QStringLiteral("the columns of its table of bottles do not read"));
    }
    const unsigned int count = h.table->num_cols;
    // Each buffer is kBindSize + 1 zero bytes, so bound text of the full size still ends in a zero
    // byte.
    h.buffers.assign(count, std::vector<char>(kBindSize + 1, '\0'));
    h.lengths.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
        if (column->name[0] == '\0') {
            return refusal(
                QStringLiteral("a column of its table of bottles has no name: the "
                               "file is damaged"));
        }
        columns_ << JetColumnInfo{QString::fromUtf8(column->name), kindOf(column->col_type)};
        // libmdb numbers bound columns from 1.
        mdb_bind_column(h.table, int(i) + 1, h.buffers[i].data(), &h.lengths[i]);
    }
    return {};
}

namespace {

// A fixed-size value straight from the page the row lies on; libmdb says where.
template <typename T>
bool rawValue(const MdbHandle* mdb, const MdbColumn* column, T& value) {
    // A value shorter than T, or lying partly past the page, reads as null. For example, a 4-byte
    // long at offset pg_size - 2 is refused.
    if (column->cur_value_len < int(sizeof(T)) || column->cur_value_start < 0 ||
        column->cur_value_start + qint64(sizeof(T)) > mdb->fmt->pg_size) {
        return false;
    }
    std::memcpy(&value, mdb->pg_buf + column->cur_value_start, sizeof(T));
    return true;
}

JetValue wholeValue(const MdbHandle* mdb, const MdbColumn* column) {
    JetValue value;
    qint64 number = 0;
    bool read = false;
    // Byte is unsigned, Integer is 16-bit signed, and any other type here is 32-bit signed.
    if (column->col_type == MDB_BYTE) {
        quint8 v = 0;
        read = rawValue(mdb, column, v);
        number = v;
    } else if (column->col_type == MDB_INT) {
        qint16 v = 0;
        read = rawValue(mdb, column, v);
        number = v;
    } else {
        qint32 v = 0;
        read = rawValue(mdb, column, v);
        number = v;
    }
    value.null = !read;
    // The text is set even for a null value, to "0".
    value.text = QString::number(number);
    return value;
}

JetValue realValue(const MdbHandle* mdb, const MdbColumn* column, const char* bound) {
    JetValue value;
    if (column->col_type == MDB_FLOAT) {
        float v = 0;
        value.null = !rawValue(mdb, column, v) || !std::isfinite(v);
        value.text = QString::number(double(v), 'g', 7);  // a single's own precision
    } else if (column->col_type == MDB_DOUBLE) {
        double v = 0;
        value.null = !rawValue(mdb, column, v) || !std::isfinite(v);
        // A double keeps 15 significant digits.
        value.text = QString::number(v, 'g', 15);
    } else {
        // Numeric values come from libmdb's bound text; blank text is null.
        value.text = QString::fromUtf8(bound).trimmed();
        value.null = value.text.isEmpty();
    }
    return value;
}

}  // namespace

namespace {

// A little-endian 16-bit word of the page in libmdb's buffer.
int pageWord(const MdbHandle* mdb, qint64 at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(mdb->pg_buf) + at;
    return bytes[0] | (bytes[1] << 8);
}

}  // namespace

// A data page says how many rows it holds and where each begins; a count or a place the page
// cannot hold is damage that libmdb would read on into as rows of nothing.
db::Status JetTableReader::checkPage() {
    const MdbHandle* mdb = handle_->mdb;
    const qint64 size = mdb->fmt->pg_size;
    const qint64 countAt = mdb->fmt->row_count_offset;
    // The offset table follows the row count. With rows = 3 it takes 6 bytes and ends at countAt +
    // 8, which is the earliest place a row may begin.
    const qint64 rows = pageWord(mdb, countAt);
    const qint64 tableEnd = countAt + 2 + 2 * rows;
    const auto damaged = [&] {
        return refusal(QStringLiteral("its page %1 says it holds %2 where it cannot: "
                                      "the file is damaged")
                           .arg(handle_->table->cur_phys_pg)
                           .arg(data::bottleCount(rows)));
    };
    if (tableEnd > size) return damaged();
    for (qint64 i = 0; i < rows; ++i) {
        const int entry = pageWord(mdb, countAt + 2 + 2 * i);
        // Deleted rows are skipped, and their offsets are not checked.
        if (entry & kDeletedRow) continue;
        const qint64 start = entry & kRowOffsetMask;
        if (start < tableEnd || start >= size) return damaged();
    }
    return {};
}

namespace {

// Whether the row holds nothing at all: no bottle the earlier program could have saved.
bool readsEmpty(const QList<JetColumnInfo>& columns, const JetRowValues& values) {
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A yes/no column counts as filled only when it is yes; any other column counts when it is
        // not null.
        if (columns[i].kind == JetKind::YesNo ? values[i].yes : !values[i].null) return false;
    }
    return true;
}

JetValue valueOf(JetKind kind, const MdbHandle* mdb, const MdbColumn* column, const char* bound,
                 int length) {
    JetValue value;
    switch (kind) {
        case JetKind::Text:
        case JetKind::Other:
            // The length is clamped to the bound buffer, so a negative length reads as empty text.
            value.text = QString::fromUtf8(bound, std::clamp(length, 0, int(kBindSize)));
            value.null = value.text.isEmpty();
            break;
        case JetKind::Whole:
            value = wholeValue(mdb, column);
            break;
        case JetKind::Real:
            value = realValue(mdb, column, bound);
            break;
        case JetKind::Currency:
            value.null = !rawValue(mdb, column, value.units);
            break;
        case JetKind::DateTime:
            value.null = !rawValue(mdb, column, value.days) || !std::isfinite(value.days);
            break;
        case JetKind::YesNo:
            value.null = false;
            // Booleans bind as numbers, so only "1" is yes.
            value.yes = std::strcmp(bound, "1") == 0;
            break;
    }
    return value;
}

}  // namespace

db::Status JetTableReader::readRows(const std::function<bool(const JetRowValues&)>& row) {
    Handle& h = *handle_;
    // Reading always starts from the table's first row.
    mdb_rewind_table(h.table);
    qint64 read = 0;
    guint32 pageChecked = 0;
    const qint64 listed = listedRows();
    // One vector is reused for every row, so each row's values are overwritten by the next.
    JetRowValues values(columns_.size());
    while (mdb_fetch_row(h.table)) {
        ++read;
        // More rows than listed is refused at the first extra row, e.g. the 11th row of a table
        // listing 10.
        if (read > listed) {
            return refusal(QStringLiteral("it lists %1 but holds more: the file is "
                                          "damaged")
                               .arg(data::bottleCount(listed)));
        }
        // Each time libmdb moves to another physical page, that page is checked once before its
        // rows are used.
        if (h.table->cur_phys_pg != pageChecked) {
            if (db::Status status = checkPage(); status.failed()) return status;
            pageChecked = h.table->cur_phys_pg;
        }
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, guint(i)));
            values[i] = valueOf(columns_[i].kind, h.mdb, column, h.buffers[size_t(i)].data(),
                                h.lengths[size_t(i)]);
        }
        // A row in which every column is empty is refused as damage rather than passed on.
        if (readsEmpty(columns_, values)) {
            return refusal(QStringLiteral("bottle %1 reads empty in every column: the file is "
                                          "damaged")
                               .arg(read));
        }
        // A callback returning false ends reading as success and skips the count check below.
        if (!row(values)) return {};
    }
    if (read < listed) {
        return refusal(QStringLiteral("it lists %1 but only %2 could be read: "
                                      "the file is damaged or cut short")
                           .arg(data::bottleCount(listed))
                           .arg(read));
    }
    return {};
}

void streamJetTable(const QString& path, const std::function<void(const QByteArray&)>& out) {
    db::Result<std::unique_ptr<JetTableReader>> reader = JetTableReader::open(path);
    if (!reader) {
        // A file refused at open gets the magic followed by the refusal, with no start frame.
        out(jetFrameMagic() + jetFrameRefusal(reader.error().message));
        return;
    }
    const QList<JetColumnInfo>& columns = (*reader)->columns();
    // The start frame carries the columns and the listed row count before any row.
    out(jetFrameStart(columns, (*reader)->listedRows()));
    qint64 rows = 0;
    const db::Status read = (*reader)->readRows([&](const JetRowValues& values) {
        out(jetFrameRow(columns, values));
        ++rows;
        return true;
    });
    // A failed read still ends the stream, with a refusal after the rows already written;
    // otherwise the end frame carries the count of rows written.
    out(read.failed() ? jetFrameRefusal(read.error().message) : jetFrameEnd(rows));
}

}  // namespace vt::exchange
