#include "exchange/CellarMatch.h"

#include "data/Cellar.h"

namespace vt::exchange {

const QStringList& CellarMatch::walkableFields() {
    static const QStringList fields = {QStringLiteral("Winery"), QStringLiteral("Cost"),
                                       QStringLiteral("Cellar"), QStringLiteral("Year")};
    return fields;
}

// Each GROUP BY walks the field's index once; nothing is written to the file (ANALYZE
// would leave its statistics table behind in the user's cellar).
db::Result<QString> CellarMatch::narrowestField(const db::Database& cellar) {
    QString narrowest;
    qint64 fewest = 0;
    for (const QString& field : walkableFields()) {
        db::Result<db::Statement> sum = cellar.prepare(
            QStringLiteral("SELECT sum(n * n) FROM (SELECT count(*) AS n FROM \"%1\" GROUP BY "
                           "\"%2\")")
                .arg(data::kTable, field));
        if (!sum) return sum.error();
        db::Statement& statement = sum.value();
        db::Result<bool> row = statement.step();
        if (!row) return row.error();
        const qint64 alike = *row ? statement.int64(0) : 0;
        statement.reset();
        if (narrowest.isEmpty() || alike < fewest) narrowest = field, fewest = alike;
    }
    return narrowest;
}

// `IS` so that an empty field (NULL) matches an empty one; the columns' own NOCASE
// collation compares texts as the cellar does. Without statistics SQLite would walk any
// of the indexes, perhaps one under whose single key (no cellar location) every bottle
// stands: the unary `+` keeps the other columns out of its choice, and keeps their
// collation.
QString CellarMatch::lookupStatement(const QString& walked) {
    QStringList terms;
    for (const QString& field : sameWineFields()) {
        terms << QStringLiteral("%1\"%2\" IS ?")
                     .arg(field == walked ? QString() : QStringLiteral("+"), field);
    }
    return QStringLiteral("SELECT 1 FROM \"%1\" WHERE %2 AND ID <= ? LIMIT 1")
        .arg(data::kTable, terms.join(QStringLiteral(" AND ")));
}

db::Result<CellarMatch> CellarMatch::prepare(const db::Database& cellar) {
    CellarMatch match;
    db::Result<db::Statement> last =
        cellar.prepare(QStringLiteral("SELECT max(ID) FROM \"%1\"").arg(data::kTable));
    if (!last) return last.error();
    db::Statement& highest = last.value();
    db::Result<bool> row = highest.step();
    if (!row) return row.error();
    const bool empty = !*row || highest.isNull(0);
    if (!empty) match.lastId_ = highest.int64(0);
    highest.reset();
    if (empty) return match;
    db::Result<QString> walked = narrowestField(cellar);
    if (!walked) return walked.error();
    match.walked_ = *walked;
    db::Result<db::Statement> lookup = cellar.prepare(lookupStatement(match.walked_));
    if (!lookup) return lookup.error();
    match.lookup_ = std::move(lookup).value();
    return match;
}

db::Result<QStringList> CellarMatch::indexesWalked(const db::Database& cellar) const {
    if (walked_.isEmpty()) return QStringList();
    db::Result<db::Statement> listed = cellar.prepare(
        QStringLiteral("SELECT list.name FROM pragma_index_list(?) AS list, "
                       "pragma_index_info(list.name) AS info WHERE info.seqno = 0 AND "
                       "info.name = ? COLLATE NOCASE"));
    if (!listed) return listed.error();
    db::Statement& statement = listed.value();
    if (db::Status status = statement.bindAll({data::kTable, walked_}); status.failed())
        return status.error();
    QStringList names;
    for (;;) {
        db::Result<bool> row = statement.step();
        if (!row) return row.error();
        if (!*row) break;
        names << statement.text(0);
    }
    return names;
}

db::Result<bool> CellarMatch::holds(const CheckedBottle& bottle) {
    if (!lookup_.isValid()) return false;
    lookup_.reset();
    int place = 1;
    for (const QString& field : sameWineFields()) {
        const qsizetype column = bottleFields().indexOf(field);
        if (db::Status status = lookup_.bind(place++, bottle.values[size_t(column)]);
            status.failed()) {
            return status.error();
        }
    }
    lookup_.bindKey(place, lastId_);
    db::Result<bool> found = lookup_.step();
    // No read stays open between lookups: the dialog may wait for the user after one.
    lookup_.reset();
    return found;
}

}  // namespace vt::exchange
