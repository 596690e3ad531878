/*
 * Covers the rules the entry boxes rely on. isNumericText and storedNumberText read plain decimal
 * numbers in a locale, shownNumberText turns a stored number back into the locale's form,
 * numericKeyVerdict judges one key against the box text, and typeAhead completes over the fixed
 * wineTypes list. The locale test ties these together: whatever shownNumberText writes must pass
 * isNumericText, be taken key by key, and read back through storedNumberText to the same stored
 * text. TypeBox plays an edit box so that typeAhead can be followed over several keys.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "data/EntryRules.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

// ---- Numbers ------------------------------------------------------------------------

TEST(IsNumericTextTest, TakesPlainDecimalNumbersOnly) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // A number is an optional sign, digits and at most one point, with at least one digit. Spaces
    // around it are allowed, but tabs, carriage returns, grouping commas, exponents, a trailing
    // sign and a blank after the sign are not.
    const Case cases[] = {
        {"5", true},    {" 12.5 ", true}, {"-3", true},     {"+3", true},     {".5", true},
        {"5.", true},   {"007", true},    {"", false},      {" ", false},     {".", false},
        {"-", false},   {"+.", false},    {"1.2.3", false}, {"1,000", false}, {"$5", false},
        {"1e5", false}, {"5-", false},    {"- 5", false},   {"12a", false},   {"5\r", false},
        {"\t5", false}, {"--5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNumericText(QString::fromLatin1(c.text)), c.numeric) << '"' << c.text << '"';
    }
    // Only ASCII digits count; a decimal digit from another script is refused.
    EXPECT_FALSE(isNumericText(QStringLiteral("\u0663")));  // an Arabic-Indic three
}

TEST(IsNumericTextTest, TakesTheLocalesDecimalSeparatorOnly) {
    struct Case {
        const char* locale;
        const char* text;
        bool numeric;
    };
    // With a locale, only its decimal separator is taken: de_DE and fr_FR take a comma and refuse
    // a point, de_CH takes a point, and ar_EG takes its own separator but not the ASCII point.
    // Grouping such as "1.234" in de_DE is refused.
    const Case cases[] = {
        {"de_DE", "12,5", true},  {"de_DE", ",5", true},     {"de_DE", "-3,", true},
        {"de_DE", "12.5", false}, {"de_DE", "1.234", false}, {"de_DE", "1,2,3", false},
        {"en_US", "12,5", false}, {"fr_FR", "12,5", true},   {"de_CH", "12.5", true},
        {"ar_EG", "12٫5", true},  {"ar_EG", "12.5", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNumericText(QString::fromUtf8(c.text), QLocale(c.locale)), c.numeric)
            << c.locale << " \"" << c.text << '"';
    }
}

TEST(StoredNumberTextTest, PlainDecimalTextWithAPoint) {
    struct Case {
        const char* locale;
        const char* shown;
        std::optional<QString> stored;
    };
    // storedNumberText trims, drops a plus sign and leading zeros, puts 0 before a bare separator
    // (" -,5 " becomes "-0.5"), drops a trailing separator ("5." becomes "5") and keeps trailing
    // zeros ("12,50" becomes "12.50"). Text that does not read as a number in the locale gives
    // nullopt.
    const Case cases[] = {
        {"de_DE", "12,50", "12.50"},    {"de_DE", " -,5 ", "-0.5"},
        {"de_DE", "1234", "1234"},      {"de_DE", "12.5", std::nullopt},
        {"en_US", "007.10", "7.10"},    {"en_US", "5.", "5"},
        {"en_US", "+3", "3"},           {"en_US", "0", "0"},
        {"en_US", "abc", std::nullopt}, {"en_US", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storedNumberText(QString::fromUtf8(c.shown), QLocale(c.locale)), c.stored)
            << c.locale << " \"" << c.shown << '"';
    }
}

TEST(ShownNumberTextTest, TheLocalesSeparatorForAStoredNumber) {
    // Only the point is swapped for the locale's separator; no grouping is added, so the result is
    // "1234,5", not "1.234,5".
    EXPECT_EQ(shownNumberText("1234.5", QLocale("de_DE")), "1234,5");
    EXPECT_EQ(shownNumberText("-0.25", QLocale("en_US")), "-0.25");
    EXPECT_EQ(shownNumberText("12", QLocale("de_DE")), "12");
    // Text that is not a stored number with a point is returned unchanged.
    EXPECT_EQ(shownNumberText("12,5", QLocale("de_DE")), "12,5");  // text, shown as it is
    EXPECT_EQ(shownNumberText("Magnum", QLocale("de_DE")), "Magnum");
    EXPECT_EQ(shownNumberText("", QLocale("de_DE")), "");
}

// What a box shows for a stored number is what its keys could have typed (a sign alone is
// refused, so negative numbers are checked whole), and reads back as the same stored
// number, in every locale.
TEST(NumberFormTest, ShownNumbersAreTakenByTheFilterAndReadBackInEveryLocale) {
    // With every argument set to Any, matchingLocales lists every locale Qt knows, which covers
    // separators beyond the few locales named elsewhere.
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        const std::string name = locale.name().toStdString();
        for (const char* stored : {"0", "12.5", "1234.5", "0.0001", "99999999", "-3.25"}) {
            const QString shown = shownNumberText(stored, locale);
            EXPECT_TRUE(isNumericText(shown, locale)) << name << ' ' << shown.toStdString();
            QString typed;
            for (const QChar key : shown) {
                // A leading minus is added without asking numericKeyVerdict, because "-" alone is
                // refused as not yet a number; each later key is judged against the text typed so
                // far.
                if (typed.isEmpty() && key == QLatin1Char('-')) {
                    typed += key;
                    continue;
                }
                // ASSERT ends the whole test at the first refused key.
                ASSERT_EQ(numericKeyVerdict(typed, key, NumericVariation::None, locale),
                          KeyVerdict::Take)
                    << name << ' ' << shown.toStdString();
                typed += key;
            }
            // Reading back must give the stored text exactly, so the stored values avoid forms
            // that storedNumberText rewrites, such as leading zeros or a plus sign.
            EXPECT_EQ(storedNumberText(shown, locale), QString(stored)) << name;
        }
    }
}

struct KeyCase {
    const char* boxText;
    char16_t key;
    NumericVariation variation;
    KeyVerdict verdict;
};

// Lets gtest name a parameter in failure messages; the key is printed as its numeric code.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << '"' << c.boxText << "\" + key " << int(c.key)
        << (c.variation == NumericVariation::FirstCharacterFree ? " first free" : "");
}

class NumericKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumericKeyTest, JudgesTheTextWithTheKeyAppended) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(numericKeyVerdict(QString::fromLatin1(c.boxText), QChar(c.key), c.variation),
              c.verdict);
}

constexpr auto kNone = NumericVariation::None;
constexpr auto kFree = NumericVariation::FirstCharacterFree;
constexpr auto kTake = KeyVerdict::Take;
constexpr auto kRefuse = KeyVerdict::Refuse;

// The verdict ignores length, so "1999" plus 9 is taken, and backspace is taken whatever the box
// holds. With FirstCharacterFree the first key may be anything, but after a letter a digit is
// refused, and after digits a letter is refused.
INSTANTIATE_TEST_SUITE_P(
    Keys, NumericKeyTest,
    ::testing::Values(KeyCase{"", u'1', kNone, kTake}, KeyCase{"", u'a', kNone, kRefuse},
                      KeyCase{"12", u'.', kNone, kTake}, KeyCase{"12.5", u'.', kNone, kRefuse},
                      KeyCase{"5", u'.', kNone, kTake},   // also with the caret in front
                      KeyCase{"", u'-', kNone, kRefuse},  // "-" alone is no number yet
                      KeyCase{"abc", kBackspace, kNone, kTake},
                      KeyCase{"", kBackspace, kNone, kTake},
                      KeyCase{"1999", u'9', kNone, kTake},  // the box's length limit refuses it
                      KeyCase{"", u'a', kFree, kTake}, KeyCase{"a", u'1', kFree, kRefuse},
                      KeyCase{"a", kBackspace, kFree, kTake}, KeyCase{"19", u'x', kFree, kRefuse},
                      KeyCase{"", u'\r', kNone, kRefuse}));

TEST(NumericKeyTest, TheLocalesSeparatorIsTakenAndTheOtherRefused) {
    const QLocale german("de_DE");
    EXPECT_EQ(numericKeyVerdict("12", QLatin1Char(','), NumericVariation::None, german),
              KeyVerdict::Take);
    EXPECT_EQ(numericKeyVerdict("12", QLatin1Char('.'), NumericVariation::None, german),
              KeyVerdict::Refuse);
    // Called without a locale, the comma is refused where de_DE took it.
    EXPECT_EQ(numericKeyVerdict("12", QLatin1Char(',')), KeyVerdict::Refuse);
}

// Each prefix "", "1", "12" and "12." must be accepted so the number can be typed in order; a
// second point after "12.5" is refused.
TEST(NumericKeyTest, TwelvePointFiveIsTakenKeyByKey) {
    QString box;
    for (const QChar key : QStringLiteral("12.5")) {
        ASSERT_EQ(numericKeyVerdict(box, key), KeyVerdict::Take) << "after " << box.toStdString();
        box += key;
    }
    EXPECT_EQ(numericKeyVerdict(box, QLatin1Char('.')), KeyVerdict::Refuse);
}

// ---- Type-ahead ---------------------------------------------------------------------

// Spelled letter for letter as the type box has always offered them, slips included.
TEST(WineTypesTest, TheFiftyFourTypesInTheirOrder) {
    // The list runs in case-insensitive alphabetical order ("de Blanc" before "De Noir", "Mucsat"
    // before "Muscadet"). findTypeAheadEntry takes the first match from the top, so this order
    // decides which type a prefix completes to.
    const QStringList expected{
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
    EXPECT_EQ(wineTypes(), expected);
}

TEST(FindTypeAheadEntryTest, FindsTheFirstEntryFromTheTop) {
    // Matching is a prefix match without regard to case: "p" lands on Petite Syrah, the first
    // entry starting with P.
    const QStringList& types = wineTypes();
    EXPECT_EQ(findTypeAheadEntry(types, "p"), types.indexOf("Petite Syrah"));
    EXPECT_EQ(findTypeAheadEntry(types, "PINOT"), types.indexOf("Pinot Blanc"));
    EXPECT_EQ(findTypeAheadEntry(types, "champagne-blanc d"),
              types.indexOf("Champagne-Blanc de Blanc"));
    // No entry starts with "pot", and an empty list has nothing to match; both give -1.
    EXPECT_EQ(findTypeAheadEntry(types, "pot"), -1);
    EXPECT_EQ(findTypeAheadEntry({}, "p"), -1);
}

// The type box as the user sees it: its text and selection.
struct TypeBox {
    QString text;
    int selectionStart = 0;
    int selectionLength = 0;

    // One key through the type-ahead, then (when it did not complete) into the box,
    // replacing the selection as a box does.
    void type(QChar key) {
        // typeAhead gets the whole text and the caret, but it judges only the text before the
        // caret plus the key.
        const TypeAheadResult result = typeAhead(wineTypes(), text, selectionStart, key);
        if (result.completed) {
            text = result.text;
            selectionStart = result.selectionStart;
            // The reported length can run past the end of the completed text: typing "p" reports
            // 12, the length of "Petite Syrah", from start 1, so it is clipped to the 11
            // characters that remain.
            selectionLength = qMin(result.selectionLength, int(text.size()) - selectionStart);
            return;
        }
        // Without a completion the key replaces the selection: with "Poilly Vinzelles" and "illy
        // Vinzelles" selected from 2, typing t leaves "Pot".
        text.replace(selectionStart, selectionLength, key);
        selectionStart += 1;
        selectionLength = 0;
    }

    QString selectedText() const { return text.mid(selectionStart, selectionLength); }
};

TEST(TypeAheadTest, CompletesWhileTheTypedPrefixMatches) {
    TypeBox box;
    box.type(QLatin1Char('p'));
    EXPECT_EQ(box.text, "Petite Syrah");
    EXPECT_EQ(box.selectedText(), "etite Syrah");

    box.type(QLatin1Char('o'));
    EXPECT_EQ(box.text, "Poilly Vinzelles");
    EXPECT_EQ(box.selectedText(), "illy Vinzelles");

    box.type(QLatin1Char('t'));  // no type begins with "pot": the t replaces the tail
    EXPECT_EQ(box.text, "Pot");
}

TEST(TypeAheadTest, ReportsTheSelectionAsTheOldRoutineSetIt) {
    const TypeAheadResult result = typeAhead(wineTypes(), "", 0, QLatin1Char('p'));
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.selectionStart, 1);
    // The length is that of the whole entry, not of the part after the caret, which is why TypeBox
    // clips it.
    EXPECT_EQ(result.selectionLength, QString("Petite Syrah").size());
}

TEST(TypeAheadTest, TextAfterTheCaretIsLeftOut) {
    // Only "C" lies before the caret, so "Ch" is matched and Champagne comes before Chardonnay;
    // the "ab" after the caret plays no part.
    const TypeAheadResult result = typeAhead(wineTypes(), "Cab", 1, QLatin1Char('h'));
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(result.text, "Champagne");
}

TEST(TypeAheadTest, BackspaceNeverCompletes) {
    // Backspace does not complete even when an entry ("P\b") would match the text with the
    // backspace added.
    EXPECT_FALSE(typeAhead(wineTypes(), "Petite Syrah", 1, QChar(kBackspace)).completed);
    EXPECT_FALSE(typeAhead({QStringLiteral("P\b")}, "P", 1, QChar(kBackspace)).completed);
}

}  // namespace
}  // namespace vt::data
