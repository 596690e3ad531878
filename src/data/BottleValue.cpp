/*
 * Works out a bottle's value, letting the cost stand in for an empty value, and its two stored
 * totals.
 */
#include "data/BottleValue.h"

#include "data/EntryRules.h"

namespace vt::data {

QString bottleValue(const QString& value, const QString& cost) {
    return value.isEmpty() ? cost : value;
}

std::optional<BottleTotals> bottleTotals(const QString& cost, const QString& stock,
                                         const QString& value) {
    const QString worth = bottleValue(value, cost);
    // Checked after the fallback, so an empty value with a cost still gives totals.
    if (stock.isEmpty() || worth.isEmpty()) return std::nullopt;
    return BottleTotals{totalText(cost, stock), totalText(worth, stock)};
}

}  // namespace vt::data
