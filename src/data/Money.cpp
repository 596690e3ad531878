/*
 * Turns stored decimal texts into exact whole cents and writes cents back out in each of the
 * program's text forms. fromStored reads the text with one pattern and rounds on the third
 * decimal, and fromSum writes a double in the cellar's number form before reading it the same way.
 * The picture, dollar and CSV forms are built by hand from unsignedAmount and minusFor, so the
 * sign always stands in front and the digits come from the magnitude. The report and currency
 * forms hand a double to QLocale instead.
 */
#include "data/Money.h"

#include <QRegularExpression>
#include <cmath>

#include "db/BoundField.h"

namespace vt::data {
namespace {

// Fifteen digits before the point keep every amount, in cents, well inside 64 bits.
constexpr qsizetype kMostWholeDigits = 15;

// Groups from the right by counting the digits still to come: for "1234567", a separator goes
// before index 1 (6 left) and index 4 (3 left), giving 1,234,567.
QString groupedDigits(const QString& digits, const QString& separator) {
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

quint64 magnitudeOf(Money amount) {
    const qint64 cents = amount.cents();
    // Negating in unsigned arithmetic keeps the smallest qint64, which has no positive
    // counterpart, from overflowing.
    return cents < 0 ? 0 - quint64(cents) : quint64(cents);
}

// The whole units with the given separator of thousands, then the decimal separator and
// the two decimals; without a sign.
QString unsignedAmount(Money amount, const QString& thousands, const QString& point) {
    const quint64 magnitude = magnitudeOf(amount);
    // A magnitude of 123405 gives the whole part "1234", grouped, and the decimals "05",
    // zero-padded to two digits.
    return groupedDigits(QString::number(magnitude / 100), thousands) + point +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString minusFor(Money amount) {
    return amount.isNegative() ? QStringLiteral("-") : QString();
}

// A double of whole cents divided by a hundred reads back as those cents with two
// decimals for every amount up to 2^53 cents.
double asDouble(Money amount) {
    return double(amount.cents()) / 100.0;
}

}  // namespace

std::optional<Money> Money::fromStored(const QString& stored) {
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch match = decimal.match(stored);
    if (!match.hasMatch()) return std::nullopt;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.size() > kMostWholeDigits) return std::nullopt;

    // Padding to three digits makes fraction[2] always exist. "5" becomes "500", or 50 cents;
    // "129" gives 12 cents, and its third digit 9 rounds that up to 13.
    fraction = fraction.leftJustified(3, QLatin1Char('0'));
    qint64 cents = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
    if (fraction[2] >= QLatin1Char('5')) ++cents;
    // The sign is applied after rounding on the magnitude, so "-0.125" gives -13 cents: half away
    // from zero.
    return Money(match.captured(1) == QLatin1String("-") ? -cents : cents);
}

std::optional<Money> Money::fromSum(double sum) {
    return fromStored(db::displayText(sum));
}

QString pictureAmountText(Money amount, const QLocale& locale) {
    return minusFor(amount) +
           unsignedAmount(amount, locale.groupSeparator(), locale.decimalPoint());
}

QString reportAmountText(Money amount, const QLocale& locale) {
    return locale.toString(asDouble(amount), 'f', 2);
}

QString reportAmountText(const QString& stored, const QLocale& locale) {
    if (const std::optional<Money> amount = Money::fromStored(stored)) {
        return reportAmountText(*amount, locale);
    }
    // Reached for text too large to count in cents or not a plain decimal; an unreadable or
    // infinite value is returned unchanged.
    bool ok = false;
    const double large = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(large)) return stored;
    return locale.toString(large, 'f', 2);
}

QString dollarText(Money amount, const QLocale& locale) {
    return minusFor(amount) + QLatin1Char('$') +
           unsignedAmount(amount, locale.groupSeparator(), locale.decimalPoint());
}

QString localCurrencyText(Money amount, const QLocale& locale) {
    const QString symbol = locale.currencySymbol();
    // Without a locale currency symbol, the sign goes before a '$' and the magnitude is written in
    // the locale's number form.
    if (!symbol.isEmpty()) return locale.toCurrencyString(asDouble(amount), symbol, 2);
    return minusFor(amount) + QLatin1Char('$') +
           locale.toString(std::abs(asDouble(amount)), 'f', 2);
}

QString csvAmountText(Money amount) {
    return minusFor(amount) + unsignedAmount(amount, QString(), QStringLiteral("."));
}

}  // namespace vt::data
