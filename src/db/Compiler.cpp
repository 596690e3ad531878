#include "db/JetLike.h"
#include "db/Query.h"

namespace vt::db {

namespace {

// Identifiers reach SQLite only in the catalog's spelling, always quoted.
QString quoted(const QString& identifier) {
    QString result = identifier;
    result.replace(u'"', QStringLiteral("\"\""));
    return u'"' + result + u'"';
}

class ConditionCompiler {
public:
    ConditionCompiler(const Catalog& catalog, QVariantList& params)
        : catalog_(catalog), params_(params) {}

    QString compile(const Expr& expr) {
        switch (expr.kind) {
            case ExprKind::Column:
                return column(expr);
            case ExprKind::Text:
            case ExprKind::Number:
                params_.append(expr.value);
                return QStringLiteral("?");
            case ExprKind::Null:
                return QStringLiteral("NULL");
            case ExprKind::Compare:
                return binary(expr, compareOpText(expr.op));
            case ExprKind::Like:
                return like(expr);
            case ExprKind::IsNull:
                return u'(' + compile(*expr.left) +
                       (expr.negated ? QStringLiteral(" IS NOT NULL)")
                                     : QStringLiteral(" IS NULL)"));
            case ExprKind::And:
                return binary(expr, QStringLiteral("AND"));
            case ExprKind::Or:
                return binary(expr, QStringLiteral("OR"));
            case ExprKind::Not:
                return QStringLiteral("(NOT ") + compile(*expr.left) + u')';
        }
        return QStringLiteral("NULL");
    }

private:
    QString column(const Expr& expr) const {
        const QString name = catalog_.column(expr.name);
        // Parsers resolve columns in the catalog; a name that slipped past them must
        // still never reach SQLite.
        Q_ASSERT(!name.isEmpty());
        return name.isEmpty() ? QStringLiteral("NULL") : quoted(name);
    }

    QString binary(const Expr& expr, const QString& op) {
        const QString left = compile(*expr.left);
        return u'(' + left + u' ' + op + u' ' + compile(*expr.right) + u')';
    }

    // SQLite's LIKE when it answers the same, so that a NOCASE index serves prefix
    // patterns such as "Beau*"; our own vt_like for every other pattern.
    QString like(const Expr& expr) {
        const QString subject = compile(*expr.left);
        if (expr.right->kind == ExprKind::Text) {
            if (auto pattern = jetPatternToSqlLike(expr.right->value.toString())) {
                params_.append(*pattern);
                return u'(' + subject +
                       (expr.negated ? QStringLiteral(" NOT LIKE ? ESCAPE '\\')")
                                     : QStringLiteral(" LIKE ? ESCAPE '\\')"));
            }
        }
        const QString call =
            QStringLiteral("%1(%2, %3)")
                .arg(QLatin1String(kJetLikeFunction), subject, compile(*expr.right));
        return expr.negated ? QStringLiteral("(NOT ") + call + u')' : call;
    }

    const Catalog& catalog_;
    QVariantList& params_;
};

QString orderClause(const std::vector<OrderTerm>& order, const Catalog& catalog) {
    QStringList terms;
    for (const OrderTerm& term : order) {
        const QString name = catalog.column(term.column);
        Q_ASSERT(!name.isEmpty());
        if (name.isEmpty()) continue;
        terms << quoted(name) +
                     (term.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    terms << quoted(catalog.keyColumn);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

}  // namespace

QString compileCondition(const Expr& condition, const Catalog& catalog, QVariantList& params) {
    return ConditionCompiler(catalog, params).compile(condition);
}

namespace {

CompiledQuery compileSelect(const QString& selectList, const RecordSource& source,
                            const Catalog& catalog) {
    Q_ASSERT(source.storedQuery.isEmpty());
    CompiledQuery query;
    query.sql = QStringLiteral("SELECT %1 FROM %2").arg(selectList, quoted(catalog.table));
    if (source.where) {
        query.sql +=
            QStringLiteral(" WHERE ") + compileCondition(*source.where, catalog, query.params);
    }
    query.sql += orderClause(source.order, catalog);
    return query;
}

}  // namespace

CompiledQuery compileKeysetQuery(const RecordSource& source, const Catalog& catalog) {
    return compileSelect(quoted(catalog.keyColumn), source, catalog);
}

CompiledQuery compileRowsQuery(const RecordSource& source, const Catalog& catalog) {
    QStringList columns;
    for (const QString& column : catalog.columns) columns << quoted(column);
    return compileSelect(columns.join(u','), source, catalog);
}

}  // namespace vt::db
