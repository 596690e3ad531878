/*
 * Tests the money rules for a bottle: an empty value falling back to the cost, totals of cost and
 * value times the bottles on hand, amounts shown with two decimals in a given locale, and a double
 * sum rounded to whole cents. summedAmountInCents wraps Money::fromSum so that cents compare as
 * plain integers.
 */
#include <gtest/gtest.h>

#include <limits>

#include "data/BottleValue.h"
#include "data/Money.h"

namespace vt::data {
namespace {

std::optional<qint64> summedAmountInCents(double sum) {
    const std::optional<Money> amount = Money::fromSum(sum);
    // Yields nullopt when fromSum gives no amount, as it does for infinity.
    return amount ? std::optional<qint64>(amount->cents()) : std::nullopt;
}

TEST(BottleValue, AnEmptyValueTakesTheCost) {
    EXPECT_EQ(bottleValue("55.5", "40"), "55.5");
    EXPECT_EQ(bottleValue("0", "40"), "0");  // a bottle worth nothing is not worth its cost
    // Only an empty value takes the cost, and with neither given the result is empty.
    EXPECT_EQ(bottleValue("", "40"), "40");
    EXPECT_EQ(bottleValue("", ""), "");
}

TEST(BottleValue, TotalsAreCostAndValueTimesTheBottlesOnHand) {
    struct Case {
        QString cost, stock, value;  // as stored
        bool workedOut;
        std::optional<QString> totalCost;
        std::optional<QString> totalValue;
    };
    // The stock "two" is no number: totals are still returned, but neither of them is set.
    const Case cases[] = {
        {"40", "3", "55.5", true, "120", "166.5"},
        {"44.5", "2", "", true, "89", "89"},  // worth its cost
        {"", "2", "50", true, std::nullopt, "100"},
        {"12.5", "0", "15", true, "0", "0"},
        {"40", "", "55.5", false, std::nullopt, std::nullopt},  // no bottles on hand recorded
        {"", "2", "", false, std::nullopt, std::nullopt},       // nothing to count
        {"40", "two", "55.5", true, std::nullopt, std::nullopt},
        {"1e308", "10", "1", true, std::nullopt, "10"},  // beyond a double
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.cost + " " + c.stock + " " + c.value).toStdString());
        const std::optional<BottleTotals> totals = bottleTotals(c.cost, c.stock, c.value);
        ASSERT_EQ(totals.has_value(), c.workedOut);
        if (!totals) continue;
        EXPECT_EQ(totals->cost, c.totalCost);
        EXPECT_EQ(totals->value, c.totalValue);
    }
}

TEST(BottleValue, AmountsShowTwoDecimalsAsTheReportsDo) {
    const QLocale unitedStates(QLocale::English, QLocale::UnitedStates);
    const QLocale germany(QLocale::German, QLocale::Germany);
    EXPECT_EQ(reportAmountText("44.5", unitedStates), "44.50");
    EXPECT_EQ(reportAmountText("44.5", germany), "44,50");
    EXPECT_EQ(reportAmountText("1234", unitedStates), "1,234.00");
    EXPECT_EQ(reportAmountText("-0.5", unitedStates), "-0.50");
    // 0.125 shows as 0.13, so an exact half rounds up here.
    EXPECT_EQ(reportAmountText("0.125", unitedStates), "0.13");
    EXPECT_EQ(reportAmountText("", unitedStates), "");
    // Text that is not a finite number comes back unchanged, neither formatted nor emptied.
    EXPECT_EQ(reportAmountText("about 40", unitedStates), "about 40");
    EXPECT_EQ(reportAmountText("inf", unitedStates), "inf");
}

// The list sums in double precision what the summary's stored query sums; both come to
// the same cents.
TEST(BottleValue, SumsComeToCentsAsTheStoredQueryGivesThem) {
    EXPECT_EQ(summedAmountInCents(329.75), 32975);
    EXPECT_EQ(summedAmountInCents(0.1 + 0.2), 30);
    // -20.005 comes to -2001 cents, rounded away from zero.
    EXPECT_EQ(summedAmountInCents(-20.005), -2001);
    EXPECT_EQ(summedAmountInCents(0), 0);
    EXPECT_EQ(summedAmountInCents(std::numeric_limits<double>::infinity()), std::nullopt);
}

}  // namespace
}  // namespace vt::data
