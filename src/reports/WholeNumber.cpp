#include "reports/WholeNumber.h"

#include <cmath>

#include "data/EntryRules.h"

namespace vt::reports {
namespace {

// Read as every number box reads: the locale's decimal separator, no thousands.
std::optional<double> readNumber(const QString& text, const QLocale& locale) {
    const std::optional<QString> stored = data::storedNumberText(text, locale);
    if (!stored) return std::nullopt;
    bool ok = false;
    const double number = QLocale::c().toDouble(*stored, &ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
}

double roundHalfToEven(double number) {
    const double below = std::floor(number);
    const double fraction = number - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

std::optional<QString> wholeNumberText(const QString& text, const QLocale& locale) {
    const std::optional<double> number = readNumber(text, locale);
    if (!number) return std::nullopt;
    const double whole = roundHalfToEven(*number);
    // A number beyond 15 digits cannot come from a box of three characters; it is
    // written as it reads rather than cut.
    if (std::fabs(whole) >= 1e15) return QString::number(whole, 'f', 0);
    // -0.4 rounds to zero, written without a sign.
    return QString::number(whole == 0 ? 0 : qint64(whole));
}

}  // namespace vt::reports
