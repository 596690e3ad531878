#include <optional>
#include <vector>

#include "db/JetLike.h"
#include "db/OrderedRead.h"
#include "db/Query.h"

namespace vt::db {

namespace {

// Identifiers reach SQLite only in the catalog's spelling, always quoted.
QString quoted(const QString& identifier) {
    QString result = identifier;
    result.replace(u'"', QStringLiteral("\"\""));
    return u'"' + result + u'"';
}

// How one node reads in SQL: its opening text, its children with a separator between
// them, its closing text. A value that belongs after the children (the pattern of a
// LIKE) is bound when the closing text is written, so the ?s stay in order.
struct Shape {
    QString open;
    std::vector<const Expr*> children;
    QString between;
    QString close;
    std::optional<QVariant> closingValue;
};

// The operands of an "and" or "or" chain in the order written, however the tree groups
// them: (a and b) and c gives a, b, c.
std::vector<const Expr*> chainOperands(const Expr& chain) {
    std::vector<const Expr*> operands;
    std::vector<const Expr*> pending{&chain};
    while (!pending.empty()) {
        const Expr* node = pending.back();
        pending.pop_back();
        if (node->kind == chain.kind) {
            pending.push_back(node->right.get());
            pending.push_back(node->left.get());
        } else {
            operands.push_back(node);
        }
    }
    return operands;
}

class ConditionCompiler {
public:
    ConditionCompiler(const Catalog& catalog, QVariantList& params)
        : catalog_(catalog), params_(params) {}

    // Depth first with a stack of its own: a tree of any depth compiles.
    QString compile(const Expr& root) {
        struct Frame {
            Shape shape;
            std::size_t next = 0;
        };
        QString sql;
        std::vector<Frame> frames;
        auto enter = [&](const Expr& expr) {
            Shape shape = shapeOf(expr);
            sql += shape.open;
            frames.push_back({std::move(shape)});
        };
        enter(root);
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next < frame.shape.children.size()) {
                if (frame.next > 0) sql += frame.shape.between;
                const Expr* child = frame.shape.children[frame.next++];
                enter(*child);  // may move frame; it is not used again this turn
                continue;
            }
            sql += frame.shape.close;
            if (frame.shape.closingValue) params_.append(*frame.shape.closingValue);
            frames.pop_back();
        }
        return sql;
    }

private:
    Shape shapeOf(const Expr& expr) {
        switch (expr.kind) {
            case ExprKind::Column:
                return {column(expr), {}, {}, {}, {}};
            case ExprKind::Text:
            case ExprKind::Number:
                params_.append(expr.value);
                return {QStringLiteral("?"), {}, {}, {}, {}};
            case ExprKind::Null:
                return {QStringLiteral("NULL"), {}, {}, {}, {}};
            case ExprKind::Compare:
                return {QStringLiteral("("),
                        {expr.left.get(), expr.right.get()},
                        u' ' + compareOpText(expr.op) + u' ',
                        QStringLiteral(")"),
                        {}};
            case ExprKind::Like:
                return like(expr);
            case ExprKind::IsNull:
                return {
                    QStringLiteral("("),
                    {expr.left.get()},
                    {},
                    expr.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"),
                    {}};
            case ExprKind::And:
                return {QStringLiteral("("),
                        chainOperands(expr),
                        QStringLiteral(" AND "),
                        QStringLiteral(")"),
                        {}};
            case ExprKind::Or:
                return {QStringLiteral("("),
                        chainOperands(expr),
                        QStringLiteral(" OR "),
                        QStringLiteral(")"),
                        {}};
            case ExprKind::Not:
                return {QStringLiteral("(NOT "), {expr.left.get()}, {}, QStringLiteral(")"), {}};
        }
        return {QStringLiteral("NULL"), {}, {}, {}, {}};
    }

    QString column(const Expr& expr) const {
        const QString name = catalog_.column(expr.name);
        // Parsers resolve columns in the catalog; a name that slipped past them must
        // still never reach SQLite.
        Q_ASSERT(!name.isEmpty());
        return name.isEmpty() ? QStringLiteral("NULL") : quoted(name);
    }

    // SQLite's LIKE when it answers the same, so that a NOCASE index serves prefix
    // patterns such as "Beau*"; our own vt_like for every other pattern.
    static Shape like(const Expr& expr) {
        if (expr.right->kind == ExprKind::Text) {
            if (auto pattern = jetPatternToSqlLike(expr.right->value.toString())) {
                return {QStringLiteral("("),
                        {expr.left.get()},
                        {},
                        expr.negated ? QStringLiteral(" NOT LIKE ? ESCAPE '\\')")
                                     : QStringLiteral(" LIKE ? ESCAPE '\\')"),
                        QVariant(*pattern)};
            }
        }
        const QString call = QLatin1String(kJetLikeFunction) + u'(';
        return {expr.negated ? QStringLiteral("(NOT ") + call : call,
                {expr.left.get(), expr.right.get()},
                QStringLiteral(", "),
                expr.negated ? QStringLiteral("))") : QStringLiteral(")"),
                {}};
    }

    const Catalog& catalog_;
    QVariantList& params_;
};

// Equal rows follow the key in the direction of the last term, so one index on a column
// serves its order both ways (read backwards for the descending one). Reversed, every
// term turns round: the same rows from the last to the first, NULLs included.
QString orderClause(const std::vector<OrderTerm>& order, const Catalog& catalog, bool reversed) {
    const auto direction = [reversed](bool descending) {
        return descending != reversed ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    };
    QStringList terms;
    for (const OrderTerm& term : order) {
        const QString name = catalog.column(term.column);
        Q_ASSERT(!name.isEmpty());
        if (name.isEmpty()) continue;
        terms << quoted(name) + direction(term.descending);
    }
    const bool keyDescending = (!order.empty() && order.back().descending) != reversed;
    terms << quoted(catalog.keyColumn) + (keyDescending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

}  // namespace

QString compileCondition(const Expr& condition, const Catalog& catalog, QVariantList& params) {
    return ConditionCompiler(catalog, params).compile(condition);
}

namespace {

QString fromWhere(const RecordSource& source, const Catalog& catalog, QVariantList& params,
                  const QString& walkIndex = {}) {
    Q_ASSERT(source.storedQuery.isEmpty());
    QString sql = QStringLiteral(" FROM ") + quoted(catalog.table);
    if (!walkIndex.isEmpty()) sql += QStringLiteral(" INDEXED BY ") + quoted(walkIndex);
    if (source.where)
        sql += QStringLiteral(" WHERE ") + compileCondition(*source.where, catalog, params);
    return sql;
}

CompiledQuery compileSelect(const QString& selectList, const RecordSource& source,
                            const Catalog& catalog, bool reversed = false,
                            const QString& walkIndex = {}) {
    CompiledQuery query;
    query.sql = QStringLiteral("SELECT ") + selectList +
                fromWhere(source, catalog, query.params, walkIndex) +
                orderClause(source.order, catalog, reversed);
    return query;
}

}  // namespace

CompiledQuery compileKeysetQuery(const RecordSource& source, const Catalog& catalog, bool reversed,
                                 const QString& walkIndex) {
    return compileSelect(quoted(catalog.keyColumn), source, catalog, reversed, walkIndex);
}

OrderedRead compileKeyRead(const RecordSource& source, const Catalog& catalog, bool reversed,
                           const QString& walkIndex) {
    Q_ASSERT(source.storedQuery.isEmpty());
    OrderedRead read;
    read.from = QStringLiteral(" FROM ") + quoted(catalog.table);
    if (!walkIndex.isEmpty()) read.from += QStringLiteral(" INDEXED BY ") + quoted(walkIndex);
    if (source.where) read.condition = compileCondition(*source.where, catalog, read.params);
    for (const OrderTerm& term : source.order) {
        const QString name = catalog.column(term.column);
        Q_ASSERT(!name.isEmpty());
        if (!name.isEmpty()) read.order.push_back({quoted(name), term.descending != reversed});
    }
    const bool keyDescending =
        (!source.order.empty() && source.order.back().descending) != reversed;
    read.order.push_back({quoted(catalog.keyColumn), keyDescending});
    return read;
}

CompiledQuery compileCountQuery(const RecordSource& source, const Catalog& catalog) {
    CompiledQuery query;
    query.sql = QStringLiteral("SELECT COUNT(*)") + fromWhere(source, catalog, query.params);
    return query;
}

CompiledQuery compileRowsQuery(const RecordSource& source, const Catalog& catalog) {
    QStringList columns;
    for (const QString& column : catalog.columns) columns << quoted(column);
    return compileSelect(columns.join(u','), source, catalog);
}

}  // namespace vt::db
