/*
 * Builds test cellars: a new cellar is created at a path, and each bottle becomes one row of the
 * cabernet table, inserted with bound values.
 */
#include "support/CellarWithBottles.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"

namespace vt::test {

// The totals are stored as given, not derived: 6 × 20.5 = 123 and 6 × 30 = 180.
Bottle sixBottlesOfBeaulieu(qint64 id) {
    return {{"ID", id},
            {"Type", "Cabernet Sauvignon"},
            {"Winery", "Beaulieu"},
            {"Year", "1994"},
            {"Cost", 20.5},
            {"Stock", 6},
            {"value", 30},
            {"TotalCost", 123},
            {"TotalValue", 180}};
}

void makeCellarWithBottles(const QString& path, const std::vector<Bottle>& bottles) {
    // A failed assertion returns from this helper only; the caller goes on unless it checks for a
    // fatal failure.
    ASSERT_SUCCEEDED(data::createCellar(path));
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path));
    for (const Bottle& bottle : bottles) {
        QStringList columns, marks;
        QVariantList values;
        // The map yields its columns in key order, and columns, marks and values are filled in
        // step, so each value meets its own column.
        for (const auto& [column, value] : bottle) {
            columns << column;
            marks << QStringLiteral("?");
            values << value;
        }
        auto statement = db.prepare(QStringLiteral("INSERT INTO cabernet (%1) VALUES (%2)")
                                        .arg(columns.join(','), marks.join(',')));
        ASSERT_TRUE(statement.ok()) << statement.error().message.toStdString();
        ASSERT_SUCCEEDED(statement.value().bindAll(values));
        ASSERT_SUCCEEDED(statement.value().run());
    }
}

}  // namespace vt::test
