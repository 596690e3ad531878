#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QLocale>
#include <QString>
#include <optional>

// Dates as the user types and reads them in the purchase-date box, and as the cellar
// stores them. One promise holds in every locale: a date the program writes reads back
// as the same date.
namespace vt::data {

inline constexpr QLatin1StringView kInvalidDateMessage{
    " is not a valid date format. Please use format such as 1-1-97. "};

// Reads a date typed by the user: three numbers for month, day and year in the order of
// the locale's short date format, separated by '-' or '/' or by the separators of that
// format ('.' in Germany, ". " in Korea), with the text the format ends in (" г." in
// Bulgaria) or without it; blanks around the text are ignored, and digits of any script
// count, as do the direction marks some locales write. A year of one or two digits is
// 2000-2029 for 0-29 and 1930-1999 for 30-99; four digits are taken as they are
// (three-digit years are refused as typing slips). A first number of four digits reads
// as year-month-day. The locale's own short and long date forms are read as well where
// they write the year in four digits.
std::optional<QDate> readLocaleDate(const QString& text, const QLocale& locale);

// The locale's short date form (1/1/97 in the United States), always one that
// readLocaleDate reads back as the same date: the year is written in four digits where a
// two-digit year would not read back (outside 1930-2029), and where even that form does
// not, the date is written as yyyy-MM-dd.
QString formatShortDate(QDate date, const QLocale& locale);

// Dates are stored as ISO text, yyyy-MM-dd; "" for an invalid date.
QString toStoredDate(QDate date);
// Reads the stored form (a time of day after it is ignored).
std::optional<QDate> fromStoredDate(const QString& text);

}  // namespace vt::data
