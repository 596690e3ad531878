#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

#include "data/BottleFields.h"
#include "data/LocaleDates.h"

// The rules that act while the user types into the cellar's fields, and the figures the
// main window shows beside them. Shared by the main window, the search dialog and the
// report dialog; plain values in and out, so they are tested without a window.
namespace vt::data {

// ---- Numbers typed into a box -------------------------------------------------------

// Numbers are typed and shown in one way throughout: ASCII digits, an optional sign ('+'
// or '-' in front) and the decimal separator of the user's locale ("12.5" in the United
// States, "12,5" in Germany), never thousands separators; the amount beside the boxes
// adds the locale's thousands separators. The cellar stores numbers as numbers, so the
// same bottle reads alike in every locale. Functions without a locale take '.', the
// separator of the stored text.

// Whether the text reads as a number: optional blanks, an optional sign, ASCII digits
// with at most one decimal separator (the locale's) and at least one digit, optional
// blanks. Deliberately strict: no thousands separators, currency signs, exponents,
// trailing signs, control characters (Enter, Tab) or blanks between sign and digits,
// so that what a numeric box takes is always a plain decimal number. In a locale whose
// separator is ',' a '.' is refused, since there it separates thousands: "1.500" taken
// as one and a half would silently store the wrong amount.
bool isNumericText(QStringView text, const QLocale& locale = QLocale::c());

// The number a box shows, as the cellar stores it: plain decimal text with '.', no
// blanks, no leading zeros and no trailing decimal separator ("12,50" in Germany gives
// "12.50", " -,5" gives "-0.5"). Nothing when the text does not read as a number.
std::optional<QString> storedNumberText(QStringView shown, const QLocale& locale);

// What a box shows for a number as the cellar gives it ("12.5" shows as "12,5" in
// Germany). Text that does not read as a plain decimal number is shown as it is.
QString shownNumberText(const QString& stored, const QLocale& locale);

inline constexpr QLatin1StringView kNumericValueMessage{"You must enter a numeric value"};

inline constexpr char16_t kBackspace = 8;

enum class NumericVariation {
    None,
    FirstCharacterFree,  // while the box is empty any key is taken without a test
};

enum class KeyVerdict { Take, Refuse };

// The numeric key filter shared by every number box: Backspace is always taken; any
// other key is taken when the box's text with the key appended at its END reads as a
// number, wherever the caret is and whatever is selected. A refused key is dropped and
// the caller shows kNumericValueMessage (and does what else its window adds).
KeyVerdict numericKeyVerdict(const QString& boxText, QChar key,
                             NumericVariation variation = NumericVariation::None,
                             const QLocale& locale = QLocale::c());

// How the box of a field with this rule filters its keys: nothing for a box that takes
// any key (text, a date) or none (a derived total).
std::optional<NumericVariation> numericKeysOf(EntryRule rule);

// ---- Type-ahead in the type-of-wine box -------------------------------------------

// The 54 wine types offered by the type box, in the order shown.
const QStringList& wineTypes();

// The index of the first entry from the top that begins with the prefix, without regard
// to case; -1 when none does.
int findTypeAheadEntry(const QStringList& entries, const QString& prefix);

struct TypeAheadResult {
    bool completed = false;   // false: the key goes on to the box as usual
    QString text;             // the box's new text when completed
    int selectionStart = 0;   // the length of the typed prefix
    int selectionLength = 0;  // the whole text's length; the box clips it at its end
};

// Completes the box from the entries as the user types: the prefix is the text before
// the caret (a selected tail is left out) plus the typed character. When an entry begins
// with it, the box takes the entry with the completed tail selected and the key is
// dropped. Backspace never completes.
TypeAheadResult typeAhead(const QStringList& entries, const QString& boxText, int caretPosition,
                          QChar typed);

// ---- What the main window shows beside the fields ---------------------------------

// Where the year in which a bottle is best enjoyed stands beside the current year, compared
// as text with the current year written in four digits, character by character, as it
// always was: so "30" and "203" count as later than 2025. An empty year stands nowhere.
// PastWindow is never the advice's: only the charts, which also read a bottle's Drink By,
// count a bottle whose last year to drink it has gone.
enum class MaturityCase { NoYear, Earlier, ThisYear, Later, PastWindow };
MaturityCase maturityCase(const QString& mature, int currentYear);

// The advice for the year in which a bottle is best enjoyed. Compared as text with the
// current year written in four digits, character by character, as it always was: so
// "30" and "203" count as later than 2025 and give no advice.
QString maturityAdvice(const QString& mature, int currentYear);

// Value times bottles on hand, as fixed-point amounts of four decimal places, in the
// form "##,##0.00" with the locale's separators (1234.5 x 2 gives 2,469.00). Nothing when
// either text does not read as a number. Numbers are read with '.' as they are stored.
std::optional<QString> inventoryAmountText(const QString& value, const QString& stock,
                                           const QLocale& locale);

// a times b in double precision, as plain decimal text of at most 15 significant digits
// without trailing zeros or exponent (12.5 x 3 gives 37.5): the form of the derived
// totals TotalCost and TotalValue. Nothing when a text does not read as a number or the
// product is beyond the range of a double.
std::optional<QString> totalText(const QString& a, const QString& b);

}  // namespace vt::data
