#include "exchange/CellarMatch.h"

#include "data/Cellar.h"

namespace vt::exchange {

// `IS` so that an empty field (NULL) matches an empty one; the columns' own NOCASE
// collation compares texts as the cellar does. Only Winery may pick the index: left to
// itself SQLite (without statistics) may walk the Cellar or Year index, where a cellar with
// no locations has every bottle under one key and each look-up reads them all; the unary
// `+` keeps a column out of the choice and keeps its collation.
QString CellarMatch::lookupStatement() {
    QStringList terms;
    for (const QString& field : sameWineFields()) {
        terms << QStringLiteral("%1\"%2\" IS ?")
                     .arg(field == u"Winery" ? QString() : QStringLiteral("+"), field);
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
    db::Result<db::Statement> lookup = cellar.prepare(lookupStatement());
    if (!lookup) return lookup.error();
    match.lookup_ = std::move(lookup).value();
    return match;
}

db::Result<bool> CellarMatch::holds(const CheckedBottle& bottle) {
    if (!lookup_.isValid()) return false;
    lookup_.reset();
    int place = 1;
    for (const QString& field : sameWineFields()) {
        const qsizetype column = bottleFields().indexOf(field);
        if (db::Status status = lookup_.bind(place++, bottle.values[size_t(column)])) {
            return *status;
        }
    }
    lookup_.bindKey(place, lastId_);
    db::Result<bool> found = lookup_.step();
    // No read stays open between lookups: the dialog may wait for the user after one.
    lookup_.reset();
    return found;
}

}  // namespace vt::exchange
