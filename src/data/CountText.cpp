/*
 * Writes a count and its noun, such as "2 bottles": the number in the locale's form, and the
 * singular only for exactly 1.
 */
#include "data/CountText.h"

namespace vt::data {

QString countOf(qint64 count, const QString& one, const QString& many, const QLocale& locale) {
    return locale.toString(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString bottleCount(qint64 count, const QLocale& locale) {
    return countOf(count, QStringLiteral("bottle"), QStringLiteral("bottles"), locale);
}

}  // namespace vt::data
