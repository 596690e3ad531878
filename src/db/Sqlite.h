#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "db/Error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vt::db {

class Statement;
struct LockWait;

// How long a lock that another program holds is waited for before it counts as a failure.
// It bounds the whole of one write: a transaction (however many rows it writes, pages it
// spills and commits it tries) or a statement on its own waits this long in all.
constexpr int kLockWaitMilliseconds = 2000;

// The time on which the waits for a lock are measured and spent. Tests give one that only
// counts, so a wait shows as a figure instead of as time.
class LockWaitClock {
public:
    virtual ~LockWaitClock() = default;
    virtual qint64 milliseconds() = 0;  // since any fixed instant
    virtual void sleep(int milliseconds) = 0;
};
// Sets the clock of every connection's waits; nullptr for the real one. For tests.
void setLockWaitClock(LockWaitClock* clock);

// What a failure of SQLite (a result code) means for the user, in words: a read-only
// file, a full disk, a file another program holds, a disk error, a file that is not a
// cellar. "" for the failures that have no such words.
QString failureInWords(int sqliteCode);

// One connection to an SQLite file. Opening never creates a file unless asked to, so a
// missing cellar is reported instead of replaced by an empty one.
class Database {
public:
    enum class OpenMode { ExistingReadWrite, ExistingReadOnly, Create };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;

    Status open(const QString& path, OpenMode mode = OpenMode::ExistingReadWrite);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    QString path() const { return path_; }
    // Opened read-only, or opened for writing on a file the system lets us only read.
    bool isReadOnly() const;
    // The file at the path is no longer the one this connection reads: another program
    // replaced it (a restore, a compaction) or removed it. Writes then reach no file.
    bool fileWasReplaced() const;

    Status exec(const QString& sql);  // one or more statements without parameters
    Result<Statement> prepare(const QString& sql) const;
    qint64 lastInsertId() const;
    // True while a statement of this connection is part way through its rows: the tables
    // it reads cannot then be changed in their schema.
    bool hasStatementInProgress() const;
    // True between a BEGIN and its end.
    bool isInTransaction() const;
    int changes() const;

    Error lastError(const QString& context = {}) const;
    sqlite3* handle() const { return handle_; }

private:
    friend class Transaction;
    Status checkReadable();
    // From begin to end, the waits of every statement draw on one kLockWaitMilliseconds.
    void beginOneWait();
    void endOneWait();

    sqlite3* handle_ = nullptr;
    QString path_;
    std::unique_ptr<LockWait> lockWait_;
};

// A prepared statement; rebinds and reruns without preparing again.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool isValid() const { return stmt_ != nullptr; }
    void reset();                                   // rewinds and clears the bindings
    void rewind();                                  // rewinds and keeps the bindings, to run again
    void bindKey(int index, qint64 key);            // 1-based
    Status bind(int index, const QVariant& value);  // 1-based; a QByteArray binds as a blob
    Status bindAll(const QVariantList& values);

    // True while a row is ready; false at the end. An error ends the walk as well.
    Result<bool> step();
    Status run();  // steps to the end, for statements without rows

    int columnCount() const;
    QVariant value(int column) const;  // NULL reads as an invalid QVariant
    // value(column), but a blob reads as its bytes (a QByteArray), so that a copy of the row
    // binds it as a blob again.
    QVariant storedValue(int column) const;
    // The column's bytes as stored, for an image or other binary value; empty for NULL.
    QByteArray blob(int column) const;
    QString text(int column) const;  // as a field shows it: displayText(value(column))
    // text(column) appended to `out` as UTF-8, without a QString between: for printing
    // many rows.
    void appendUtf8(int column, QByteArray& out) const;
    qint64 int64(int column) const;
    bool isNull(int column) const;
    QString columnName(int column) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Begins on construction, rolls back on destruction unless committed. A write of a few
// rows takes SQLite's write lock at once (Immediate) and the whole file only as it commits;
// one of many rows takes the whole file at once (Exclusive), so that a program reading the
// file makes it refuse at the start rather than after its work.
class Transaction {
public:
    enum class Lock { Immediate, Exclusive };
    explicit Transaction(Database& db, Lock lock = Lock::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    const Status& beginStatus() const { return begin_; }
    Status commit();

private:
    Database& db_;
    Status begin_;
    bool done_ = false;
};

}  // namespace vt::db
