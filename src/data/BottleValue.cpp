#include "data/BottleValue.h"

#include <QRegularExpression>
#include <cmath>

#include "data/EntryRules.h"
#include "db/BoundField.h"

namespace vt::data {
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

QString bottleValue(const QString& value, const QString& cost) {
    return value.isEmpty() ? cost : value;
}

std::optional<BottleTotals> bottleTotals(const QString& cost, const QString& stock,
                                         const QString& value) {
    const QString worth = bottleValue(value, cost);
    if (stock.isEmpty() || worth.isEmpty()) return std::nullopt;
    return BottleTotals{totalText(cost, stock), totalText(worth, stock)};
}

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

QString shownAmountText(const QString& stored, const QLocale& locale) {
    bool ok = false;
    const double amount = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount)) return stored;
    return locale.toString(amount, 'f', 2);
}

std::optional<qint64> summedAmountInCents(double sum) {
    return amountInCents(db::displayText(sum));
}

}  // namespace vt::data
