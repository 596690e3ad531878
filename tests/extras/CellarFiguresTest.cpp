/*
 * Checks the cellar's money helpers: formatting cents as dollars in a locale, reading a stored
 * number into cents, and summaryFigures. summaryFigures turns the stored bottle count and the cost
 * and value totals into the summary's four texts, and reports whether the last of them is below
 * zero. The local helpers wrap Money so that each case can be stated in whole cents.
 */
#include <gtest/gtest.h>

#include "extras/CellarFigures.h"
#include "support/QtPrinters.h"

namespace vt::extras {
namespace {

const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);

QString currencyText(qint64 cents, const QLocale& locale) {
    return data::dollarText(data::Money::fromCents(cents), locale);
}

// An empty optional when the stored text is not accepted.
std::optional<qint64> amountInCents(const QString& stored) {
    const std::optional<data::Money> amount = data::Money::fromStored(stored);
    return amount ? std::optional<qint64>(amount->cents()) : std::nullopt;
}

TEST(CellarFigures, CurrencyFormKeepsTwoDecimalsAndPutsTheMinusSignFirst) {
    struct Case {
        qint64 cents;
        const char* shown;
    };
    // Digits group by threes, two decimals always show, and the minus sign comes before the dollar
    // sign.
    for (const Case& c :
         {Case{0, "$0.00"}, Case{5, "$0.05"}, Case{123450, "$1,234.50"}, Case{99999, "$999.99"},
          Case{100000, "$1,000.00"}, Case{123456789012, "$1,234,567,890.12"},
          Case{-123450, "-$1,234.50"}, Case{-7, "-$0.07"}}) {
        EXPECT_EQ(currencyText(c.cents, kUnitedStates), QString::fromLatin1(c.shown)) << c.cents;
    }
    // The German separators swap places, while the dollar sign stays first.
    EXPECT_EQ(currencyText(123450, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("$1.234,50"));
}

TEST(CellarFigures, StoredNumbersAreRoundedToCentsOnTheirDigits) {
    struct Case {
        const char* stored;
        std::optional<qint64> cents;
    };
    // Rounding works on the decimal digits, half away from zero: 1234.565 gives 123457 and -3.125
    // gives -313, while 0.0049 gives 0. Exponents, lone signs, lone points and sixteen integer
    // digits are refused, but leading zeros do not count toward the size.
    for (const Case& c :
         {Case{"1234.5", 123450}, Case{"0", 0}, Case{"12", 1200}, Case{"1234.565", 123457},
          Case{"0.005", 1}, Case{"0.0049", 0}, Case{"-3.125", -313}, Case{".5", 50},
          Case{"7.", 700}, Case{"", std::nullopt}, Case{"abc", std::nullopt},
          Case{"1e5", std::nullopt}, Case{"-", std::nullopt}, Case{".", std::nullopt},
          Case{"1234567890123456", std::nullopt}, Case{"000000000000000000012", 1200}}) {
        EXPECT_EQ(amountInCents(QString::fromLatin1(c.stored)), c.cents) << c.stored;
    }
}

TEST(CellarFigures, NetAppreciationIsValueLessInvestmentAsShown) {
    struct Case {
        const char* cost;
        const char* value;
        const char* investment;
        const char* current;
        const char* appreciation;
        bool red;
    };
    // The appreciation is taken between the amounts as rounded for show. So 10.001 and 10.004 both
    // show $10.00 and differ by $0.00, and the figure turns red only when that difference is below
    // zero.
    for (const Case& c : {
             Case{"100", "100", "$100.00", "$100.00", "$0.00", false},
             Case{"100", "80.5", "$100.00", "$80.50", "-$19.50", true},
             Case{"1234.5", "2000", "$1,234.50", "$2,000.00", "$765.50", false},
             // Both empty: a cellar without totals shows nothing invested and nothing worth.
             Case{"", "", "$0.00", "$0.00", "$0.00", false},
             // One empty: it counts as nothing.
             Case{"", "50", "$0.00", "$50.00", "$50.00", false},
             Case{"50", "", "$50.00", "$0.00", "-$50.00", true},
             // Amounts that differ below a cent show as equal, and their difference too.
             Case{"10.001", "10.004", "$10.00", "$10.00", "$0.00", false},
             Case{"10.004", "10.001", "$10.00", "$10.00", "$0.00", false},
             // A total that is not a number is shown as it is; nothing can be worked out.
             Case{"n/a", "50", "n/a", "$50.00", "", false},
         }) {
        // The bottle count is passed through as given.
        const SummaryFigures figures =
            summaryFigures(QStringLiteral("7"), QString::fromLatin1(c.cost),
                           QString::fromLatin1(c.value), kUnitedStates);
        SCOPED_TRACE(std::string(c.cost) + " / " + c.value);
        EXPECT_EQ(figures.bottles, QStringLiteral("7"));
        EXPECT_EQ(figures.investment, QString::fromLatin1(c.investment));
        EXPECT_EQ(figures.value, QString::fromLatin1(c.current));
        EXPECT_EQ(figures.appreciation, QString::fromLatin1(c.appreciation));
        EXPECT_EQ(figures.appreciationBelowZero, c.red);
    }
}

}  // namespace
}  // namespace vt::extras
