#include "exchange/JetReader.h"

#include <mdbtools.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <vector>

#include "exchange/JetFile.h"

namespace vt::exchange {
namespace {

constexpr int kJetReadFailure = 2001;
constexpr char kTableName[] = "cabernet";
// Room for a memo of the most characters the earlier program could take, in UTF-8.
constexpr size_t kBindSize = 1 << 20;
constexpr int kHeaderKeyLength = 128;
constexpr int kJet4PasswordAt = 0x42;
constexpr int kJet4PasswordLength = 40;
constexpr int kJet4CreationDateAt = 0x72;
constexpr unsigned int kHeaderKey = 0x6b39dac7;

qint64 pageSizeOf(JetSignature signature) {
    return signature == JetSignature::Jet3 ? 2048 : 4096;
}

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
    if (!file.open(QIODevice::ReadOnly)) return false;
    QByteArray header = file.read(0x18 + kHeaderKeyLength);
    if (header.size() < 0x18 + kHeaderKeyLength) return false;
    unsigned char state[256];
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
    std::memcpy(&created, header.constData() + kJet4CreationDateAt, sizeof created);
    const qint32 maskValue =
        std::isfinite(created) && std::abs(created) < 2e9 ? static_cast<qint32>(created) : 0;
    unsigned char mask[4];
    std::memcpy(mask, &maskValue, 4);
    for (int i = 0; i < kJet4PasswordLength; ++i) {
        if ((static_cast<unsigned char>(header[kJet4PasswordAt + i]) ^ mask[i % 4]) != 0) {
            return true;
        }
    }
    return false;
}

bool jet3HasPassword(const MdbHandle* mdb) {
    for (char c : mdb->f->db_passwd) {
        if (c != 0) return true;
    }
    return false;
}

// Checks what can be known of a file before libmdb reads it.
db::Status checkFile(const QString& path, JetSignature signature) {
    if (signature == JetSignature::Ace) {
        return jetFailure(path, QStringLiteral("it was made by Access 2007 or later (an .accdb "
                                               "database); only the Access 97 to 2003 files of the "
                                               "earlier cellar program can be converted"));
    }
    if (!isJetCellar(signature)) {
        return jetFailure(path, QStringLiteral("it is not an Access database"));
    }
    const qint64 size = QFileInfo(path).size();
    const qint64 page = pageSizeOf(signature);
    if (size < 3 * page || size % page != 0) {
        return jetFailure(path, QStringLiteral("the file ends in the middle of its pages: it "
                                               "was cut short"));
    }
    if (signature == JetSignature::Jet4 && jet4HasPassword(path)) {
        return jetFailure(path, QStringLiteral("it is protected by a password"));
    }
    return {};
}

// The pages a usage map names must lie within the file.
bool usageMapFits(const MdbTableDef* table, qint64 pages) {
    if (!table->usage_map || table->map_sz < 1) return false;
    const unsigned char* map = table->usage_map;
    if (map[0] == 0) {
        if (table->map_sz < 5) return false;
        quint32 first = 0;
        std::memcpy(&first, map + 1, 4);
        return first < pages;
    }
    if (map[0] != 1) return false;
    for (size_t at = 1; at + 4 <= table->map_sz; at += 4) {
        quint32 page = 0;
        std::memcpy(&page, map + at, 4);
        if (page >= pages) return false;
    }
    return true;
}

}  // namespace

db::Error jetFailure(const QString& path, const QString& why) {
    return db::Error{
        kJetReadFailure,
        QStringLiteral("'%1' cannot be converted: %2.").arg(QDir::toNativeSeparators(path), why)};
}

struct JetReader::Handle {
    QString path;
    qint64 pages = 0;
    MdbHandle* mdb = nullptr;
    MdbTableDef* table = nullptr;
    std::vector<std::vector<char>> buffers;
    std::vector<int> lengths;

    ~Handle() {
        if (table) mdb_free_tabledef(table);
        if (mdb) mdb_close(mdb);
    }
};

JetReader::JetReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
JetReader::~JetReader() = default;

qint64 JetReader::listedRows() const {
    return handle_->table->num_rows;
}

db::Result<std::unique_ptr<JetReader>> JetReader::open(const QString& path) {
    const JetSignature signature = jetSignatureOf(path);
    if (db::Status status = checkFile(path, signature)) return *status;
    auto handle = std::make_unique<Handle>();
    handle->path = path;
    handle->pages = QFileInfo(path).size() / pageSizeOf(signature);
    handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!handle->mdb) return jetFailure(path, QStringLiteral("its first page does not read"));
    if (handle->mdb->f->db_key != 0) {
        return jetFailure(path, QStringLiteral("it is encrypted"));
    }
    if (signature == JetSignature::Jet3 && jet3HasPassword(handle->mdb)) {
        return jetFailure(path, QStringLiteral("it is protected by a password"));
    }
    mdb_set_bind_size(handle->mdb, kBindSize);
    mdb_set_boolean_fmt_numbers(handle->mdb);
    if (!mdb_read_catalog(handle->mdb, MDB_TABLE)) {
        return jetFailure(path, QStringLiteral("its list of tables does not read"));
    }
    MdbCatalogEntry* entry = nullptr;
    for (unsigned int i = 0; i < handle->mdb->num_catalog; ++i) {
        auto* candidate = static_cast<MdbCatalogEntry*>(g_ptr_array_index(handle->mdb->catalog, i));
        if (candidate->object_type == MDB_TABLE &&
            QString::fromUtf8(candidate->object_name)
                    .compare(QLatin1String(kTableName), Qt::CaseInsensitive) == 0) {
            entry = candidate;
        }
    }
    if (!entry) return jetFailure(path, QStringLiteral("it holds no table of bottles (cabernet)"));
    if (entry->table_pg < 3 || entry->table_pg >= quint64(handle->pages)) {
        return jetFailure(path, QStringLiteral("its table of bottles lies outside the file"));
    }
    handle->table = mdb_read_table(entry);
    if (!handle->table || !usageMapFits(handle->table, handle->pages)) {
        return jetFailure(path, QStringLiteral("its table of bottles does not read"));
    }
    std::unique_ptr<JetReader> reader(new JetReader(std::move(handle)));
    if (db::Status status = reader->readColumns()) return *status;
    return reader;
}

db::Status JetReader::readColumns() {
    Handle& h = *handle_;
    if (!mdb_read_columns(h.table) || h.table->num_cols == 0) {
        return jetFailure(h.path, QStringLiteral("the columns of its table of bottles do not "
                                                 "read"));
    }
    const unsigned int count = h.table->num_cols;
    h.buffers.assign(count, std::vector<char>(kBindSize + 1, '\0'));
    h.lengths.assign(count, 0);
    for (unsigned int i = 0; i < count; ++i) {
        auto* column = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
        columns_ << JetColumnInfo{QString::fromUtf8(column->name), kindOf(column->col_type)};
        mdb_bind_column(h.table, int(i) + 1, h.buffers[i].data(), &h.lengths[i]);
    }
    return {};
}

namespace {

// A fixed-size value straight from the page the row lies on; libmdb says where.
template <typename T>
bool rawValue(const MdbHandle* mdb, const MdbColumn* column, T& value) {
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
        value.text = QString::number(v, 'g', 15);
    } else {
        value.text = QString::fromUtf8(bound).trimmed();
        value.null = value.text.isEmpty();
    }
    return value;
}

}  // namespace

db::Status JetReader::readRows(const std::function<bool(const JetRowValues&)>& row) {
    Handle& h = *handle_;
    mdb_rewind_table(h.table);
    qint64 read = 0;
    JetRowValues values(columns_.size());
    while (mdb_fetch_row(h.table)) {
        ++read;
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, guint(i)));
            const char* bound = h.buffers[size_t(i)].data();
            JetValue& value = values[i];
            value = JetValue{};
            switch (columns_[i].kind) {
                case JetKind::Text:
                case JetKind::Other:
                    value.text = QString::fromUtf8(
                        bound, std::clamp(h.lengths[size_t(i)], 0, int(kBindSize)));
                    value.null = value.text.isEmpty();
                    break;
                case JetKind::Whole:
                    value = wholeValue(h.mdb, column);
                    break;
                case JetKind::Real:
                    value = realValue(h.mdb, column, bound);
                    break;
                case JetKind::Currency:
                    value.null = !rawValue(h.mdb, column, value.units);
                    break;
                case JetKind::DateTime:
                    value.null = !rawValue(h.mdb, column, value.days) || !std::isfinite(value.days);
                    break;
                case JetKind::YesNo:
                    value.null = false;
                    value.yes = std::strcmp(bound, "1") == 0;
                    break;
            }
        }
        if (!row(values)) return {};
    }
    if (read < qint64(h.table->num_rows)) {
        return jetFailure(h.path, QStringLiteral("it lists %1 bottles but only %2 could be read: "
                                                 "the file is damaged or cut short")
                                      .arg(h.table->num_rows)
                                      .arg(read));
    }
    return {};
}

}  // namespace vt::exchange
