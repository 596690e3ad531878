#include "data/LocaleDates.h"

#include <QChar>
#include <QList>
#include <QStringList>
#include <array>

namespace vt::data {
namespace {

// ---- Text of a date -----------------------------------------------------------------

// Every decimal digit as its ASCII digit (a locale may write Bengali, Burmese or Adlam
// digits), every kind of blank as a blank, and the direction marks that right-to-left
// locales put around separators left out.
QString normalizedDateText(const QString& text) {
    QString normal;
    normal.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Format) continue;
        if (QChar::category(c) == QChar::Number_DecimalDigit) {
            normal += QLatin1Char(char('0' + QChar::digitValue(c)));
        } else if (QChar::isSpace(c)) {
            normal += QLatin1Char(' ');
        } else {
            normal += QString::fromUcs4(&c, 1);
        }
    }
    return normal;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A date text taken apart: its runs of digits and the texts around and between them.
struct DateParts {
    QStringList numbers;
    QStringList texts;  // before the first number, between numbers, after the last
};

DateParts splitAtDigits(const QString& text) {
    DateParts parts;
    QString current;
    bool inNumber = false;
    for (const QChar c : text) {
        if (isAsciiDigit(c) != inNumber) {
            (inNumber ? parts.numbers : parts.texts) << current;
            current.clear();
            inNumber = !inNumber;
        }
        current += c;
    }
    (inNumber ? parts.numbers : parts.texts) << current;
    if (inNumber) parts.texts << QString();
    return parts;
}

// ---- The locale's short form ----------------------------------------------------------

// Where month, day and year stand in a date: indexes 0 to 2.
struct DateOrder {
    int month = 0;
    int day = 1;
    int year = 2;
};

constexpr DateOrder kYearFirst{1, 2, 0};

// What a locale's short date format tells the reader: the order of the numbers, and the
// texts it writes around and between them, blanks trimmed.
struct LocaleDateForm {
    DateOrder order;
    QStringList texts;  // before, between, between, after; empty when not all numeric
};

// The letters of one field of a format ("dd", "MMM", "yyyy"), from position i.
qsizetype fieldLength(const QString& format, qsizetype i) {
    qsizetype end = i;
    while (end < format.size() && format.at(end) == format.at(i)) ++end;
    return end - i;
}

// A quoted literal of a format, from the quote at i; '' inside is one quote.
qsizetype appendQuoted(const QString& format, qsizetype i, QString& literal) {
    qsizetype j = i + 1;
    while (j < format.size()) {
        if (format.at(j) != QLatin1Char('\'')) {
            literal += format.at(j++);
        } else if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\'')) {
            literal += QLatin1Char('\'');
            j += 2;
        } else {
            return j + 1;
        }
    }
    return j;
}

// The field a format letter stands for: 0 month, 1 day, 2 year; -1 for any other.
int fieldOf(QChar letter) {
    return int(QStringView(u"Mdy").indexOf(letter));
}

DateOrder orderOf(const std::array<qsizetype, 3>& positions) {  // month, day, year
    const auto rank = [&](int self) {
        int r = 0;
        for (const qsizetype other : positions) r += int(other < positions[size_t(self)]);
        return r;
    };
    return {rank(0), rank(1), rank(2)};
}

LocaleDateForm localeDateForm(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    std::array<qsizetype, 3> positions{-1, -1, -1};  // month, day, year
    QStringList texts;
    QString literal;
    bool numeric = true;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            i = appendQuoted(format, i, literal);
            continue;
        }
        const int field = fieldOf(c);
        if (field < 0) {
            literal += c;
            ++i;
            continue;
        }
        const qsizetype length = fieldLength(format, i);
        numeric = numeric && positions[size_t(field)] < 0 && (field == 2 || length <= 2);
        positions[size_t(field)] = i;
        texts << normalizedDateText(literal).trimmed();
        literal.clear();
        i += length;
    }
    texts << normalizedDateText(literal).trimmed();
    const bool complete = positions[0] >= 0 && positions[1] >= 0 && positions[2] >= 0;
    if (!numeric || !complete || texts.size() != 4) return {};
    return {orderOf(positions), texts};
}

// ---- Reading ------------------------------------------------------------------------

// Two-digit years as the old desktop read them: 00-29 in this century, 30-99 in the last.
int fullYear(int shortYear) {
    return shortYear < 30 ? 2000 + shortYear : 1900 + shortYear;
}

// Whether the texts around and between the numbers are ones a date may have: nothing
// before, '-' or '/' or the locale's own between, nothing or the locale's own after.
bool hasDateSeparators(const QStringList& texts, const LocaleDateForm& form) {
    const auto isOneOf = [](const QString& text, const QStringList& allowed) {
        return allowed.contains(text.trimmed(), Qt::CaseInsensitive);
    };
    const bool known = form.texts.size() == 4;
    QStringList between{QStringLiteral("-"), QStringLiteral("/")};
    if (known) between << form.texts[1] << form.texts[2];
    const QStringList before{QString(), known ? form.texts[0] : QString()};
    const QStringList after{QString(), known ? form.texts[3] : QString()};
    return isOneOf(texts[0], before) && isOneOf(texts[1], between) && isOneOf(texts[2], between) &&
           isOneOf(texts[3], after);
}

std::optional<QDate> readNumericDate(const QString& text, const QLocale& locale) {
    const DateParts parts = splitAtDigits(normalizedDateText(text));
    const LocaleDateForm form = localeDateForm(locale);
    if (parts.numbers.size() != 3 || !hasDateSeparators(parts.texts, form)) {
        return std::nullopt;
    }
    const DateOrder order = parts.numbers[0].size() == 4 ? kYearFirst : form.order;
    const QString& year = parts.numbers[order.year];
    const QString& month = parts.numbers[order.month];
    const QString& day = parts.numbers[order.day];
    if (year.size() == 3 || year.size() > 4 || month.size() > 2 || day.size() > 2) {
        return std::nullopt;
    }
    const QDate date(year.size() == 4 ? year.toInt() : fullYear(year.toInt()), month.toInt(),
                     day.toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The locale's own forms, where they write four-digit years: the desktop's reading of a
// two-digit year would put it in the wrong century.
std::optional<QDate> readLocaleForms(const QString& text, const QLocale& locale) {
    for (const QLocale::FormatType form : {QLocale::ShortFormat, QLocale::LongFormat}) {
        if (!locale.dateFormat(form).contains(QLatin1String("yyyy"))) continue;
        const QDate date = locale.toDate(text, form);
        if (date.isValid()) return date;
    }
    return std::nullopt;
}

bool hasTwoDigitYears(const QString& format) {
    return format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
}

QString withFourDigitYears(QString format) {
    if (hasTwoDigitYears(format)) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

}  // namespace

std::optional<QDate> readLocaleDate(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (const std::optional<QDate> numeric = readNumericDate(trimmed, locale)) return numeric;
    return readLocaleForms(trimmed, locale);
}

QString formatShortDate(QDate date, const QLocale& locale) {
    if (!date.isValid()) return {};
    const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    const bool twoDigitsRead = date.year() >= 1930 && date.year() <= 2029;
    for (const QString& format : {twoDigitsRead ? shortForm : withFourDigitYears(shortForm),
                                  withFourDigitYears(shortForm)}) {
        const QString text = locale.toString(date, format);
        if (readLocaleDate(text, locale) == date) return text;
    }
    return toStoredDate(date);  // a first number of four digits reads back in every locale
}

QString toStoredDate(QDate date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

std::optional<QDate> fromStoredDate(const QString& text) {
    const QString trimmed = text.trimmed();
    const bool withTime = trimmed.size() > 10 && (trimmed.at(10) == QLatin1Char(' ') ||
                                                  trimmed.at(10) == QLatin1Char('T'));
    const QDate date =
        QDate::fromString(withTime ? trimmed.left(10) : trimmed, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

}  // namespace vt::data
