#include "extras/CellarFigures.h"

#include <QRegularExpression>
#include <cmath>

namespace vt::extras {
namespace {

// Fifteen digits before the point keep every amount, in cents, well inside 64 bits.
constexpr qsizetype kMostWholeDigits = 15;

QString groupedDigits(const QString& digits, const QString& separator) {
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += separator;
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::optional<qint64> amountInCents(const QString& stored) {
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch match = decimal.match(stored);
    if (!match.hasMatch()) return std::nullopt;
    QString whole = match.captured(2);
    QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.size() > kMostWholeDigits) return std::nullopt;

    fraction = fraction.leftJustified(3, QLatin1Char('0'));
    qint64 cents = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
    if (fraction[2] >= QLatin1Char('5')) ++cents;
    return match.captured(1) == QLatin1String("-") ? -cents : cents;
}

QString currencyText(qint64 cents, const QLocale& locale) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    const QString whole = groupedDigits(QString::number(magnitude / 100), locale.groupSeparator());
    const QString hundredths = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    return sign + QLatin1Char('$') + whole + locale.decimalPoint() + hundredths;
}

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
