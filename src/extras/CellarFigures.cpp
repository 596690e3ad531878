#include "extras/CellarFigures.h"

namespace vt::extras {
SummaryFigures summaryFigures(const QString& totalStock, const QString& totalCost,
                              const QString& totalValue, const QLocale& locale) {
    SummaryFigures figures;
    figures.bottles = totalStock;
    const std::optional<qint64> cost =
        totalCost.isEmpty() ? std::optional<qint64>(0) : amountInCents(totalCost);
    const std::optional<qint64> value =
        totalValue.isEmpty() ? std::optional<qint64>(0) : amountInCents(totalValue);
    figures.investment = cost ? currencyText(*cost, locale) : totalCost;
    figures.value = value ? currencyText(*value, locale) : totalValue;
    if (cost && value) {
        // Worked out on the amounts as shown, so the three figures always add up.
        const qint64 appreciation = *value - *cost;
        figures.appreciation = currencyText(appreciation, locale);
        figures.appreciationBelowZero = appreciation < 0;
    }
    return figures;
}

}  // namespace vt::extras
