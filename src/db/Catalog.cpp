/*
 * Looks names up in the catalog's lists without regard to case and returns the catalog's own
 * spelling, or an empty string when none matches.
 */
#include "db/Catalog.h"

namespace vt::db {

namespace {
QString findName(const QStringList& names, const QString& name) {
    for (const QString& candidate : names) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) return candidate;
    }
    return {};
}
}  // namespace

QString Catalog::column(const QString& name) const {
    return findName(columns, name);
}

QString Catalog::storedQuery(const QString& name) const {
    return findName(storedQueries, name);
}

bool Catalog::isNumeric(const QString& name) const {
    return !findName(numericColumns, name).isEmpty();
}

}  // namespace vt::db
