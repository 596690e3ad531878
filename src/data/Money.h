#pragma once

#include <QLocale>
#include <QString>
#include <compare>
#include <optional>

// An amount of money, exact in whole cents: every figure the program shows has two
// decimals, and sums of cents add up to the cent where sums of doubles drift. The cellar
// stores amounts as plain numbers; they are read into Money once and shown by one routine
// for each form the program writes them in.
namespace vt::data {

class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }

    // An amount as the cellar stores it ("1234.5", "-3"), rounded half away from zero on
    // its written digits. Nothing when the text is empty, does not read as a plain decimal
    // number, or is too large to count in cents (more than fifteen whole digits).
    static std::optional<Money> fromStored(const QString& stored);
    // A sum of stored amounts worked out in double precision: written in the cellar's form
    // of a number first, as the summary reads the same sum from its stored query, so that
    // both give the same cents.
    static std::optional<Money> fromSum(double sum);

    constexpr qint64 cents() const { return cents_; }
    constexpr bool isNegative() const { return cents_ < 0; }

    constexpr Money operator+(Money other) const { return Money(cents_ + other.cents_); }
    constexpr Money operator-(Money other) const { return Money(cents_ - other.cents_); }
    constexpr Money& operator+=(Money other) {
        cents_ += other.cents_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(qint64 cents) : cents_(cents) {}
    qint64 cents_ = 0;
};

// The main window's form, the picture "##,##0.00": thousands always separated, two
// decimals, the locale's separators and a minus sign in front (1234.5 shows as 1,234.50 in
// the United States, 1.234,50 in Germany).
QString pictureAmountText(Money amount, const QLocale& locale);

// The reports' form, which the bottle list shares: the locale's own form of a number with
// two decimals, its separators of thousands where the locale uses them (1,234.50 in the
// United States, 1234.50 in the C locale).
QString reportAmountText(Money amount, const QLocale& locale);
// A stored amount in the reports' form. A number too large to count in cents is shown
// from its double, and text that does not read as a number is shown as it is.
QString reportAmountText(const QString& stored, const QLocale& locale);

// The summary's form, the picture "$#,###,##0.00": $1,234.50, and a negative amount as
// -$1,234.50.
QString dollarText(Money amount, const QLocale& locale);

// The charts' form: the locale's own currency ("1.234,50 €" in Germany); a locale without
// a currency of its own (the C locale of a bare system) shows dollars in front.
QString localCurrencyText(Money amount, const QLocale& locale);

// The form of files that other programs read: '.' and two decimals, no separators of
// thousands, a minus sign in front ("-1234.50").
QString csvAmountText(Money amount);

}  // namespace vt::data
