/*
 * Pins the text from three EntryRules helpers. maturityAdvice compares a maturity year with the
 * current year as text. inventoryAmountText multiplies a value by a stock count in fixed point and
 * writes the result with the locale's separators. totalText multiplies two decimal texts and
 * writes plain text of about fifteen significant digits. Each test is a table of inputs and
 * expected outputs, and expectAmounts turns a nullptr row into an expected nullopt.
 */
#include <gtest/gtest.h>

#include "data/EntryRules.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

const QString kThisYear =
    QStringLiteral("This bottle matures this year. Now is the best time to enjoy this bottle");

QString maturedIn(const QString& year) {
    return QStringLiteral("This bottle matured in ") + year +
           QStringLiteral(" and may be over the top. You should  enjoy this bottle ASAP");
}

// The stored year is compared with the current year as strings: equal gives this year's advice,
// smaller gives matured, larger gives none; an empty year also gets none, though as text it would
// sort first.
TEST(MaturityAdviceTest, ComparesTheYearAsText) {
    struct Case {
        const char* mature;
        QString advice;
    };
    const Case cases[] = {
        {"2025", kThisYear},
        {"2030", ""},
        {"2019", maturedIn("2019")},
        {"1999", maturedIn("1999")},
        {"30", ""},  // later than "2025" as text, though a smaller number
        {"203", ""},
        {"", ""},
        {"1", maturedIn("1")},
        {"202", maturedIn("202")},  // a prefix sorts first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maturityAdvice(c.mature, 2025), c.advice) << "Mature " << c.mature;
    }
}

TEST(MaturityAdviceTest, WritesTheCurrentYearInFourDigits) {
    // The current year 999 is written as "0999", so only a four-digit stored "0999" matches it.
    EXPECT_EQ(maturityAdvice("0999", 999), kThisYear);
}

struct AmountCase {
    const char* value;
    const char* stock;
    const char* amount;  // nullptr: no amount
};

// Each row is labelled "value x stock" so a failing case can be found in the output.
void expectAmounts(std::initializer_list<AmountCase> cases, const QLocale& locale) {
    for (const AmountCase& c : cases) {
        const std::optional<QString> amount = inventoryAmountText(c.value, c.stock, locale);
        const std::string what = std::string(c.value) + " x " + c.stock;
        // With en_US, text such as "abc", an empty stock or "1,000" gives no amount; a grouping
        // comma is not read in the stored value.
        if (c.amount == nullptr) {
            EXPECT_EQ(amount, std::nullopt) << what;
        } else {
            EXPECT_EQ(amount, QString::fromUtf8(c.amount)) << what;
        }
    }
}

// Worked: 1234.5 times 2 is 2469, shown as "2,469.00". 0.00005 is held as 0.0001 in four decimals,
// so on its own it shows "0.00", while times 10000 it is exactly 1.0000 and shows "1.00".
TEST(InventoryAmountTest, MultipliesAsFixedPointAmounts) {
    expectAmounts(
        {
            {"1234.5", "2", "2,469.00"},
            {"1234.5", "0", "0.00"},
            {"-12.5", "3", "-37.50"},
            {" 12 ", "2", "24.00"},
            {"1.005", "1", "1.01"},  // exact in fixed point; a double gives 1.00
            {"0.125", "1", "0.13"},  // halves go away from zero
            {"-0.125", "1", "-0.13"},
            {"0.00005", "1", "0.00"},  // each amount keeps four decimals
            {"0.00005", "10000", "1.00"},
            {"-0.001", "1", "0.00"},
            {"1000000", "1000", "1,000,000,000.00"},
            {"abc", "2", nullptr},
            {"12", "", nullptr},
            {"1,000", "2", nullptr},
        },
        QLocale("en_US"));
}

// Products past the fixed-point range are still written rather than refused, and the expected
// figures are the exact products, such as 99999999999999999 times 10 = 999999999999999990.
TEST(InventoryAmountTest, AmountsBeyondFixedPointStillShow) {
    expectAmounts(
        {
            {"99999999999999999", "10", "999,999,999,999,999,990.00"},  // operand too large
            {"900000000", "900000000", "810,000,000,000,000,000.00"},   // product too large
        },
        QLocale("en_US"));
}

TEST(InventoryAmountTest, UsesTheLocalesSeparators) {
    expectAmounts({{"1234.5", "2", "2.469,00"}, {"-1234567.891", "1", "-1.234.567,89"}},
                  QLocale("de_DE"));
}

// Results have a point and no grouping; trailing zeros go ("-2.5" times "2" gives "-5"), and
// digits past fifteen significant are rounded, so 2 times 0.666666666666666666 gives
// 1.33333333333333 and 123456789012345678 gives 123456789012346000. Exponent text such as "1e3" is
// refused.
TEST(TotalTextTest, PlainDecimalTextOfFifteenDigits) {
    struct Case {
        const char* a;
        const char* b;
        std::optional<QString> total;
    };
    const Case cases[] = {
        {"12.5", "3", "37.5"},
        {"0.1", "3", "0.3"},
        {"1234.5", "0", "0"},
        {"-2.5", "2", "-5"},
        {"10", "10", "100"},
        {"0.0001", "0.0001", "0.00000001"},
        {"1", "0.333333333333333333", "0.333333333333333"},
        {"2", "0.666666666666666666", "1.33333333333333"},
        {"123456789012345678", "1", "123456789012346000"},
        {"100000000000", "1000000000", "100000000000000000000"},
        {"x", "1", std::nullopt},
        {"", "1", std::nullopt},
        {"1e3", "1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(totalText(c.a, c.b), c.total) << c.a << " x " << c.b;
    }
}

TEST(TotalTextTest, ProductBeyondADoubleHasNoText) {
    // 1 followed by 200 zeros is 10^200; its square, 10^400, is past the largest double, so no
    // text comes back.
    const QString huge = QStringLiteral("1") + QString(200, QLatin1Char('0'));
    EXPECT_EQ(totalText(huge, huge), std::nullopt);
}

}  // namespace
}  // namespace vt::data
