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
    (void)statement.value().bind(1, table);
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
    if (!statement || statement.value().bindAll(params).failed()) return {};
    if (!stepsToRow(statement.value())) return {};
    return {statement->int64(0), statement->int64(1)};
}

// Whether SQLite, left to itself, sorts every row the view finds before it gives the first:
// a view it reads in order already (along the order's index, or a condition's index that
// is also the order's) gains nothing from a walk, and is not sampled.
bool sortsEveryRow(const Database& db, const RecordSource& source, const Catalog& catalog) {
    const CompiledQuery keys = compileKeysetQuery(source, catalog);
    Result<Statement> plan = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + keys.sql);
    if (!plan || plan.value().bindAll(keys.params).failed()) return false;
    while (stepsToRow(plan.value())) {
        if (plan->text(3) == QLatin1String("USE TEMP B-TREE FOR ORDER BY")) return true;
    }
    return false;
}

// Below this many rows SQLite sorts any group at once.
constexpr qint64 kFewestGroupedRows = 20'000;
// A group is walked when the walk passes at most this many entries of the index between
// two of its rows, as many as the table has rows for each row of the group.
constexpr qint64 kMostEntriesPerGroupRow = 1'000;

bool startsWith(const Index& index, const QString& first, const QString& second = {}) {
    if (index.columns.isEmpty() || index.columns.front().compare(first, Qt::CaseInsensitive) != 0)
        return false;
    if (second.isEmpty()) return true;
    return index.columns.size() > 1 &&
           index.columns.at(1).compare(second, Qt::CaseInsensitive) == 0;
}

// An index whose walk gives a column's order with the key after it, as the view's tie-break.
QString indexInOrderOf(const std::vector<Index>& indexes, const QString& column,
                       const QString& key) {
    for (const Index& index : indexes) {
        if (startsWith(index, column) &&
            (index.columns.size() == 1 || startsWith(index, column, key))) {
            return index.name;
        }
    }
    return {};
}

qint64 highestKey(const Database& db, const Catalog& catalog) {
    Result<Statement> statement =
        db.prepare(QStringLiteral("SELECT max(%1) FROM %2")
                       .arg(quoted(catalog.keyColumn), quoted(catalog.table)));
    if (!statement || !stepsToRow(statement.value())) return 0;
    return statement->int64(0);
}

// The keys of a group's rows in B's order, the key breaking ties in B's direction.
OrderedRead groupRows(const Catalog& catalog, const QString& from, const QString& condition,
                      const QString& second, bool withinDescending) {
    return OrderedRead{
        {},
        from,
        condition,
        {},
        {{quoted(second), withinDescending}, {quoted(catalog.keyColumn), withinDescending}}};
}

GroupedOrder groupedOrder(const Catalog& catalog, const QString& first, const QString& second,
                          const QString& secondIndex, bool groupsDescending, bool withinDescending,
                          qint64 smallestWalked) {
    const QString table = quoted(catalog.table);
    const QString a = quoted(first);
    const QString key = quoted(catalog.keyColumn);
    const QString extreme = groupsDescending ? QStringLiteral("max") : QStringLiteral("min");
    GroupedOrder order;
    order.firstValue.sql = QStringLiteral("SELECT %1(%2) FROM %3").arg(extreme, a, table);
    order.nextValue.sql =
        QStringLiteral("SELECT %1(%2) FROM %3 WHERE %2 %4 ?")
            .arg(extreme, a, table, groupsDescending ? QStringLiteral("<") : QStringLiteral(">"));
    // Counted only as far as the size that is walked.
    order.groupSize.sql =
        QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 WHERE %2 = ? LIMIT %3)")
            .arg(table, a)
            .arg(smallestWalked);
    const QString from = QStringLiteral(" FROM ") + table;
    order.walkGroup =
        groupRows(catalog, from + QStringLiteral(" INDEXED BY ") + quoted(secondIndex),
                  QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3 = ?)").arg(key, table, a),
                  second, withinDescending);
    order.sortGroup =
        groupRows(catalog, from, a + QStringLiteral(" = ?"), second, withinDescending);
    order.nullGroup =
        groupRows(catalog, from, a + QStringLiteral(" IS NULL"), second, withinDescending);
    order.nullsFirst = !groupsDescending;  // NULL sorts before every value
    order.smallestWalkedGroup = smallestWalked;
    return order;
}

}  // namespace

std::optional<GroupedPlan> groupedPlan(const Database& db, const RecordSource& source,
                                       const Catalog& catalog) {
    if (!source.storedQuery.isEmpty() || source.where || source.order.size() != 2) return {};
    const QString first = catalog.column(source.order[0].column);
    const QString second = catalog.column(source.order[1].column);
    if (first.isEmpty() || second.isEmpty() || first.compare(second, Qt::CaseInsensitive) == 0) {
        return {};
    }
    const std::vector<Index> indexes = tableIndexes(db, catalog.table);
    const auto any = [&](auto test) { return std::any_of(indexes.begin(), indexes.end(), test); };
    if (!any([&](const Index& index) { return startsWith(index, first); })) return {};
    // An index of the first column that holds the second lets SQLite sort each group
    // without reading a row.
    const auto holdsSecond = [&](const Index& index) {
        return startsWith(index, first) && index.columns.contains(second, Qt::CaseInsensitive);
    };
    if (any(holdsSecond)) return {};
    const QString secondIndex = indexInOrderOf(indexes, second, catalog.keyColumn);
    if (secondIndex.isEmpty()) return {};
    const qint64 rows = highestKey(db, catalog);
    if (rows < kFewestGroupedRows) return {};

    const bool groupsDescending = source.order[0].descending;
    const bool withinDescending = source.order[1].descending;
    const qint64 smallestWalked = rows / kMostEntriesPerGroupRow;
    return GroupedPlan{groupedOrder(catalog, first, second, secondIndex, groupsDescending,
                                    withinDescending, smallestWalked),
                       groupedOrder(catalog, first, second, secondIndex, !groupsDescending,
                                    !withinDescending, smallestWalked)};
}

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
