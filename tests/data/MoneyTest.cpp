#include <gtest/gtest.h>

#include "data/Money.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

const QLocale kUnitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale kGermany(QLocale::German, QLocale::Germany);
const QLocale kPlainC = QLocale::c();

// One amount in every form the program writes money in.
TEST(Money, EachFormShowsTheSameCents) {
    struct Case {
        qint64 cents;
        const QLocale& locale;
        const char* picture;  // the main window's
        const char* report;   // the reports' and the bottle list's
        const char* dollars;  // the summary's
        const char* csv;
    };
    const Case cases[] = {
        {0, kUnitedStates, "0.00", "0.00", "$0.00", "0.00"},
        {4450, kUnitedStates, "44.50", "44.50", "$44.50", "44.50"},
        {-7, kUnitedStates, "-0.07", "-0.07", "-$0.07", "-0.07"},
        {123450, kUnitedStates, "1,234.50", "1,234.50", "$1,234.50", "1234.50"},
        {-123450, kGermany, "-1.234,50", "-1.234,50", "-$1.234,50", "-1234.50"},
        {123456789012, kUnitedStates, "1,234,567,890.12", "1,234,567,890.12", "$1,234,567,890.12",
         "1234567890.12"},
        // The C locale leaves thousands unseparated in its numbers; the pictures keep them.
        {123450, kPlainC, "1,234.50", "1234.50", "$1,234.50", "1234.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cents);
        const Money amount = Money::fromCents(c.cents);
        EXPECT_EQ(pictureAmountText(amount, c.locale), QString::fromLatin1(c.picture));
        EXPECT_EQ(reportAmountText(amount, c.locale), QString::fromLatin1(c.report));
        EXPECT_EQ(dollarText(amount, c.locale), QString::fromLatin1(c.dollars));
        EXPECT_EQ(csvAmountText(amount), QString::fromLatin1(c.csv));
    }
}

// Stored amounts round half away from zero on their written digits, which a double of
// the same text does not always do (1.005 is a little less than it reads).
TEST(Money, StoredAmountsRoundOnTheirWrittenDigits) {
    struct Case {
        const char* stored;
        const char* shown;
    };
    for (const Case& c :
         {Case{"1.005", "1.01"}, Case{"-1.005", "-1.01"}, Case{"2.675", "2.68"},
          Case{"44.5", "44.50"}, Case{" 7 ", "7.00"}, Case{"0.0049", "0.00"},
          Case{"1e5", "100,000.00"},  // not plain: read as a double
          Case{"1234567890123456", "1,234,567,890,123,456.00"}, Case{"n/a", "n/a"}, Case{"", ""}}) {
        EXPECT_EQ(reportAmountText(QString::fromLatin1(c.stored), kUnitedStates),
                  QString::fromLatin1(c.shown))
            << c.stored;
    }
}

TEST(Money, SumsAndDifferencesAreExact) {
    Money total;
    for (int i = 0; i < 10; ++i) total += *Money::fromStored(QStringLiteral("0.1"));
    EXPECT_EQ(total, Money::fromCents(100));
    EXPECT_TRUE((Money::fromCents(5) - Money::fromCents(7)).isNegative());
    EXPECT_LT(Money::fromCents(-1), Money());
}

TEST(Money, LocalCurrencyFallsBackToDollarsWithoutACurrency) {
    EXPECT_EQ(localCurrencyText(Money::fromCents(-123450), kPlainC), "-$1234.50");
    EXPECT_EQ(localCurrencyText(Money::fromCents(123450), kUnitedStates), "$1,234.50");
}

}  // namespace
}  // namespace vt::data
