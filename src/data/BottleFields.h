#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <span>

// The sixteen columns of a bottle, declared once: what each holds, how the main window
// names and limits its box, and where the bottle list shows it. The catalog, the import's
// checks, the CSV columns, the Jet conversion, the main window's bound boxes and the bottle
// list all read them from here, so a field is added or changed in one place.
namespace vt::data {

// What a column's values are.
enum class FieldKind {
    Text,    // free text of one line
    Digits,  // text of digits: a year, compared as text
    Number,  // a number stored as a number
    Money,   // a number that is an amount of money
    Date,    // a date, stored as ISO yyyy-mm-dd
    Memo,    // text of several lines
};

// How the main window's box for the column takes what is typed.
enum class EntryRule {
    Text,       // any text, up to the length limit
    TypeAhead,  // any text, completed from the wine types as it is typed
    Year,       // numeric keys, the first one free, four characters required
    Digits,     // numeric keys only
    Number,     // numeric keys only, the locale's decimal separator
    Rating,     // numeric keys only, a whole number of three characters at most
    Date,       // must read as a date; rewritten in the short date form when left
    Derived,    // not typed: the program works it out
};

struct BottleField {
    QLatin1StringView column;    // the cellar's column name, exactly as stored
    QLatin1StringView caption;   // as the main window's caption panel reads ("Bottle Value :")
    QLatin1StringView entryBox;  // the object name of the main window's box or label
    FieldKind kind;
    EntryRule rule;
    int maxLength;  // characters the box takes; 0 for any number
    int listOrder;  // its place among the bottle list's columns from 1; 0 when not listed
    int listWidth;  // the list column's width in twips when nothing is remembered

    bool isTyped() const { return rule != EntryRule::Derived; }
    bool isNumeric() const { return kind == FieldKind::Number || kind == FieldKind::Money; }
    // Whether the field holds figures alone, a year or a count as much as an amount.
    bool holdsFigures() const { return kind == FieldKind::Digits || isNumeric(); }
};

// Every column, in the order of the table.
std::span<const BottleField> bottleFieldTable();

// The field of a column named without regard to case; nullptr when the cellar has no such
// column.
const BottleField* findBottleField(QStringView column);

// The caption without the colon some of the main window's panels end in: how lists,
// messages and the import name the field ("Bottle Value").
QString plainCaption(const BottleField& field);

// The fields the bottle list shows, in its order.
std::span<const BottleField* const> listedBottleFields();

// The column names of the given fields, in the table's order: every column, or only the
// fourteen a user types in.
enum class Columns { All, Typed };
QStringList bottleColumnNames(Columns which);

// The columns whose values are numbers: the catalog compares and sorts them as numbers.
QStringList numericColumnNames();

}  // namespace vt::data
