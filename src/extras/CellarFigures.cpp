/*
 * Turns the three stored totals into the summary's text: an empty total becomes a zero Money, a
 * total that Money::fromStored cannot read stays as given, and the appreciation is filled in only
 * when both cost and value read. The stock total passes through unchanged.
 */
#include "extras/CellarFigures.h"

namespace vt::extras {
SummaryFigures summaryFigures(const QString& totalStock, const QString& totalCost,
                              const QString& totalValue, const QLocale& locale) {
    SummaryFigures figures;
    figures.bottles = totalStock;
    using data::Money;
    const std::optional<Money> cost = totalCost.isEmpty() ? Money() : Money::fromStored(totalCost);
    const std::optional<Money> value =
        totalValue.isEmpty() ? Money() : Money::fromStored(totalValue);
    figures.investment = cost ? data::dollarText(*cost, locale) : totalCost;
    figures.value = value ? data::dollarText(*value, locale) : totalValue;
    if (cost && value) {
        // Worked out on the amounts as shown, so the three figures always add up.
        const Money appreciation = *value - *cost;
        figures.appreciation = data::dollarText(appreciation, locale);
        figures.appreciationBelowZero = appreciation.isNegative();
    }
    return figures;
}

}  // namespace vt::extras
