#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "data/BottleDetails.h"
#include "db/Error.h"
#include "db/Sqlite.h"

// Adding bottles that come from outside the main window (a CSV file, an older cellar) to
// the cellar: each bottle is checked by the rules the main window applies to what is
// typed into its boxes, its totals are worked out as the main window works them out, and
// the bottles go in with one transaction, all of them or none. No window is needed: the
// import dialog, vintrove-cli import and the conversion of older cellars share it.
namespace vt::exchange {

// The fourteen fields a bottle is typed into, by their cellar column names, in the order
// of the table: Type, Winery, Year, Appelation, PurchasePlace, Cost, Stock, PDate, value,
// TasteLocation, Comments, Rating, Mature, Cellar.
const QStringList& bottleFields();
// The catalog spelling of a field named without regard to case; "" when there is none.
QString bottleField(const QString& name);

// The fields that make two bottles the same wine for an import: Winery, Type, Year,
// Appelation, Cellar, PDate, Cost and value. Rows of one file equal in them are one wine
// with several bottles; a row equal in them to a bottle of the cellar is already there.
const QStringList& sameWineFields();

// How the numbers of a date text are ordered. Dates that come as QDate values need none.
enum class DateOrder { YearMonthDay, MonthDayYear, DayMonthYear };

// Reads a date of three numbers in the given order, separated by '-', '/' or '.'; a time
// of day after a blank is ignored. The year has four digits, or two (30-99 are 1930-1999,
// 00-29 are 2000-2029) where it does not come first.
std::optional<QDate> readOrderedDate(const QString& text, DateOrder order);

// One bottle as it comes in: field name -> value. A value is text as a box would hold it
// (numbers with '.' as the decimal point, dates in the DateOrder of the source), or
// already typed: a QDate for PDate, a whole or decimal number for a number field. An
// invalid or empty value leaves the field empty. `row` names the bottle in problems.
// What is wrong with one value of one row, for the list the user reads.
struct RowProblem {
    int row = 0;
    QString column;  // the field, or the source's own column name when the caller gives it
    QString value;
    QString what;
};

struct IncomingBottle {
    int row = 0;
    std::vector<std::pair<QString, QVariant>> fields;
    // What the source itself found wrong with the row (a row of the wrong length, a value
    // it could not read): such a bottle fails its check with these problems.
    std::vector<RowProblem> sourceProblems = {};
    // The source's own name of the wine (the services' iWine), "" where it has none: rows
    // of different wines never become one record.
    QString wineId = {};
    // What is kept beside the bottle's record: its details as given, and a picture of its
    // front label already read.
    data::BottleDetails details = {};
    std::optional<data::NewPicture> picture = {};
};

// A bottle that passed the checks: the values to store, by the sixteen cellar columns
// (the derived TotalCost and TotalValue last), NULL for an empty field.
struct CheckedBottle {
    std::vector<QVariant> values;
    QString costText;  // the plain number texts the totals are worked out from
    QString valueText;
    bool ratingRounded = false;
    data::BottleDetails details;
    std::optional<data::NewPicture> picture;
};

// Sets the bottles on hand and works the totals out again from them.
void setBottlesOnHand(CheckedBottle& bottle, qint64 bottles);

// The ratings the Rating box takes: three characters of a whole number. A rating with a
// fraction (92.5, as the cellar services write half points) comes in rounded half away
// from zero, as a person rounds it: 92.5 is 93.
inline constexpr int kLowestRating = -99;
inline constexpr int kHighestRating = 999;

// The checks of the main window's boxes: a number field must read as a number, the
// purchase date as a date, the vintage must be a complete year of four characters, and
// no text may be longer than its box takes (255 characters, 20 for the cellar location,
// 4 for the maturity year), the rating must be one the box takes. Of the details, Drink By
// must be a year of four digits and the others 255 characters at most. Problems are
// appended; nothing is given back when there was one.
std::optional<CheckedBottle> checkBottle(const IncomingBottle& bottle, DateOrder order,
                                         std::vector<RowProblem>& problems);

// Called now and then with the rows done so far; returns false to cancel.
using ImportProgress = std::function<bool(qint64 rowsDone)>;
// Gives the next bottle, nothing at the end; an error (an unreadable source) ends the
// import and adds nothing.
using BottleSource = std::function<db::Result<std::optional<IncomingBottle>>()>;

enum class BadRows { AddNothing, SkipThem };

struct ImportChoices {
    // Rows of one wine (see sameWineFields() and IncomingBottle::wineId) become one record
    // whose Bottles On Hand is their number: for a source of one row per bottle, without a
    // count of its own. The records come in the order of their wines' first rows.
    bool oneRecordPerWine = false;
    // Records equal to a bottle the cellar held before are added all the same, rather
    // than left out as already there.
    bool addAgain = false;
};

struct ImportOutcome {
    qint64 added = 0;  // bottles added (or that would be, for a check)
    qint64 rowsWithProblems = 0;
    qint64 goodRows = 0;      // rows without problems, before they became records
    bool grouped = false;     // the good rows were gathered into one record per wine
    qint64 records = 0;       // what the good rows became: one record per wine, or per row
    qint64 alreadyThere = 0;  // records left out (or, with addAgain, added) as already there
    qint64 ratingsRounded = 0;
    std::vector<RowProblem> problems;  // the first kMostProblemsKept of them
};

inline constexpr qsizetype kMostProblemsKept = 1000;
// The code of the error an import ends with when the user cancels it.
inline constexpr int kImportCancelled = 9001;

// Checks every bottle of the source and counts what could be added; writes nothing.
db::Result<ImportOutcome> checkBottles(const BottleSource& source, DateOrder order,
                                       const ImportProgress& progress = {});

// The same, with the choices; records already in the cellar are counted as the import
// would count them, and left out of `added` unless addAgain is chosen.
db::Result<ImportOutcome> checkBottles(const db::Database& cellar, const BottleSource& source,
                                       DateOrder order, const ImportChoices& choices,
                                       const ImportProgress& progress = {});

// Adds the bottles of the source to the open cellar in one transaction. With AddNothing,
// a single row with a problem adds nothing (the outcome lists the problems, `added` is
// 0); with SkipThem the good rows are added. A cancel, a failing source or a failed write
// rolls everything back and is returned as the error: the cellar stays as it was. Where a
// failed disk left the roll-back to SQLite's journal, the error names the journal file,
// which then holds the cellar and must stay beside it.
db::Result<ImportOutcome> addBottles(db::Database& cellar, const BottleSource& source,
                                     DateOrder order, BadRows badRows,
                                     const ImportProgress& progress = {});
db::Result<ImportOutcome> addBottles(db::Database& cellar, const BottleSource& source,
                                     DateOrder order, BadRows badRows, const ImportChoices& choices,
                                     const ImportProgress& progress = {});

// What an outcome adds to the plain counts, one sentence each: the rows gathered into
// wines ("9 rows, 3 wines"), the ratings rounded, the records already in the cellar.
// `addAgain` tells whether the records already there are added all the same.
QStringList outcomeNotes(const ImportOutcome& outcome, bool addAgain);
// "1 row has problems", "2 rows have problems".
QString rowsWithProblemsText(qint64 rows);

// Refuses an import that cannot fit: each row with its index entries takes at least
// kLeastBytesPerRow on the disk that holds the cellar (most take several times that, and
// the journal copies the pages the rows change). Only a disk with clearly too little room is
// refused, with the free room and the room needed in words; nothing when there is room or
// the free room cannot be told.
inline constexpr qint64 kLeastBytesPerRow = 64;
db::Status checkRoomForRows(const db::Database& cellar, qint64 rows);

// A source over bottles held in memory.
BottleSource bottlesFrom(const std::vector<IncomingBottle>& bottles);

}  // namespace vt::exchange
