#include "db/Compaction.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "db/Sqlite.h"
#include "db/TreeWalk.h"

namespace vt::db {
namespace {

QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// A file left with a hot journal can only be read once the journal is rolled back, which
// needs a writable connection; a file we may only read is still checked as it stands.
Status openForCheck(Database& db, const QString& path) {
    if (!QFileInfo::exists(path)) {
        return Error{ErrFileNotFound, QStringLiteral("The file '%1' does not exist.").arg(path)};
    }
    if (db.open(path, Database::OpenMode::ExistingReadWrite).succeeded()) return {};
    return db.open(path, Database::OpenMode::ExistingReadOnly);
}

Result<QStringList> integrityMessages(Database& db, CheckDepth depth) {
    Result<Statement> check =
        db.prepare(depth == CheckDepth::Whole ? QStringLiteral("PRAGMA integrity_check")
                                              : QStringLiteral("PRAGMA quick_check"));
    if (!check) return check.error();
    QStringList messages;
    for (;;) {
        Result<bool> more = check.value().step();
        if (!more) return more.error();
        if (!*more) break;
        const QString line = check->text(0);
        if (line != QLatin1String("ok")) messages << line;
    }
    return messages;
}

// The file's own name for the table, which the catalog spells without regard to case;
// none when the file has no such table or its catalog cannot be read.
std::optional<QString> storedTableName(Database& db, const QString& table) {
    Result<Statement> find = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
    if (!find || find.value().bind(1, table).failed()) return std::nullopt;
    Result<bool> found = find.value().step();
    if (!found || !*found) return std::nullopt;
    return find->text(0);
}

// Every index of the table that should hold one key a row (a partial one holds fewer).
QStringList wholeIndexes(Database& db, const QString& table) {
    QStringList names;
    Result<Statement> list =
        db.prepare(QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE partial = 0"));
    if (!list || list.value().bind(1, table).failed()) return names;
    for (Result<bool> more = list.value().step(); more && *more; more = list.value().step()) {
        names << list->text(0);
    }
    return names;
}

// The walk of the file's pages, and a count of the keys of each of the table's indexes
// that is not its count of rows.
Result<QStringList> walkedTreeMessages(Database& db, const QString& path, const Catalog& catalog) {
    Result<Statement> trees =
        db.prepare(QStringLiteral("SELECT name, rootpage FROM sqlite_master WHERE rootpage > 0"));
    if (!trees) return trees.error();
    std::vector<TreeRoot> roots;
    for (Result<bool> more = trees.value().step(); more && *more; more = trees.value().step()) {
        roots.push_back({trees->text(0), trees->int64(1)});
    }
    TreeWalkReport walk = walkTrees(path, roots);
    if (!walk.problems.isEmpty()) return walk.problems;
    const QString table = storedTableName(db, catalog.table).value_or(catalog.table);
    const qint64 rows = walk.entries[table];
    QStringList messages;
    for (const QString& index : wholeIndexes(db, table)) {
        if (walk.entries[index] != rows) {
            messages << QStringLiteral("The index '%1' holds %2 keys for the %3 rows of '%4'.")
                            .arg(index)
                            .arg(walk.entries[index])
                            .arg(rows)
                            .arg(table);
        }
    }
    return messages;
}

// The walk reads the file past the engine, so the connection holds a read lock meanwhile:
// no other program's write can leave it half old, half new. (The walk's own handle on the
// file, closed as it ends, ends the lock with it on POSIX systems; nothing is read after.)
Result<QStringList> treeMessages(Database& db, const QString& path, const Catalog& catalog) {
    if (Status status = db.exec(QStringLiteral("BEGIN")); status.failed()) return status.error();
    Result<QStringList> messages = walkedTreeMessages(db, path, catalog);
    (void)db.exec(QStringLiteral("COMMIT"));
    return messages;
}

bool hasTable(Database& db, const QString& table) {
    return storedTableName(db, table).has_value();
}

struct TableColumn {
    QString type;
    int keyPosition = 0;
};

// The table's columns by name (without regard to case), with their declared type and
// place in the primary key.
std::map<QString, TableColumn> tableColumns(Database& db, const QString& table) {
    std::map<QString, TableColumn> columns;
    Result<Statement> info =
        db.prepare(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"));
    if (!info || info.value().bind(1, table).failed()) return columns;
    for (Result<bool> more = info.value().step(); more && *more; more = info.value().step()) {
        columns[info->text(0).toLower()] = {info->text(1), int(info->int64(2))};
    }
    return columns;
}

// What keeps the table from being the catalog's: a column it lacks, or a key that is not
// the table's own row number (only that keeps every row's key whole and unique).
QStringList schemaDifferences(Database& db, const Catalog& catalog) {
    const std::map<QString, TableColumn> columns = tableColumns(db, catalog.table);
    QStringList problems;
    for (const QString& column : catalog.columns) {
        if (!columns.contains(column.toLower())) {
            problems
                << QStringLiteral("The table '%1' has no column '%2'.").arg(catalog.table, column);
        }
    }
    const auto key = columns.find(catalog.keyColumn.toLower());
    const bool keyIsRowNumber =
        key != columns.end() &&
        key->second.type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 &&
        key->second.keyPosition == 1 &&
        std::none_of(columns.begin(), columns.end(),
                     [](const auto& column) { return column.second.keyPosition > 1; });
    if (!keyIsRowNumber) {
        problems << QStringLiteral(
                        "The column '%1' of the table '%2' is not its INTEGER "
                        "PRIMARY KEY.")
                        .arg(catalog.keyColumn, catalog.table);
    }
    return problems;
}

QString selectColumnsSql(const Catalog& catalog) {
    QStringList names{quoted(catalog.keyColumn)};
    for (const QString& column : catalog.columns) names << quoted(column);
    return names.join(QLatin1Char(','));
}

QString insertSql(const Catalog& catalog) {
    QStringList marks;
    for (qsizetype i = 0; i <= catalog.columns.size(); ++i) marks << QStringLiteral("?");
    return QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
        .arg(quoted(catalog.table), selectColumnsSql(catalog), marks.join(QLatin1Char(',')));
}

// Copies the rows of a damaged table one at a time, so that a damaged page costs only the
// rows on it. Keys come from a walk of the table in key order, jumping past a page that
// cannot be read, and from every index, which lives on pages of its own.
class Salvager {
public:
    Salvager(Database& from, Database& to, const Catalog& catalog)
        : from_(from), to_(to), catalog_(catalog) {}

    Result<SalvageCount> run() {
        Result<Statement> insert = to_.prepare(insertSql(catalog_));
        if (!insert) return insert.error();
        insert_ = std::move(insert.value());
        Transaction transaction(to_);
        if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
        if (Status status = walkTable(); status.failed()) return status.error();
        if (Status status = readKeysFromIndexes(); status.failed()) return status.error();
        if (Status status = transaction.commit(); status.failed()) return status.error();
        // One whole index names every key, so then the count of the unreadable is exact.
        count_.moreMayBeLost = walkFailed_ && !wholeIndexRead_;
        return count_;
    }

private:
    static constexpr qint64 kLargestJump = qint64(1) << 40;

    Status walkTable() {
        const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 > ? ORDER BY %3")
                                .arg(selectColumnsSql(catalog_), quoted(catalog_.table),
                                     quoted(catalog_.keyColumn));
        Result<Statement> rows = from_.prepare(sql);
        if (!rows) {
            walkFailed_ = true;
            return {};
        }
        // Keys start at 1; a key below that is still found through an index.
        qint64 after = 0;
        qint64 jump = 1;
        while (jump < kLargestJump) {
            rows.value().reset();
            rows.value().bindKey(1, after);
            const std::optional<qint64> stoppedAt = copyRowsUntilFailure(rows.value(), after);
            if (!stoppedAt) return {};
            if (*stoppedAt == after) {
                jump *= 2;
            } else {
                jump = 1;
            }
            walkFailed_ = true;
            after = *stoppedAt + jump;
        }
        return {};
    }

    // The key of the last row read when a page fails; nothing when the walk ended well.
    std::optional<qint64> copyRowsUntilFailure(Statement& rows, qint64 after) {
        qint64 last = after;
        for (;;) {
            Result<bool> more = rows.step();
            if (!more) return last;
            if (!*more) return std::nullopt;
            last = rows.int64(0);
            if (copyRow(rows).failed()) return last;
        }
    }

    // A row whose values cannot be written (a broken value) is counted unreadable.
    Status copyRow(const Statement& row) {
        const qint64 key = row.int64(0);
        if (seen_.contains(key)) return {};
        seen_.insert(key);
        insert_.reset();
        for (int c = 0; c < row.columnCount(); ++c) {
            if (Status status = insert_.bind(c + 1, row.storedValue(c)); status.failed())
                return status;
        }
        if (insert_.run().failed()) {
            ++count_.unreadable;
            return {};
        }
        ++count_.saved;
        return {};
    }

    Status readKeysFromIndexes() {
        Result<Statement> indexes = from_.prepare(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE"));
        if (!indexes || indexes.value().bind(1, catalog_.table).failed()) return {};
        QStringList names;
        for (Result<bool> more = indexes.value().step(); more && *more;
             more = indexes.value().step()) {
            names << indexes->text(0);
        }
        for (const QString& name : names) readKeysFromIndex(name);
        return readRowsByKey();
    }

    void readKeysFromIndex(const QString& index) {
        Result<Statement> keys = from_.prepare(
            QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3")
                .arg(quoted(catalog_.keyColumn), quoted(catalog_.table), quoted(index)));
        if (!keys) return;
        for (;;) {
            Result<bool> more = keys.value().step();
            if (!more) return;
            if (!*more) {
                wholeIndexRead_ = true;
                return;
            }
            const qint64 key = keys->int64(0);
            if (!seen_.contains(key)) indexedKeys_.insert(key);
        }
    }

    Status readRowsByKey() {
        Result<Statement> row =
            from_.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(selectColumnsSql(catalog_), quoted(catalog_.table),
                                   quoted(catalog_.keyColumn)));
        if (!row) {
            count_.unreadable += qint64(indexedKeys_.size());
            return {};
        }
        for (const qint64 key : indexedKeys_) {
            if (seen_.contains(key)) continue;
            row.value().reset();
            row.value().bindKey(1, key);
            Result<bool> found = row.value().step();
            if (found && *found) {
                if (Status status = copyRow(*row); status.failed()) return status;
            } else {
                seen_.insert(key);
                ++count_.unreadable;
            }
        }
        return {};
    }

    Database& from_;
    Database& to_;
    const Catalog& catalog_;
    Statement insert_;
    std::set<qint64> seen_;
    std::set<qint64> indexedKeys_;
    SalvageCount count_;
    bool walkFailed_ = false;
    bool wholeIndexRead_ = false;
};

}  // namespace

void prepareForWholeFileReads(Database& db) {
    // SQLite keeps the mapping within its own upper bound (2 GB as built by Debian); the
    // cache size is a limit in KiB, filled only as pages are read.
    (void)db.exec(QStringLiteral("PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -65536"));
}

Status compactInto(const QString& source, const QString& target) {
    Database db;
    if (Status status = db.open(source, Database::OpenMode::ExistingReadWrite); status.failed())
        return status;
    // The engine's own page cache, not a larger one or a mapping: the copy's pager takes the
    // source's cache size, and a large cache on the writing side slows the copy down.
    Result<Statement> vacuum = db.prepare(QStringLiteral("VACUUM INTO ?"));
    if (!vacuum) return vacuum.error();
    if (Status status = vacuum.value().bind(1, target); status.failed()) return status;
    if (Status status = vacuum.value().run(); status.failed()) {
        return Error{status.error().code,
                     QStringLiteral("Couldn't write the compacted copy '%1': %2")
                         .arg(target, status.error().message)};
    }
    return {};
}

namespace {

// A cellar another program holds to itself cannot be read now, which says nothing about
// its pages: the caller reports it in use, never damaged.
bool heldByAnotherProgram(const Error& error) {
    if (error.code < ErrSqliteBase) return false;
    const int primary = (error.code - ErrSqliteBase) & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

Result<IntegrityReport> checkIntegrity(const QString& path, const Catalog& catalog,
                                       CheckDepth depth) {
    Database db;
    if (Status status = openForCheck(db, path); status.failed()) {
        if (status.error().code == ErrFileNotFound || heldByAnotherProgram(status.error()))
            return status.error();
        return IntegrityReport{false, {status.error().message}};
    }
    prepareForWholeFileReads(db);
    Result<QStringList> messages = QStringList();
    if (depth == CheckDepth::Trees) {
        messages = treeMessages(db, path, catalog);
    } else if (depth != CheckDepth::Schema) {
        messages = integrityMessages(db, depth);
    }
    if (!messages && heldByAnotherProgram(messages.error())) return messages.error();
    if (!messages) return IntegrityReport{false, {messages.error().message}};
    IntegrityReport report{messages->isEmpty(), *messages};
    if (!report.sound) return report;
    if (!hasTable(db, catalog.table)) {
        report.problems << QStringLiteral("The file holds no table '%1'.").arg(catalog.table);
    } else {
        report.problems << schemaDifferences(db, catalog);
    }
    report.sound = report.problems.isEmpty();
    report.foreignSchema = !report.sound;
    return report;
}

Result<qint64> countRows(const QString& path, const Catalog& catalog) {
    Database db;
    if (Status status = db.open(path, Database::OpenMode::ExistingReadOnly); status.failed())
        return status.error();
    Result<Statement> count =
        db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(catalog.table)));
    if (!count) return count.error();
    Result<bool> row = count.value().step();
    if (!row) return row.error();
    return count->int64(0);
}

Result<SalvageCount> salvageRows(const QString& damaged, const QString& target,
                                 const Catalog& catalog) {
    Database from;
    if (Status status = openForCheck(from, damaged); status.failed()) return status.error();
    Database to;
    if (Status status = to.open(target, Database::OpenMode::ExistingReadWrite); status.failed())
        return status.error();
    return Salvager(from, to, catalog).run();
}

}  // namespace vt::db
