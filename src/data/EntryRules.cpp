/*
 * Checks and converts the numbers typed into the cellar's boxes, completes the wine type while it
 * is typed, and works out the maturity advice and the amounts shown beside the fields. Every
 * number first goes through parseDecimal, which splits the text into a sign, integer digits and
 * fraction digits without converting it. The stored form, the key filter and both products are
 * built from those parts. Inventory amounts are multiplied exactly in 64-bit ten-thousandths and
 * fall back to long double only when that overflows. Totals are multiplied as doubles and written
 * back as plain decimal text. All of it is free functions over plain values, and the only shared
 * state is the constant list of wine types.
 */
#include "data/EntryRules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>

#include "data/Money.h"

namespace vt::data {
namespace {

// ---- Reading numbers ----------------------------------------------------------------

// A number as the user typed it, split into its parts; the digits are ASCII.
struct DecimalText {
    // Set only for a leading '-'; a '+' is read and dropped, so plainNumber never writes it back.
    bool negative = false;
    // Views into the parsed text, so that text must outlive the DecimalText; either part may be
    // empty, but parseDecimal never returns both empty.
    QStringView integerDigits;
    QStringView fractionDigits;
};

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Only ' ' counts as a blank; a tab or Enter stops the skip, and parseDecimal then refuses the
// text.
qsizetype skipBlanks(QStringView text, qsizetype i) {
    while (i < text.size() && text[i] == QLatin1Char(' ')) {
        ++i;
    }
    return i;
}

qsizetype skipDigits(QStringView text, qsizetype i) {
    while (i < text.size() && isAsciiDigit(text[i])) {
        ++i;
    }
    return i;
}

// The decimal separator of the stored text, and of a locale's boxes.
constexpr QStringView kStoredPoint = u".";

// Reads blanks, an optional sign and the integer digits, then a fraction only if the separator
// follows, then blanks, and refuses anything left over. With point ',': " -,5" gives negative with
// integer "" and fraction "5"; "12," is taken with an empty fraction; "12,5," leaves a ',' and is
// refused.
std::optional<DecimalText> parseDecimal(QStringView text, QStringView point = kStoredPoint) {
    DecimalText number;
    qsizetype i = skipBlanks(text, 0);
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        number.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype integerEnd = skipDigits(text, i);
    number.integerDigits = text.sliced(i, integerEnd - i);
    i = integerEnd;
    // With an empty point no fraction is ever read.
    if (!point.isEmpty() && text.sliced(i).startsWith(point)) {
        const qsizetype fractionStart = i + point.size();
        const qsizetype fractionEnd = skipDigits(text, fractionStart);
        number.fractionDigits = text.sliced(fractionStart, fractionEnd - fractionStart);
        i = fractionEnd;
    }
    if (skipBlanks(text, i) != text.size()) {
        return std::nullopt;
    }
    // A sign or separator alone, or an empty or all-blank text, has no digit and is refused.
    if (number.integerDigits.isEmpty() && number.fractionDigits.isEmpty()) {
        return std::nullopt;
    }
    return number;
}

// The number as plain decimal text with '.': the stored form. Leading zeros go, one
// is kept before the point.
QString plainNumber(const DecimalText& number) {
    // "007" becomes "7" and "000" becomes "0"; an empty integer part, as in ",5", becomes "0"
    // below.
    QStringView integer = number.integerDigits;
    while (integer.size() > 1 && integer.front() == QLatin1Char('0')) integer = integer.sliced(1);
    QString text = number.negative ? QStringLiteral("-") : QString();
    text += integer.isEmpty() ? QStringLiteral("0") : integer.toString();
    // The fraction is written as typed, trailing zeros included, and an empty one writes no point:
    // "12,50" gives "12.50", and "12," gives "12".
    if (!number.fractionDigits.isEmpty()) {
        text += QLatin1Char('.') + number.fractionDigits.toString();
    }
    return text;
}

// Digits only, so the C library's locale (which a desktop program sets) cannot matter.
std::string asciiNumber(const DecimalText& number) {
    return plainNumber(number).toStdString();
}

// Nothing when the number lies beyond the range of the type.
template <typename Real>
std::optional<Real> toReal(const DecimalText& number) {
    // std::from_chars refuses a leading '+', which plainNumber never writes; it fails with
    // result_out_of_range for a number the type cannot hold.
    const std::string text = asciiNumber(number);
    Real value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc{} ? std::optional<Real>(value) : std::nullopt;
}

// ---- Fixed-point amounts of four decimal places -------------------------------------

constexpr std::int64_t kFixedScale = 10000;

// Shifts one decimal digit in as units * 10 + digit. On overflow it returns false, and the wrapped
// value left in units is dropped by the callers.
bool appendDigit(std::int64_t& units, int digit) {
    return !__builtin_mul_overflow(units, 10, &units) &&
           !__builtin_add_overflow(units, digit, &units);
}

// The number in ten-thousandths, rounded half away from zero at the fourth decimal;
// nothing when it does not fit.
std::optional<std::int64_t> toTenThousandths(const DecimalText& number) {
    std::int64_t units = 0;
    for (QChar c : number.integerDigits) {
        if (!appendDigit(units, c.digitValue())) {
            return std::nullopt;
        }
    }
    // Exactly four fraction digits are shifted in, padded with zeros: "12.5" gives 125000, and
    // "12.34567" gives 123456 before rounding.
    for (qsizetype i = 0; i < 4; ++i) {
        const int digit =
            i < number.fractionDigits.size() ? number.fractionDigits[i].digitValue() : 0;
        if (!appendDigit(units, digit)) {
            return std::nullopt;
        }
    }
    // Only the fifth fraction digit decides the rounding, applied to the magnitude before the
    // sign, which makes it half away from zero: "-12.34567" gives -123457, and "1.23455" gives
    // 12346.
    if (number.fractionDigits.size() > 4 && number.fractionDigits[4].digitValue() >= 5 &&
        __builtin_add_overflow(units, 1, &units)) {
        return std::nullopt;
    }
    // units is never negative here, so negating it cannot overflow.
    return number.negative ? -units : units;
}

// value / divisor rounded half away from zero.
std::int64_t divideRounded(std::int64_t value, std::int64_t divisor) {
    // C++ division truncates toward zero and the remainder takes the sign of value, so the
    // remainder's magnitude is compared with half the divisor, which must be positive. With
    // divisor 10: 14 gives 1, 15 gives 2, and -15 gives -2.
    const std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    if (2 * (remainder < 0 ? -remainder : remainder) >= divisor) {
        return quotient + (value < 0 ? -1 : 1);
    }
    return quotient;
}

// The product in ten-thousandths; nothing when it leaves the 64-bit range.
std::optional<std::int64_t> fixedProduct(const DecimalText& a, const DecimalText& b) {
    const std::optional<std::int64_t> x = toTenThousandths(a);
    const std::optional<std::int64_t> y = toTenThousandths(b);
    std::int64_t product = 0;
    // Two ten-thousandths multiplied give hundred-millionths, so dividing by kFixedScale brings
    // the product back to ten-thousandths. For 1234.5 x 2: 12345000 x 20000 = 246900000000, which
    // divides to 24690000, that is 2469.0000. Operands above about 922 trillion fail
    // toTenThousandths, and products above about 92 billion overflow here.
    if (!x || !y || __builtin_mul_overflow(*x, *y, &product)) {
        return std::nullopt;
    }
    return divideRounded(product, kFixedScale);
}

// "##,##0.00" from the sign, the integer digits and two decimals, for amounts beyond what
// Money counts.
QString formatAmount(bool negative, QString integerDigits, const QString& decimals,
                     const QLocale& locale) {
    // Puts the locale's group separator every three digits from the right and never before the
    // first: "1234567" becomes "1,234,567" in the C locale, and "123" is left alone.
    for (qsizetype i = integerDigits.size() - 3; i > 0; i -= 3) {
        integerDigits.insert(i, locale.groupSeparator());
    }
    // A negative amount that rounds to 0.00 is written without a sign.
    const bool zero = integerDigits == QLatin1String("0") && decimals == QLatin1String("00");
    return (negative && !zero ? QStringLiteral("-") : QString()) + integerDigits +
           locale.decimalPoint() + decimals;
}

QString formatFixedAmount(std::int64_t tenThousandths, const QLocale& locale) {
    // Whole cents, with the same rounding: 24690000 gives 246900, and 12345 (1.2345) gives 123.
    const std::int64_t hundredths = divideRounded(tenThousandths, kFixedScale / 100);
    return pictureAmountText(Money::fromCents(hundredths), locale);
}

// For amounts beyond what 64-bit ten-thousandths hold.
std::optional<QString> formatLargeAmount(long double amount, const QLocale& locale) {
    // An infinite or NaN product gives nothing.
    if (!std::isfinite(amount)) {
        return std::nullopt;
    }
    std::array<char, 6000> buffer{};
    // The magnitude is written in fixed form with two decimals and the sign is passed on
    // separately, so formatAmount can group the integer digits and drop the sign of a zero amount.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(amount), std::chars_format::fixed, 2);
    const QString digits = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    return formatAmount(amount < 0, digits.left(point), digits.mid(point + 1), locale);
}

// ---- Plain decimal text of doubles --------------------------------------------------

// The double with 15 significant digits, without exponent or trailing zeros.
QString plainDecimal(double value) {
    // Negative zero also compares equal to 0, so it prints as "0" and never as "-0".
    if (value == 0) {
        return QStringLiteral("0");
    }
    std::array<char, 64> buffer{};
    // Scientific form with 14 digits after the point gives 15 significant digits, rounded by
    // to_chars. The leading digit and the digits after the point are joined, and the exponent is
    // read separately. For 37.5 this gives "3.75000000000000e+01", which becomes digits "375" once
    // trailing zeros go, with exponent 1.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      std::fabs(value), std::chars_format::scientific, 14);
    const std::string scientific(buffer.data(), result.ptr);  // d.dddddddddddddde+XX
    const std::size_t e = scientific.find('e');
    QString digits = QString::fromLatin1(scientific.substr(0, 1) + scientific.substr(2, e - 2));
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.endsWith(QLatin1Char('0'))) {
        digits.chop(1);
    }
    QString text;
    // Three layouts, chosen by the exponent. Below zero, the digits follow "0." and leading zeros
    // (0.05 gives "0.05"). When every digit is an integer digit, zeros are padded on (1200 gives
    // "12", then "1200"). Otherwise the point goes after exponent + 1 digits (37.5 gives "37.5").
    if (exponent < 0) {
        text = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + text : text;
}

}  // namespace

// ---- Numeric key filter -------------------------------------------------------------

bool isNumericText(QStringView text, const QLocale& locale) {
    // The locale's separator takes the place of '.', so in Germany "12,5" is numeric and "12.5" is
    // not.
    return parseDecimal(text, locale.decimalPoint()).has_value();
}

std::optional<QString> storedNumberText(QStringView shown, const QLocale& locale) {
    const std::optional<DecimalText> number = parseDecimal(shown, locale.decimalPoint());
    // Keeps the fraction digits as typed and drops blanks, '+' and leading zeros: "+007,50" in
    // Germany gives "7.50".
    return number ? std::optional<QString>(plainNumber(*number)) : std::nullopt;
}

QString shownNumberText(const QString& stored, const QLocale& locale) {
    const qsizetype point = stored.indexOf(QLatin1Char('.'));
    // Only text that parses with '.' is converted, and only its first '.' is replaced; "12"
    // without a point and text such as "n/a" come back unchanged.
    if (!parseDecimal(stored) || point < 0) return stored;
    return stored.left(point) + locale.decimalPoint() + stored.mid(point + 1);
}

KeyVerdict numericKeyVerdict(const QString& boxText, QChar key, NumericVariation variation,
                             const QLocale& locale) {
    if (key.unicode() == kBackspace) {
        return KeyVerdict::Take;
    }
    // The test is skipped only while the box is empty; from the second key on, the whole text must
    // read as a number.
    if (variation == NumericVariation::FirstCharacterFree && boxText.isEmpty()) {
        return KeyVerdict::Take;
    }
    // The key is judged as if appended at the end, wherever the caret is: in Germany, ',' after
    // "12" gives "12," and is taken, while another ',' after "12,5" gives "12,5," and is refused.
    return isNumericText(QString(boxText + key), locale) ? KeyVerdict::Take : KeyVerdict::Refuse;
}

std::optional<NumericVariation> numericKeysOf(EntryRule rule) {
    // Every enumerator is listed and there is no default, so compilers that check switches flag a
    // new EntryRule here.
    switch (rule) {
        case EntryRule::Year:
            return NumericVariation::FirstCharacterFree;
        case EntryRule::Digits:
        case EntryRule::Number:
        case EntryRule::Rating:
            return NumericVariation::None;
        case EntryRule::Text:
        case EntryRule::TypeAhead:
        case EntryRule::Date:
        case EntryRule::Derived:
            break;
    }
    return std::nullopt;
}

// ---- Type-ahead ---------------------------------------------------------------------

const QStringList& wineTypes() {
    // Built on the first call and kept for the program's life. Its order decides what typeAhead
    // picks, since the first match from the top wins: "Cab" gives "Cabernet" before "Cabernet
    // Franc".
    static const QStringList types{
        "Beaujolais",
        "Beaujolais Nouveau",
        "Cabernet",
        "Cabernet Franc",
        "Champagne",
        "Champagne-Blanc de Blanc",
        "Champagne-Blanc De Noir",
        "Chardonnay",
        "Chenin Blanc",
        "Chianti",
        "Chianti Classico",
        "Chianti Classico Riserva",
        "Cream Sherry",
        "Cru Beaujolais",
        "Dolcetto",
        "Fume Blanc",
        "Gamay",
        "Gamay Beaujolais",
        "Gewurtzraminer",
        "Hermitage",
        "Manzanilla",
        "Meritage",
        "Merlot",
        "Mucsat",
        "Muscadet",
        "Nebbiolo",
        "Petite Syrah",
        "Pinot Blanc",
        "Pinot Grigio",
        "Pinot Meunier",
        "Pinot Noir",
        "Poilly Vinzelles",
        "Poilly-Fuisse",
        "Poilly-Fume",
        "Port",
        "Red Burgundy",
        "Reisling",
        "Ruby Port",
        "Sancerre",
        "Sangiovese",
        "Sauterne",
        "Sauvignon Blanc",
        "Sekt",
        "Semillon",
        "Sherry",
        "Sparkling",
        "Spatlese",
        "Spumante",
        "Tawny Port",
        "Voignier",
        "White Burgundy",
        "White Zinfindel",
        "Wood Port",
        "Zinfandel",
    };
    return types;
}

int findTypeAheadEntry(const QStringList& entries, const QString& prefix) {
    // A linear scan from the top, so the earliest match wins even when a later entry matches more
    // of the text; an empty prefix matches the first entry.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TypeAheadResult typeAhead(const QStringList& entries, const QString& boxText, int caretPosition,
                          QChar typed) {
    // Backspace returns an uncompleted result, so the box deletes as usual.
    if (typed.unicode() == kBackspace) {
        return {};
    }
    // A caret outside the text is clamped to 0 or to the text's length before the prefix is cut.
    const qsizetype caret = qBound(qsizetype(0), qsizetype(caretPosition), boxText.size());
    // Text after the caret, such as a selected completed tail, is left out of the prefix.
    const QString prefix = boxText.left(caret) + typed;
    const int index = findTypeAheadEntry(entries, prefix);
    if (index < 0) {
        return {};
    }
    const QString& entry = entries.at(index);
    // The selection covers the tail the user has not typed: box "Ch", caret 2 and typed 'a' give
    // prefix "Cha", text "Champagne", selection start 3 and length 9. The entry's own letter case
    // replaces what was typed.
    return {true, entry, static_cast<int>(prefix.size()), static_cast<int>(entry.size())};
}

// ---- Maturity advice and amounts ----------------------------------------------------

MaturityCase maturityCase(const QString& mature, int currentYear) {
    if (mature.isEmpty()) {
        return MaturityCase::NoYear;
    }
    // The current year is padded to four digits and compared as text. With 2025, "2024" is Earlier
    // and "2025" is ThisYear, while "30", "203" and "2025 " are all Later.
    const QString year = QStringLiteral("%1").arg(currentYear, 4, 10, QLatin1Char('0'));
    const int order = QString::compare(mature, year, Qt::CaseSensitive);
    if (order == 0) {
        return MaturityCase::ThisYear;
    }
    // Only these four cases come back from here; PastWindow never does.
    return order > 0 ? MaturityCase::Later : MaturityCase::Earlier;
}

QString maturityAdvice(const QString& mature, int currentYear) {
    // Only ThisYear and Earlier carry advice; every other case gives an empty string.
    switch (maturityCase(mature, currentYear)) {
        case MaturityCase::ThisYear:
            return QStringLiteral(
                "This bottle matures this year. Now is the best time to enjoy this "
                "bottle");
        case MaturityCase::Earlier:
            // The year goes into the message exactly as it was typed.
            return QStringLiteral("This bottle matured in ") + mature +
                   QStringLiteral(" and may be over the top. You should  enjoy this bottle ASAP");
        case MaturityCase::NoYear:
        case MaturityCase::Later:
        case MaturityCase::PastWindow:
            break;
    }
    return {};
}

std::optional<QString> inventoryAmountText(const QString& value, const QString& stock,
                                           const QLocale& locale) {
    // Both texts are read with '.', the stored form, and never with a locale's separator.
    const std::optional<DecimalText> a = parseDecimal(value);
    const std::optional<DecimalText> b = parseDecimal(stock);
    if (!a || !b) {
        return std::nullopt;
    }
    // The exact fixed-point path comes first; the numbers are multiplied as long double only when
    // it overflows.
    if (const std::optional<std::int64_t> product = fixedProduct(*a, *b)) {
        return formatFixedAmount(*product, locale);
    }
    // toReal fails only for numbers beyond the range of long double.
    const std::optional<long double> x = toReal<long double>(*a);
    const std::optional<long double> y = toReal<long double>(*b);
    if (!x || !y) {
        return std::nullopt;
    }
    return formatLargeAmount(*x * *y, locale);
}

std::optional<QString> totalText(const QString& a, const QString& b) {
    const std::optional<DecimalText> x = parseDecimal(a);
    const std::optional<DecimalText> y = parseDecimal(b);
    if (!x || !y) {
        return std::nullopt;
    }
    // There is no fixed-point step here. The product is a plain double, so 0.1 x 3, which is
    // 0.30000000000000004, is written by plainDecimal as "0.3".
    const std::optional<double> first = toReal<double>(*x);
    const std::optional<double> second = toReal<double>(*y);
    if (!first || !second) {
        return std::nullopt;
    }
    const double product = *first * *second;
    // Two finite operands can still overflow to infinity, as 1e200 x 1e200 does; that gives
    // nothing rather than "inf".
    if (!std::isfinite(product)) {
        return std::nullopt;
    }
    return plainDecimal(product);
}

}  // namespace vt::data
