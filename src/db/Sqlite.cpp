#include "db/Sqlite.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#include "db/BoundField.h"
#include "db/JetLike.h"
#include "platform/FileKind.h"

namespace vt::db {

namespace {

// Our words for the failures a user can do something about, SQLite's own for the rest.
QString sqliteMessage(sqlite3* db, int rc) {
    const QString words = failureInWords(rc);
    if (!words.isEmpty()) return words;
    if (db && sqlite3_errcode(db) == rc) return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

}  // namespace

QString failureInWords(int sqliteCode) {
    switch (sqliteCode & 0xff) {
        case SQLITE_READONLY:
            return QStringLiteral(
                "The cellar file is read-only: it can be looked at, but changes cannot be saved.");
        case SQLITE_FULL:
            return QStringLiteral(
                "The disk that holds the cellar file is full. Make room on it and try again.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral(
                "Another program is using the cellar file. Try again when it has finished, or "
                "close that program.");
        case SQLITE_IOERR:
            return QStringLiteral(
                "The disk reported an error while reading or writing the cellar file.");
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return QStringLiteral("The cellar file is damaged or is not a cellar database.");
        case SQLITE_CANTOPEN:
            return QStringLiteral(
                "The cellar file, or a working file beside it, cannot be opened. Check that the "
                "program folder can be written.");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("The system does not allow this use of the cellar file.");
        default:
            return {};
    }
}

namespace {

class RealLockWaitClock final : public LockWaitClock {
public:
    RealLockWaitClock() { started_.start(); }
    qint64 milliseconds() override { return started_.elapsed(); }
    void sleep(int milliseconds) override { sqlite3_sleep(milliseconds); }

private:
    QElapsedTimer started_;
};

LockWaitClock* givenLockWaitClock = nullptr;

LockWaitClock& lockWaitClock() {
    static RealLockWaitClock real;
    return givenLockWaitClock ? *givenLockWaitClock : real;
}

}  // namespace

void setLockWaitClock(LockWaitClock* clock) {
    givenLockWaitClock = clock;
}

// The wait of one connection for the locks of one write. SQLite's own busy timeout counts
// each statement afresh, and within a statement each page spill that finds a reader
// waits again; a write of many rows would wait without bound. Here a write has one
// deadline: inside a transaction it is set as the transaction begins, else by the first
// wait of the statement.
struct LockWait {
    bool inTransaction = false;
    qint64 deadline = 0;

    void start() { deadline = lockWaitClock().milliseconds() + kLockWaitMilliseconds; }
};

namespace {

// SQLite's busy handler: 1 to try the lock again after a short sleep, 0 to give up.
int waitForLock(void* state, int attempt) {
    auto* wait = static_cast<LockWait*>(state);
    if (attempt == 0 && !wait->inTransaction) wait->start();
    const qint64 left = wait->deadline - lockWaitClock().milliseconds();
    if (left <= 0) return 0;
    // Short sleeps first, for a lock that another program holds only for a moment.
    static constexpr int kSleeps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int sleep = kSleeps[std::min<size_t>(size_t(attempt), std::size(kSleeps) - 1)];
    lockWaitClock().sleep(int(std::min<qint64>(left, sleep)));
    return 1;
}

}  // namespace

Error readOnlyCellarError() {
    return Error{ErrSqliteBase + SQLITE_READONLY, failureInWords(SQLITE_READONLY)};
}

Error notOpenError() {
    return Error{ErrNotOpen, QStringLiteral("No cellar database is open.")};
}

Database::Database() = default;

Database::~Database() {
    close();
}

Database::Database(Database&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      lockWait_(std::move(other.lockWait_)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        lockWait_ = std::move(other.lockWait_);
    }
    return *this;
}

namespace {

// A name that is taken by a folder or by a link whose file is gone is no missing cellar:
// saying "not found" would send the user looking for a file that seems to be there.
QString notAFileMessage(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return QStringLiteral(
                   "The cellar file '%1' is a link to '%2', which is missing. Restore "
                   "that file, or move the link aside and restore a backup.")
            .arg(path, info.symLinkTarget());
    }
    if (info.isDir()) {
        return QStringLiteral(
                   "'%1' is a folder, not a cellar file. Move it aside and restore a "
                   "backup.")
            .arg(path);
    }
    // A FIFO or a device under the name is never opened: reading it could wait for ever.
    if (const platform::FileKind kind = platform::fileKindOf(path);
        kind != platform::FileKind::Missing) {
        return QStringLiteral("The cellar file %1 Move it aside and restore a backup.")
            .arg(platform::notARegularFileMessage(path, kind));
    }
    return QStringLiteral("Couldn't find the cellar file '%1'.").arg(path);
}

// A journal left by a program that stopped mid-write can only be rolled back by a
// connection that may write; one that may only read would find the file unreadable. So
// before a file is opened for reading, a writable connection settles such a journal.
// SQLite rolls a journal back only when no live program owns it. Where the file or its
// folder cannot be written the journal stays, and the read reports why.
void settleHotJournal(const QString& path) {
    if (!QFileInfo::exists(path + QStringLiteral("-journal"))) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kLockWaitMilliseconds);
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// A cellar file comes from outside: a backup from elsewhere, a copy someone sent. Nothing
// in it may run on the program's writes (a trigger), and a name that is not there must be
// an error, never read as a text of the same spelling.
void guardAgainstTheFile(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
}

}  // namespace

Status Database::open(const QString& path, OpenMode mode) {
    close();
    if (mode != OpenMode::Create && !QFileInfo(path).isFile()) {
        return Error{ErrFileNotFound, notAFileMessage(path)};
    }
    int flags = 0;
    switch (mode) {
        case OpenMode::ExistingReadWrite:
            flags = SQLITE_OPEN_READWRITE;
            break;
        case OpenMode::ExistingReadOnly:
            settleHotJournal(path);
            flags = SQLITE_OPEN_READONLY;
            break;
        case OpenMode::Create:
            flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    // The program has one thread and every connection stays on it: no connection mutex.
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        Error error{ErrSqliteBase + rc, QStringLiteral("Couldn't open the cellar file '%1': %2")
                                            .arg(path, sqliteMessage(db, rc))};
        sqlite3_close(db);
        return error;
    }
    handle_ = db;
    path_ = path;
    sqlite3_extended_result_codes(handle_, 0);
    lockWait_ = std::make_unique<LockWait>();
    sqlite3_busy_handler(handle_, waitForLock, lockWait_.get());
    guardAgainstTheFile(handle_);
    registerJetLike(handle_);
    if (Status status = checkReadable(); status.failed()) {
        close();
        return status;
    }
    return {};
}

// SQLite opens lazily: reading the schema now tells a file that is not a database at once.
Status Database::checkReadable() {
    const int rc =
        sqlite3_exec(handle_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return {};
    if (rc == SQLITE_NOTADB) {
        return Error{ErrSqliteBase + rc,
                     QStringLiteral("The file '%1' is not a cellar database.").arg(path_)};
    }
    return lastError(QStringLiteral("Couldn't read the cellar file '%1'").arg(path_));
}

void Database::close() {
    if (handle_) sqlite3_close_v2(handle_);
    handle_ = nullptr;
    lockWait_.reset();
}

void Database::beginOneWait() {
    if (!lockWait_) return;
    lockWait_->inTransaction = true;
    lockWait_->start();
}

void Database::endOneWait() {
    if (lockWait_) lockWait_->inTransaction = false;
}

Status Database::exec(const QString& sql) {
    if (!handle_) return notOpenError();
    const int rc = sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return lastError();
    return {};
}

Result<Statement> Database::prepare(const QString& sql) const {
    if (!handle_) return notOpenError();
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(handle_, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) return lastError();
    return Statement(handle_, stmt);
}

bool Database::isReadOnly() const {
    return handle_ && sqlite3_db_readonly(handle_, "main") == 1;
}

bool Database::fileWasReplaced() const {
    if (!handle_) return false;
    int moved = 0;
    sqlite3_file_control(handle_, "main", SQLITE_FCNTL_HAS_MOVED, &moved);
    return moved != 0;
}

bool Database::hasStatementInProgress() const {
    for (sqlite3_stmt* statement = sqlite3_next_stmt(handle_, nullptr); statement;
         statement = sqlite3_next_stmt(handle_, statement)) {
        if (sqlite3_stmt_busy(statement)) return true;
    }
    return false;
}

bool Database::isInTransaction() const {
    return handle_ && sqlite3_get_autocommit(handle_) == 0;
}

qint64 Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(handle_);
}

int Database::changes() const {
    return sqlite3_changes(handle_);
}

Error Database::lastError(const QString& context) const {
    if (!handle_) return notOpenError();
    const int rc = sqlite3_errcode(handle_);
    QString message = sqliteMessage(handle_, rc);
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    return Error{ErrSqliteBase + rc, message};
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() {
    sqlite3_reset(stmt_);
}

void Statement::bindKey(int index, qint64 key) {
    sqlite3_bind_int64(stmt_, index, key);
}

Status Statement::bind(int index, const QVariant& value) {
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(stmt_, index);
    } else {
        switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt_, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                                         sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
        }
    }
    if (rc != SQLITE_OK) return Error{ErrSqliteBase + rc, sqliteMessage(db_, rc)};
    return {};
}

Status Statement::bindAll(const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (Status status = bind(i + 1, values[i]); status.failed()) return status;
    }
    return {};
}

Result<bool> Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Error error{ErrSqliteBase + rc, sqliteMessage(db_, rc)};
    sqlite3_reset(stmt_);
    return error;
}

Status Statement::run() {
    for (;;) {
        Result<bool> row = step();
        if (!row) return row.error();
        if (!*row) return {};
    }
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}

QVariant Statement::value(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                sqlite3_column_bytes(stmt_, column));
    }
}

QVariant Statement::storedValue(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_BLOB) return blob(column);
    return value(column);
}

QByteArray Statement::blob(int column) const {
    const void* bytes = sqlite3_column_blob(stmt_, column);
    if (!bytes) return {};
    return QByteArray(static_cast<const char*>(bytes), sqlite3_column_bytes(stmt_, column));
}

QString Statement::text(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT:
            return displayText(sqlite3_column_double(stmt_, column));
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                sqlite3_column_bytes(stmt_, column));
    }
}

void Statement::appendUtf8(int column, QByteArray& out) const {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_FLOAT:
            appendDisplayText(sqlite3_column_double(stmt_, column), out);
            return;
        case SQLITE_NULL:
            return;
        default:  // SQLite's own text of a whole number is the field's as well
            out.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                       sqlite3_column_bytes(stmt_, column));
    }
}

qint64 Statement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

// The write lock is taken at the start, where a lock that another program holds for a
// moment is waited for; taken later, inside the transaction, it could fail at once.
Transaction::Transaction(Database& db, Lock lock) : db_(db) {
    db_.beginOneWait();
    begin_ = db_.exec(lock == Lock::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE")
                                              : QStringLiteral("BEGIN IMMEDIATE"));
    done_ = begin_.failed();
    if (done_) db_.endOneWait();
}

// A write that failed on the disk (full, an error) leaves SQLite's pager with the journal
// still beside the file and the transaction already ended; the file is not whole until the
// journal is played back. The connection's next read plays it back, so one is made now,
// while the program still runs, rather than left to the next program that opens the file.
Transaction::~Transaction() {
    if (done_) return;
    if (db_.isOpen() && !sqlite3_get_autocommit(db_.handle())) {
        (void)db_.exec(QStringLiteral("ROLLBACK"));
    }
    if (QFileInfo::exists(db_.path() + QStringLiteral("-journal"))) {
        (void)db_.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    db_.endOneWait();
}

Status Transaction::commit() {
    if (begin_.failed()) return begin_;
    Status status = db_.exec(QStringLiteral("COMMIT"));
    if (status.failed()) return status;  // still open: the destructor rolls back
    done_ = true;
    db_.endOneWait();
    return {};
}

}  // namespace vt::db
