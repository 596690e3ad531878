/*
 * Tests reading and writing dates in a locale's short form. readLocaleDate reads day, month and
 * year in the order the locale's format gives, passing over the locale's own marks and digits, and
 * formatShortDate writes that form. The round-trip test sends a spread of dates through both, in
 * every locale Qt knows, and also counts dates whose written text is the stored ISO form rather
 * than the locale's own; it expects none. toStoredDate and fromStoredDate keep the ISO text used
 * in storage.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "data/LocaleDates.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

struct DateCase {
    const char* locale;
    const char* text;
    QDate expected;  // invalid: the text does not read as a date
};

// Names a case by locale and text in gtest's messages.
void PrintTo(const DateCase& c, std::ostream* os) {
    *os << c.locale << " \"" << c.text << '"';
}

class ReadLocaleDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadLocaleDateTest, ReadsNumbersInTheLocalesOrder) {
    const DateCase& c = GetParam();
    const std::optional<QDate> date = readLocaleDate(QString::fromUtf8(c.text), QLocale(c.locale));
    if (c.expected.isValid()) {
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(*date, c.expected);
    } else {
        // gtest builds the message only when the expectation fails, so date is dereferenced only
        // when it holds a value.
        EXPECT_FALSE(date.has_value()) << "read as " << date->toString(Qt::ISODate).toStdString();
    }
}

// A default QDate is invalid, which the cases read as "no date expected".
const QDate kInvalid;

// Two-digit years 00 to 29 read as 2000 to 2029, and 30 to 99 as 1930 to 1999. Three- or
// five-digit years, extra characters before or after, separators foreign to the locale and
// impossible days are refused. A year-first text is read even in en_US, and en_GB reads the day
// first, so "12-31-97" is refused there.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadLocaleDateTest,
    ::testing::Values(
        DateCase{"en_US", "1-1-97", QDate(1997, 1, 1)},
        DateCase{"en_US", "1/1/97", QDate(1997, 1, 1)},
        DateCase{"en_US", " 3/4/05 ", QDate(2005, 3, 4)},
        DateCase{"en_US", "12-31-2029", QDate(2029, 12, 31)},
        DateCase{"en_US", "1-1-29", QDate(2029, 1, 1)},  // the century's turn
        DateCase{"en_US", "1-1-30", QDate(1930, 1, 1)},
        DateCase{"en_US", "1-1-00", QDate(2000, 1, 1)},
        DateCase{"en_US", "1997-01-02", QDate(1997, 1, 2)},  // year first
        DateCase{"en_US", "Wednesday, January 1, 1997", QDate(1997, 1, 1)},
        DateCase{"en_US", "2-30-97", kInvalid}, DateCase{"en_US", "13-1-97", kInvalid},
        DateCase{"en_US", "1-1-197", kInvalid}, DateCase{"en_US", "1-1-19970", kInvalid},
        DateCase{"en_US", "1.1.97", kInvalid},  // no dots in this locale
        DateCase{"en_US", "1/1/97.", kInvalid}, DateCase{"en_US", "x1/1/97", kInvalid},
        DateCase{"en_US", "1-1", kInvalid}, DateCase{"en_US", "tomorrow", kInvalid},
        DateCase{"en_US", "", kInvalid}, DateCase{"en_GB", "3/4/05", QDate(2005, 4, 3)},
        DateCase{"en_GB", "31-12-97", QDate(1997, 12, 31)}, DateCase{"en_GB", "12-31-97", kInvalid},
        DateCase{"de_DE", "3.4.05", QDate(2005, 4, 3)},
        DateCase{"de_DE", "3-4-2005", QDate(2005, 4, 3)},
        DateCase{"de_DE", "01.01.97", QDate(1997, 1, 1)},
        // The locale's own decorations, scripts and marks.
        DateCase{"ko_KR", "25. 6. 1.", QDate(2025, 6, 1)},
        DateCase{"ko_KR", "97-6-1", QDate(1997, 6, 1)},
        DateCase{"bg_BG", "1.06.25 г.", QDate(2025, 6, 1)},
        DateCase{"bg_BG", "1.06.25", QDate(2025, 6, 1)},
        DateCase{"hr_BA", "1. 6. 25.", QDate(2025, 6, 1)},
        DateCase{"hu_HU", "2025. 06. 01.", QDate(2025, 6, 1)},
        DateCase{"bn_BD", "\u09E7/\u09EC/\u09E8\u09EB", QDate(2025, 6, 1)},
        DateCase{"ar_EG", "\u0661\u200F/\u0666\u200F/\u0662\u0660\u0662\u0665", QDate(2025, 6, 1)},
        DateCase{"kkj_CM", "01/06 2025", QDate(2025, 6, 1)},
        DateCase{"en_US", "\U00011139/\U0001113A/\U00011138\U0001113B", QDate(2025, 3, 4)}));

// A two-digit year is written only when it reads back as the same year (1930 to 2029); 2035 and
// 1929 are written in full. An invalid date gives empty text.
TEST(FormatShortDateTest, WritesTheLocalesShortForm) {
    EXPECT_EQ(formatShortDate(QDate(1997, 1, 1), QLocale("en_US")), "1/1/97");
    EXPECT_EQ(formatShortDate(QDate(1997, 1, 1), QLocale("en_GB")), "01/01/1997");
    EXPECT_EQ(formatShortDate(QDate(1997, 1, 1), QLocale("de_DE")), "01.01.97");
    EXPECT_EQ(formatShortDate(QDate(2035, 6, 7), QLocale("en_US")), "6/7/2035");
    EXPECT_EQ(formatShortDate(QDate(1929, 6, 7), QLocale("de_DE")), "07.06.1929");
    EXPECT_EQ(formatShortDate(QDate(2005, 3, 4), QLocale("ko_KR")), "05. 3. 4.");
    EXPECT_EQ(formatShortDate(QDate(2005, 3, 4), QLocale("bg_BG")), "4.03.05 г.");
    EXPECT_EQ(formatShortDate(QDate(), QLocale("en_US")), "");
}

// The locale's short form with the year in four digits.
QString fourDigitYears(QDate date, const QLocale& locale) {
    // Gives the locale's short form with a four-digit year, so the count below can tell whether a
    // text equal to the ISO form is still the locale's own form; only "yy" formats are widened.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy")) format.replace("yy", "yyyy");
    return locale.toString(date, format);
}

// Every date the program writes, in every locale Qt knows, reads back as the same date:
// a purchase date never moves when a bottle is saved.
TEST(FormatShortDateTest, WhatIsWrittenReadsBackInEveryLocale) {
    // Edge dates: years 1 and 999, which have fewer than four digits, both sides of the 1929/1930
    // turn, a leap day, and 9999.
    const QDate dates[] = {QDate(1, 1, 1),      QDate(999, 3, 4),    QDate(1899, 12, 31),
                           QDate(1929, 12, 31), QDate(1930, 1, 1),   QDate(1997, 1, 1),
                           QDate(1999, 12, 31), QDate(2000, 1, 1),   QDate(2005, 3, 4),
                           QDate(2024, 2, 29),  QDate(2029, 12, 31), QDate(2030, 1, 1),
                           QDate(2100, 7, 15),  QDate(9999, 12, 31)};
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // Guards against a Qt with little locale data, which would let the loop pass on too few
    // locales.
    ASSERT_GT(locales.size(), 300);
    int isoFallbacks = 0;
    for (const QLocale& locale : locales) {
        for (const QDate date : dates) {
            const QString text = formatShortDate(date, locale);
            const std::optional<QDate> back = readLocaleDate(text, locale);
            ASSERT_TRUE(back.has_value())
                << locale.name().toStdString() << ' ' << text.toStdString();
            EXPECT_EQ(*back, date) << locale.name().toStdString() << ' ' << text.toStdString();
            // Adds 1 for each date written in ISO form whenever the locale's own four-digit form
            // differs from it.
            isoFallbacks += text == toStoredDate(date) && text != fourDigitYears(date, locale);
        }
    }
    EXPECT_EQ(isoFallbacks, 0) << "every locale's own short form reads back";
}

TEST(StoredDateTest, KeepsDatesAsIsoText) {
    EXPECT_EQ(toStoredDate(QDate(1997, 1, 1)), "1997-01-01");
    EXPECT_EQ(toStoredDate(QDate()), "");
    EXPECT_EQ(fromStoredDate("1997-01-01"), QDate(1997, 1, 1));
    // A trailing time after the ISO date is accepted, but locale text such as "1/1/97" is not.
    EXPECT_EQ(fromStoredDate("1997-01-01 00:00:00"), QDate(1997, 1, 1));
    EXPECT_EQ(fromStoredDate("1/1/97"), std::nullopt);
    EXPECT_EQ(fromStoredDate(""), std::nullopt);
}

}  // namespace
}  // namespace vt::data
