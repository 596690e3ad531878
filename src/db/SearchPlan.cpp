#include "db/SearchPlan.h"

#include <algorithm>
#include <vector>

namespace vt::db {

namespace {

// Rows sampled from the start of the walk, and the share of them the condition must keep:
// one in 64 at least, so that a page of keys passes some 30,000 index entries at most
// (about a millisecond). A rarer search finds few rows, which SQLite sorts at once.
constexpr int kSampledRows = 4096;
constexpr int kMostPassedPerRow = 64;

QString quoted(const QString& identifier) {
    QString result = identifier;
    result.replace(u'"', QStringLiteral("\"\""));
    return u'"' + result + u'"';
}

bool stepsToRow(Statement& statement) {
    const Result<bool> row = statement.step();
    return row.ok() && *row;
}

struct Index {
    QString name;
    QStringList columns;  // in the index's order
};

// The file's own indexes on the table (partial ones left out): a cellar may have more or
// fewer than the program makes.
std::vector<Index> tableIndexes(const Database& db, const QString& table) {
    std::vector<Index> indexes;
    Result<Statement> statement =
        db.prepare(QStringLiteral("SELECT list.name, info.name FROM pragma_index_list(?1) AS list,"
                                  " pragma_index_info(list.name) AS info WHERE list.partial = 0"
                                  " ORDER BY list.name, info.seqno"));
    if (!statement) return indexes;
    statement.value().bind(1, table);
    while (stepsToRow(statement.value())) {
        const QString name = statement->text(0);
        if (indexes.empty() || indexes.back().name != name) indexes.push_back({name, {}});
        indexes.back().columns << statement->text(1);
    }
    return indexes;
}

// The columns a condition names, each once, in the catalog's spelling.
QStringList conditionColumns(const Expr& condition) {
    QStringList columns;
    std::vector<const Expr*> pending{&condition};
    while (!pending.empty()) {
        const Expr* node = pending.back();
        pending.pop_back();
        if (node->kind == ExprKind::Column && !columns.contains(node->name, Qt::CaseInsensitive)) {
            columns << node->name;
        }
        if (node->left) pending.push_back(node->left.get());
        if (node->right) pending.push_back(node->right.get());
    }
    return columns;
}

// An index that starts with the order's first column and holds every column of the condition.
QString walkableIndex(const Database& db, const RecordSource& source, const Catalog& catalog,
                      const QStringList& named) {
    const QString first = catalog.column(source.order.front().column);
    for (const Index& index : tableIndexes(db, catalog.table)) {
        if (index.columns.isEmpty() ||
            index.columns.front().compare(first, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const bool holdsAll = std::all_of(named.begin(), named.end(), [&](const QString& column) {
            return index.columns.contains(column, Qt::CaseInsensitive);
        });
        if (holdsAll) return index.name;
    }
    return {};
}

// How many of the first rows along the index, in the order's direction, the condition
// keeps, of how many there are.
struct Sample {
    qint64 rows = 0;
    qint64 kept = 0;
};

Sample sampleWalk(const Database& db, const RecordSource& source, const Catalog& catalog,
                  const QString& index, const QStringList& named) {
    QStringList columns;
    for (const QString& column : named) columns << quoted(catalog.column(column));
    QVariantList params;
    const QString condition = compileCondition(*source.where, catalog, params);
    const QString sql =
        QStringLiteral(
            "SELECT count(*), count(CASE WHEN %1 THEN 1 END) FROM"
            " (SELECT %2 FROM %3 INDEXED BY %4 ORDER BY %5%6 LIMIT %7)")
            .arg(condition, columns.join(u','), quoted(catalog.table), quoted(index),
                 quoted(catalog.column(source.order.front().column)),
                 source.order.front().descending ? QStringLiteral(" DESC") : QString())
            .arg(kSampledRows);
    Result<Statement> statement = db.prepare(sql);
    if (!statement || statement.value().bindAll(params)) return {};
    if (!stepsToRow(statement.value())) return {};
    return {statement->int64(0), statement->int64(1)};
}

// Whether SQLite, left to itself, sorts every row the view finds before it gives the first:
// a view it reads in order already (along the order's index, or a condition's index that
// is also the order's) gains nothing from a walk, and is not sampled.
bool sortsEveryRow(const Database& db, const RecordSource& source, const Catalog& catalog) {
    const CompiledQuery keys = compileKeysetQuery(source, catalog);
    Result<Statement> plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + keys.sql);
    if (!plan || plan.value().bindAll(keys.params)) return false;
    while (stepsToRow(plan.value())) {
        if (plan->text(3) == QLatin1String("USE TEMP B-TREE FOR ORDER BY")) return true;
    }
    return false;
}

}  // namespace

QString indexToWalk(const Database& db, const RecordSource& source, const Catalog& catalog) {
    if (!source.storedQuery.isEmpty() || !source.where || source.order.empty()) return {};
    if (!sortsEveryRow(db, source, catalog)) return {};
    const QStringList named = conditionColumns(*source.where);
    const QString index = walkableIndex(db, source, catalog, named);
    if (index.isEmpty()) return {};
    // A small table is sorted at once whichever way it is read.
    const Sample sample = sampleWalk(db, source, catalog, index, named);
    if (sample.rows < kSampledRows) return {};
    return sample.kept * kMostPassedPerRow >= sample.rows ? index : QString();
}

}  // namespace vt::db
