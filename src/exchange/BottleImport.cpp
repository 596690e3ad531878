/*
 * Checks bottles from an outside source field by field under the rules of the main window's boxes,
 * and adds the good ones to the cellar. walkBottles pulls a BottleSource one bottle at a time,
 * runs checkBottle on each, keeps row problems up to a cap, optionally gathers rows into wines,
 * and hands each good record to a callback. The checkBottles overloads pass a callback that stores
 * nothing, so they only count. addBottles passes one that inserts the row with its details and
 * picture inside a single exclusive transaction, which is committed only at the end. When the disk
 * fails and its journal remains, a warning is added to the error.
 */
#include "exchange/BottleImport.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <span>

#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/CountText.h"
#include "data/EntryRules.h"
#include "data/LocaleDates.h"
#include "db/BoundField.h"
#include "exchange/CellarMatch.h"
#include "exchange/WineGroups.h"

namespace vt::exchange {

namespace {

// How each field is checked and stored, as the main window's box for it does: the fields
// a bottle is typed into, which the field table gives first, before the derived totals.
using FieldRule = data::BottleField;
using Kind = data::EntryRule;

// The typed fields are the leading entries of the field table, as many as there are typed column
// names. The span is built once and shared by every lookup.
std::span<const FieldRule> typedFields() {
    static const std::span<const FieldRule> fields = data::bottleFieldTable().first(
        size_t(data::bottleColumnNames(data::Columns::Typed).size()));
    return fields;
}

// Each checked bottle has two value slots past this count, for the cost and value totals.
const int kFieldCount = int(typedFields().size());
// Progress is reported, and cancellation checked, at rows 0, 1000, 2000 and so on.
constexpr qint64 kProgressStep = 1000;

// A case-insensitive linear search over the typed columns. It returns -1 for any other name, which
// checkBottle reports as not a field of a bottle.
int fieldIndex(const QString& name) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (name.compare(typedFields()[size_t(i)].column, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

// A text that the box's numeric key filter takes key by key, typed from the left.
bool typableAsNumber(const QString& text, data::NumericVariation variation) {
    // Each character is offered together with the text before it, as if typed in order. For "12.5"
    // the filter sees "" with '1', then "1" with '2', and so on, and a single refusal fails the
    // whole text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (data::numericKeyVerdict(text.left(i), text[i], variation) == data::KeyVerdict::Refuse) {
            return false;
        }
    }
    return true;
}

// Only these types count as numbers. Booleans, dates and strings holding digits fall through to
// the text and date paths.
bool isNumberValue(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

// The number stored for a box's text: whole numbers as integers, others as doubles, as
// the main window stores them.
QVariant storedNumber(const QString& plain) {
    // For "42" the integer 42 is kept. For "4.5" toLongLong fails and the double 4.5 is kept.
    // Callers pass text already checked as a number.
    bool integral = false;
    const qlonglong whole = plain.toLongLong(&integral);
    if (integral) return whole;
    return plain.toDouble();
}

// One field's verdict: either a problem, or the value to store. For a number it also holds the
// plain text the totals are worked from, and rounded marks a rating that rounding changed.
struct Checked {
    QVariant stored;     // invalid for an empty field
    QString storedText;  // the plain number text of a number field
    std::optional<QString> problem;
    bool rounded = false;
};

Checked checkNumber(const QVariant& value, const FieldRule& rule) {
    // A value that is already numeric gets its plain text from displayText, with doubles kept as
    // doubles and every other numeric type taken as a 64-bit integer. That text is then held to
    // the box's length.
    if (isNumberValue(value)) {
        const QString plain = db::displayText(value.typeId() == QMetaType::Double ||
                                                      value.typeId() == QMetaType::Float
                                                  ? QVariant(value.toDouble())
                                                  : QVariant(value.toLongLong()));
        if (rule.maxLength > 0 && plain.size() > rule.maxLength) {
            return {
                {},
                {},
                QStringLiteral("is longer than the box takes (%1 characters)").arg(rule.maxLength)};
        }
        return {storedNumber(plain), plain, {}};
    }
    const QString text = value.toString();
    if (!data::isNumericText(text)) return {{}, {}, QStringLiteral("is not a number")};
    // Text is normalised with the C locale. isNumericText has already passed, so a value is taken
    // to be there.
    const QString plain = *data::storedNumberText(text, QLocale::c());
    if (rule.maxLength > 0 && text.trimmed().size() > rule.maxLength) {
        return {{},
                {},
                QStringLiteral("is longer than the box takes (%1 characters)").arg(rule.maxLength)};
    }
    const QVariant stored = storedNumber(plain);
    // Only doubles can be non-finite here, since a whole number comes back from toLongLong.
    if (stored.typeId() == QMetaType::Double && !std::isfinite(stored.toDouble())) {
        return {{}, {}, QStringLiteral("is too large a number")};
    }
    return {stored, plain, {}};
}

// A rating as the Rating box would hold it: a whole number of three characters at most.
Checked checkRating(const QVariant& value) {
    double number = 0;
    if (isNumberValue(value)) {
        number = value.toDouble();
    } else {
        const QString text = value.toString();
        if (!data::isNumericText(text)) return {{}, {}, QStringLiteral("is not a number")};
        number = data::storedNumberText(text, QLocale::c())->toDouble();
    }
    if (!std::isfinite(number)) return {{}, {}, QStringLiteral("is too large a number")};
    // Rounded to the nearest whole, with halves away from zero: 87.5 becomes 88 and counts as
    // rounded, while 87 does not. The range test uses the rounded value.
    const double whole = std::round(number);
    if (whole < kLowestRating || whole > kHighestRating) {
        return {{},
                {},
                QStringLiteral("is not a rating the Rating box takes (%1 to %2)")
                    .arg(kLowestRating)
                    .arg(kHighestRating)};
    }
    const auto rating = qlonglong(whole);
    // The rounded flag is true only when rounding changed the number.
    return {rating, QString::number(rating), {}, whole != number};
}

Checked checkDate(const QVariant& value, DateOrder order) {
    // Date values are taken as they are, and toDate drops any time of day. Text must match
    // readOrderedDate in the chosen order. Either way the cellar's stored date form is kept.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        const QDate date = value.toDate();
        if (!date.isValid()) return {{}, {}, QStringLiteral("is not a valid date")};
        return {data::toStoredDate(date), {}, {}};
    }
    const std::optional<QDate> date = readOrderedDate(value.toString(), order);
    if (!date) return {{}, {}, QStringLiteral("is not a valid date")};
    return {data::toStoredDate(*date), {}, {}};
}

Checked checkText(const QVariant& value, const FieldRule& rule) {
    // Numbers become their display text. The length limit counts the text untrimmed.
    const QString text = isNumberValue(value) ? db::displayText(value) : value.toString();
    if (rule.maxLength > 0 && text.size() > rule.maxLength) {
        return {{},
                {},
                QStringLiteral("is longer than the box takes (%1 characters)").arg(rule.maxLength)};
    }
    // A year field needs exactly four characters, so "92" is refused here, before the key-by-key
    // test.
    if (rule.rule == Kind::Year && text.size() != 4) {
        return {{}, {}, QStringLiteral("is not a complete year such as 1992")};
    }
    // Only rules that have numeric keys also get the key-by-key test.
    const std::optional<data::NumericVariation> keys = data::numericKeysOf(rule.rule);
    if (keys && !typableAsNumber(text, *keys)) {
        return {{}, {}, QStringLiteral("is not a number")};
    }
    return {text, {}, {}};
}

Checked checkValue(const QVariant& value, const FieldRule& rule, DateOrder order) {
    // Every rule other than Number, Rating and Date is checked as text.
    switch (rule.rule) {
        case Kind::Number:
            return checkNumber(value, rule);
        case Kind::Rating:
            return checkRating(value);
        case Kind::Date:
            return checkDate(value, order);
        default:
            return checkText(value, rule);
    }
}

bool isEmptyValue(const QVariant& value) {
    // Invalid values, nulls and empty text count as not given. Numbers, dates and date-times never
    // do, so a numeric 0 is kept.
    if (!value.isValid() || value.isNull()) return true;
    return !isNumberValue(value) && value.typeId() != QMetaType::QDate &&
           value.typeId() != QMetaType::QDateTime && value.toString().isEmpty();
}

// The Stock slot is found by name once. Its plain text is what the totals multiply by.
const size_t kStock = size_t(fieldIndex(QStringLiteral("Stock")));

// The details are typed into boxes of the same length as the bottle's texts.
constexpr qsizetype kLongestDetail = 255;

bool isWholeYear(const QString& text) {
    // Exactly four ASCII digits: "1992" passes, while "92" and "199a" do not.
    return text.size() == 4 &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

using ProblemOf =
    std::function<void(const QString& column, const QString& value, const QString& what)>;

// The details as they are kept, trimmed; each value that cannot be kept is a problem.
data::BottleDetails checkDetails(const data::BottleDetails& given, const ProblemOf& problem) {
    // Trimmed first, so the length and year checks and the stored values all see the trimmed text.
    const data::BottleDetails details{given.drinkBy.trimmed(), given.size.trimmed(),
                                      given.country.trimmed(), given.region.trimmed()};
    const QStringList columns = data::detailsColumnNames();
    // Paired with the column names by position; columns[0] is taken as the Drink By column below.
    const QString values[] = {details.drinkBy, details.size, details.country, details.region};
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (values[i].size() > kLongestDetail) {
            problem(
                columns[i], values[i],
                QStringLiteral("is longer than the box takes (%1 characters)").arg(kLongestDetail));
        }
    }
    // An empty Drink By is allowed; anything else must be a whole year. The trimmed details are
    // returned even when problems were reported, and the callback is what marks the row bad.
    if (!details.drinkBy.isEmpty() && !isWholeYear(details.drinkBy)) {
        problem(columns[0], details.drinkBy, QStringLiteral("is not a complete year such as 1992"));
    }
    return details;
}

// The details and the picture that came with a bottle, kept beside its new record.
db::Status keepBesideBottle(db::Database& cellar, qint64 bottleId, const CheckedBottle& bottle) {
    // Details are written only when some are given, and a picture is inserted only when one came
    // with the bottle. Both use the same connection, so they join whatever transaction is open on
    // it.
    if (!bottle.details.isEmpty()) {
        if (db::Status status = data::writeDetails(cellar, bottleId, bottle.details);
            status.failed()) {
            return status;
        }
    }
    if (!bottle.picture) return {};
    const db::Result<qint64> picture = data::insertPicture(cellar, bottleId, *bottle.picture);
    return picture ? db::Status() : db::Status(picture.error());
}

// The two totals, as the main window works them out whenever it shows a bottle: cost and
// value (the cost for an empty value) times the bottles on hand.
void workOutTotals(CheckedBottle& bottle, const QString& stock) {
    // Both totals are cleared first, so a total that cannot be worked out never keeps a value from
    // an earlier call. With cost 12.50, an empty value and a stock of 6, both totals come out as
    // 75.
    bottle.values[kFieldCount] = bottle.values[kFieldCount + 1] = QVariant();
    const auto totals = data::bottleTotals(bottle.costText, stock, bottle.valueText);
    if (totals && totals->cost) bottle.values[kFieldCount] = *totals->cost;
    if (totals && totals->value) bottle.values[kFieldCount + 1] = *totals->value;
}

bool keepProblem(ImportOutcome& outcome, std::vector<RowProblem>& found) {
    // Problems are moved into the outcome until kMostProblemsKept are held, and the rest are
    // dropped. found is always emptied, so the next row starts afresh.
    for (RowProblem& problem : found) {
        if (qsizetype(outcome.problems.size()) >= kMostProblemsKept) break;
        outcome.problems.push_back(std::move(problem));
    }
    found.clear();
    return true;
}

db::Error cancelled() {
    // The code kImportCancelled lets callers tell a cancellation from a failure.
    return db::Error{kImportCancelled,
                     QStringLiteral("The import was cancelled; nothing was added.")};
}

using GoodBottle = std::function<db::Status(const CheckedBottle&)>;

// Hands a record on to `good`, or counts it as already there when the cellar held it.
db::Status deliver(const CheckedBottle& bottle, CellarMatch* alreadyThere, bool addAgain,
                   const GoodBottle& good, ImportOutcome& outcome) {
    // Without a cellar to match, every record is handed on. A failed look-up stops the import. A
    // record already held is counted in alreadyThere and, with addAgain, is also handed on and
    // counted as added.
    if (alreadyThere) {
        db::Result<bool> held = alreadyThere->holds(bottle);
        if (!held) return held.error();
        if (*held) {
            ++outcome.alreadyThere;
            if (!addAgain) return {};
        }
    }
    if (db::Status status = good(bottle); status.failed()) return status;
    ++outcome.added;
    return {};
}

// Walks the source, checking every bottle and handing the good ones to `good`: each row
// as it comes, or, gathered into wines, each wine after the last row. With a cellar to
// match, records it holds already are counted and, unless added again, left out.
db::Result<ImportOutcome> walkBottles(const BottleSource& source, DateOrder order,
                                      const ImportChoices& choices, CellarMatch* alreadyThere,
                                      const ImportProgress& progress, const GoodBottle& good) {
    ImportOutcome outcome;
    outcome.grouped = choices.oneRecordPerWine;
    WineGroups wines;
    std::vector<RowProblem> found;
    for (qint64 done = 0;; ++done) {
        // done counts rows read, bad ones included, so progress is asked before the very first
        // read.
        if (progress && done % kProgressStep == 0 && !progress(done)) return cancelled();
        db::Result<std::optional<IncomingBottle>> next = source();
        if (!next) return next.error();
        if (!next->has_value()) break;
        // The row's problems go into found, and keepProblem then moves them into the outcome.
        std::optional<CheckedBottle> bottle = checkBottle(next->value(), order, found);
        if (!bottle) {
            ++outcome.rowsWithProblems;
            keepProblem(outcome, found);
            continue;
        }
        ++outcome.goodRows;
        if (bottle->ratingRounded) ++outcome.ratingsRounded;
        // Gathered rows are held until the source ends, so with grouping nothing is handed on
        // until the last row has been read.
        if (choices.oneRecordPerWine) {
            wines.add(std::move(*bottle), next->value().wineId);
        } else if (db::Status status =
                       deliver(*bottle, alreadyThere, choices.addAgain, good, outcome);
                   status.failed()) {
            return status.error();
        }
    }
    // Grouped, a record is a wine; otherwise each good row is one record.
    outcome.records = choices.oneRecordPerWine ? qint64(wines.wines()) : outcome.goodRows;
    // wines receives rows only when grouping is chosen.
    for (const CheckedBottle& wine : wines.takeWines()) {
        if (db::Status status = deliver(wine, alreadyThere, choices.addAgain, good, outcome);
            status.failed()) {
            return status.error();
        }
    }
    return outcome;
}

QString insertStatement() {
    // The columns are quoted and listed in cellarColumns order, with one placeholder each. Values
    // are bound by position, so a bottle's values must follow that order: the typed fields, then
    // the two totals.
    QStringList columns;
    QStringList marks;
    for (const QString& column : data::cellarColumns()) {
        columns << QLatin1Char('"') + column + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(data::kTable, columns.join(u','), marks.join(u','));
}

// Each added bottle goes into the table and its fifteen indexes, whose pages a large
// import would read from disk again and again. Past this many rows the indexes are
// dropped, inside the import's transaction, and built again after the last row, as a new
// cellar builds them. Not while another statement of the connection is reading the table
// (the main window's view, read as it is browsed): its indexes cannot go from under it.
constexpr qint64 kRowsBeforeIndexesAreDropped = 20'000;

// `kept`: the indexes the look-ups of bottles already there walk, which stay while they
// serve.
db::Status dropCellarIndexes(db::Database& cellar, const QStringList& kept) {
    // Dropped by name with IF EXISTS, so an index already missing is no error. The first failure
    // stops the loop and is returned.
    for (const QString& name : data::cellarIndexNames()) {
        if (kept.contains(name)) continue;
        if (db::Status status =
                cellar.exec(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(name));
            status.failed()) {
            return status;
        }
    }
    return {};
}

}  // namespace

const QStringList& bottleFields() {
    // Built once, from the typed fields' column names in table order.
    static const QStringList fields = [] {
        QStringList names;
        for (const FieldRule& rule : typedFields()) names << QString(rule.column);
        return names;
    }();
    return fields;
}

const QStringList& sameWineFields() {
    // Eight column names spelled as in the table, including the lower-case value.
    static const QStringList fields = {QStringLiteral("Winery"), QStringLiteral("Type"),
                                       QStringLiteral("Year"),   QStringLiteral("Appelation"),
                                       QStringLiteral("Cellar"), QStringLiteral("PDate"),
                                       QStringLiteral("Cost"),   QStringLiteral("value")};
    return fields;
}

void setBottlesOnHand(CheckedBottle& bottle, qint64 bottles) {
    // The stock is set and both totals are worked out again from it.
    bottle.values[kStock] = bottles;
    workOutTotals(bottle, QString::number(bottles));
}

QString rowsWithProblemsText(qint64 rows) {
    return data::countOf(rows, QStringLiteral("row has problems"),
                         QStringLiteral("rows have problems"));
}

QStringList outcomeNotes(const ImportOutcome& outcome, bool addAgain) {
    QStringList notes;
    // Said only where rows were gathered: a file of one row per wine reads as before.
    if (outcome.grouped && outcome.goodRows > outcome.records) {
        notes << data::countOf(outcome.goodRows, QStringLiteral("row"), QStringLiteral("rows")) +
                     QStringLiteral(", ") +
                     data::countOf(outcome.records, QStringLiteral("wine"),
                                   QStringLiteral("wines")) +
                     QStringLiteral(
                         ": each wine comes in once, its rows counted as its bottles on hand.");
    }
    // Each later note appears only when its count is above zero.
    if (outcome.ratingsRounded > 0) {
        notes << data::countOf(outcome.ratingsRounded, QStringLiteral("rating was"),
                               QStringLiteral("ratings were")) +
                     QStringLiteral(" rounded to whole points.");
    }
    if (outcome.alreadyThere > 0) {
        const QString there =
            data::bottleCount(outcome.alreadyThere) +
            (outcome.alreadyThere == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
        notes << there + (addAgain ? QStringLiteral(" already in the cellar and added again.")
                                   : QStringLiteral(" already in the cellar and left out."));
    }
    return notes;
}

QString bottleField(const QString& name) {
    // Matched regardless of case and surrounding spaces, and given back as the table spells it.
    // The result is empty when the name is not a typed field.
    const int index = fieldIndex(name.trimmed());
    return index < 0 ? QString() : bottleFields()[index];
}

std::optional<QDate> readOrderedDate(const QString& text, DateOrder order) {
    // Three numeric parts joined by the same separator twice, optionally followed by a time that
    // is matched and ignored.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{1,4})([-/.])(\d{1,2})\2(\d{1,4})(?:[ T]\d{1,2}:\d{2}(?::\d{2}(?:\.\d+)?)?\s*(?:[AaPp][Mm])?)?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const QString first = match.captured(1);
    const QString second = match.captured(3);
    const QString third = match.captured(4);
    int year = 0, month = 0, day = 0;
    QString yearText;
    switch (order) {
        case DateOrder::YearMonthDay:
            // Year first: the first part must be a four-digit year, and the day at most two
            // digits.
            if (first.size() != 4 || third.size() > 2) return std::nullopt;
            yearText = first, month = second.toInt(), day = third.toInt();
            break;
        case DateOrder::MonthDayYear:
            // The first part has at most two digits here. With MonthDayYear, "3/4/92" is 4 March
            // 1992; with DayMonthYear the same text is 3 April 1992.
            if (first.size() > 2) return std::nullopt;
            yearText = third, month = first.toInt(), day = second.toInt();
            break;
        case DateOrder::DayMonthYear:
            if (first.size() > 2) return std::nullopt;
            yearText = third, month = second.toInt(), day = first.toInt();
            break;
    }
    if (yearText.size() == 4) {
        year = yearText.toInt();
    } else if (yearText.size() == 2) {
        const int twoDigits = yearText.toInt();
        // Two-digit years are placed in a century: 29 becomes 2029 and 30 becomes 1930. Years of
        // one or three digits are refused.
        year = twoDigits < 30 ? 2000 + twoDigits : 1900 + twoDigits;
    } else {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // A day that does not exist, such as 31/02/2020 read day first, matches the form but is
    // refused here.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<CheckedBottle> checkBottle(const IncomingBottle& bottle, DateOrder order,
                                         std::vector<RowProblem>& problems) {
    // Every field is checked even after a problem, so a row reports all of its problems at once.
    // Problems the source itself found make the row bad and are listed first.
    CheckedBottle checked;
    checked.values.resize(size_t(kFieldCount + 2));
    std::vector<QString> numbers(static_cast<size_t>(kFieldCount));
    std::vector<bool> given(static_cast<size_t>(kFieldCount), false);
    bool good = bottle.sourceProblems.empty();
    problems.insert(problems.end(), bottle.sourceProblems.begin(), bottle.sourceProblems.end());
    const auto problem = [&](const QString& column, const QVariant& value, const QString& what) {
        problems.push_back({bottle.row, column, db::displayText(value), what});
        good = false;
    };
    for (const auto& [name, value] : bottle.fields) {
        const int index = fieldIndex(name);
        if (index < 0) {
            problem(name, value, QStringLiteral("is not a field of a bottle"));
            continue;
        }
        // A second entry for the same field, compared without case, is a problem, and the first
        // entry stands. An empty entry still counts as given.
        if (given[size_t(index)]) {
            problem(name, value, QStringLiteral("is given twice for this bottle"));
            continue;
        }
        given[size_t(index)] = true;
        // An empty value leaves its slot an invalid QVariant.
        if (isEmptyValue(value)) continue;
        Checked result = checkValue(value, typedFields()[size_t(index)], order);
        if (result.problem) {
            problem(bottleFields()[index], value, *result.problem);
            continue;
        }
        checked.values[size_t(index)] = std::move(result.stored);
        numbers[size_t(index)] = std::move(result.storedText);
        checked.ratingRounded = checked.ratingRounded || result.rounded;
    }
    // The details are checked before the verdict, so their problems are reported with the rest of
    // the row's.
    checked.details = checkDetails(bottle.details, problem);
    if (!good) return std::nullopt;
    // Only a good row gets its picture, its cost and value texts and its totals.
    checked.picture = bottle.picture;
    // The table's order is that of the fields; the totals follow them.
    static const size_t cost = size_t(fieldIndex(QStringLiteral("Cost")));
    static const size_t worth = size_t(fieldIndex(QStringLiteral("value")));
    checked.costText = std::move(numbers[cost]);
    checked.valueText = std::move(numbers[worth]);
    // The stock text is empty when Stock was not given, and the totals are worked from it as it
    // is.
    workOutTotals(checked, numbers[kStock]);
    return checked;
}

BottleSource bottlesFrom(const std::vector<IncomingBottle>& bottles) {
    // The position is shared, so copies of the source advance together and each bottle is returned
    // once, as a copy. The source keeps a reference to the vector, which must outlive it.
    auto next = std::make_shared<size_t>(0);
    return [&bottles, next]() -> db::Result<std::optional<IncomingBottle>> {
        if (*next >= bottles.size()) return std::optional<IncomingBottle>();
        return std::optional<IncomingBottle>(bottles[(*next)++]);
    };
}

db::Result<ImportOutcome> checkBottles(const BottleSource& source, DateOrder order,
                                       const ImportProgress& progress) {
    // Checks only: nothing is stored, and with no cellar nothing counts as already there.
    return walkBottles(source, order, {}, nullptr, progress,
                       [](const CheckedBottle&) { return db::Status(); });
}

db::Result<ImportOutcome> checkBottles(const db::Database& cellar, const BottleSource& source,
                                       DateOrder order, const ImportChoices& choices,
                                       const ImportProgress& progress) {
    if (!cellar.isOpen()) return db::notOpenError();
    db::Result<CellarMatch> match = CellarMatch::prepare(cellar);
    if (!match) return match.error();
    // Matches against the cellar to count what it already holds, with the chosen grouping, and
    // still stores nothing.
    return walkBottles(source, order, choices, &match.value(), progress,
                       [](const CheckedBottle&) { return db::Status(); });
}

db::Status checkRoomForRows(const db::Database& cellar, qint64 rows) {
    if (!cellar.isOpen()) return db::notOpenError();
    const QStorageInfo disk(QFileInfo(cellar.path()).absolutePath());
    const qint64 free = disk.bytesAvailable();
    const qint64 needed = rows * kLeastBytesPerRow;
    // When the free space cannot be told, the import goes ahead. Otherwise the disk must show at
    // least rows times kLeastBytesPerRow free: 1000 rows need 1000 times that figure.
    if (!disk.isValid() || free < 0 || free >= needed) return {};
    const QLocale words = QLocale::system();
    // The refusal carries the code SQLite gives for a full disk.
    return db::Error{db::ErrSqliteBase + SQLITE_FULL,
                     QStringLiteral("The disk that holds the cellar has %1 free, and %2 at least "
                                    "%3. Make room on it and try again.")
                         .arg(words.formattedDataSize(free),
                              data::bottleCount(rows, words) +
                                  (rows == 1 ? QStringLiteral(" needs") : QStringLiteral(" need")),
                              words.formattedDataSize(needed))};
}

namespace {

// Where the disk failed the import and the roll-back could not be finished either (the
// journal is still there), the journal holds the cellar as it was: the user must know not
// to delete it. Only the disk's failures: a journal beside the file after a refusal for a
// lock is the other program's own.
db::Error withJournalLeft(const db::Database& cellar, db::Error error) {
    // Only full-disk and I/O errors count. The journal's presence beside the cellar path is
    // checked at this moment.
    const bool diskFailed = error.code == db::ErrSqliteBase + SQLITE_FULL ||
                            error.code == db::ErrSqliteBase + SQLITE_IOERR;
    const QString journal = cellar.path() + QStringLiteral("-journal");
    if (!diskFailed || !QFileInfo::exists(journal)) return error;
    error.message += QStringLiteral(
                         " The cellar could not be put back as it was: the file '%1' holds it. "
                         "Do not delete or move that file; the next time Vintrove or "
                         "vintrove-cli opens the cellar, it puts it back.")
                         .arg(journal);
    return error;
}

db::Result<ImportOutcome> addInOneTransaction(db::Database& cellar, const BottleSource& source,
                                              DateOrder order, BadRows badRows,
                                              const ImportChoices& choices,
                                              const ImportProgress& progress) {
    // A read-only cellar is refused before any lock is taken.
    if (cellar.isReadOnly()) return db::readOnlyCellarError();
    // Many rows spill pages before the commit: the whole file is taken at once, so a program
    // reading it makes the import refuse before its work, not after it.
    db::Transaction transaction(cellar, db::Transaction::Lock::Exclusive);
    // Taking the exclusive lock fails at once when another connection holds the file, before any
    // row is read.
    if (transaction.beginStatus().failed()) return transaction.beginStatus().error();
    db::Result<db::Statement> insert = cellar.prepare(insertStatement());
    if (!insert) return insert.error();
    db::Statement& statement = insert.value();
    // Looked up inside the transaction, so that what was found is what the rows join.
    db::Result<CellarMatch> match = CellarMatch::prepare(cellar);
    if (!match) return match.error();
    qint64 rows = 0;
    bool indexesDropped = false;
    // Decided once at the start: with another statement of the connection reading, the indexes
    // stay for the whole import.
    const bool mayDropIndexes = !cellar.hasStatementInProgress();
    db::Result<ImportOutcome> outcome = walkBottles(
        source, order, choices, &match.value(), progress,
        [&](const CheckedBottle& bottle) -> db::Status {
            // rows counts records handed on to be added, so the indexes go just before the
            // 20,000th insert. The insert statement is rewound first so that it is not left
            // running while the indexes are dropped.
            if (++rows == kRowsBeforeIndexesAreDropped && mayDropIndexes) {
                statement.rewind();
                db::Result<QStringList> walked = match->indexesWalked(cellar);
                if (!walked) return walked.error();
                if (db::Status status = dropCellarIndexes(cellar, *walked); status.failed()) {
                    return status;
                }
                indexesDropped = true;
            }
            // Rewound before every row and bound anew in full, so no value stays from the bottle
            // before.
            statement.rewind();
            for (size_t i = 0; i < bottle.values.size(); ++i) {
                if (db::Status status = statement.bind(int(i) + 1, bottle.values[i]);
                    status.failed()) {
                    return status;
                }
            }
            if (db::Status status = statement.run(); status.failed()) return status;
            // lastInsertId is read right after this row's insert and before the details or picture
            // are written.
            return keepBesideBottle(cellar, cellar.lastInsertId(), bottle);
        });
    if (!outcome) return outcome.error();
    ImportOutcome result = std::move(outcome).value();
    // With AddNothing, a single bad row means nothing is committed. The outcome is still returned
    // with its counts and problems, but with added set to 0.
    if (result.rowsWithProblems > 0 && badRows == BadRows::AddNothing) {
        result.added = 0;
        return result;  // the transaction rolls back as it ends
    }
    // Asked once more just before the commit; cancelling here rolls everything back.
    if (progress && !progress(result.added + result.rowsWithProblems)) return cancelled();
    // Built again before the commit, so the cellar is never committed without its indexes.
    if (indexesDropped) {
        if (db::Status status = data::buildCellarIndexes(cellar); status.failed())
            return status.error();
    }
    if (db::Status status = transaction.commit(); status.failed()) return status.error();
    return result;
}

}  // namespace

db::Result<ImportOutcome> addBottles(db::Database& cellar, const BottleSource& source,
                                     DateOrder order, BadRows badRows,
                                     const ImportProgress& progress) {
    // The other overload, with default choices.
    return addBottles(cellar, source, order, badRows, ImportChoices(), progress);
}

db::Result<ImportOutcome> addBottles(db::Database& cellar, const BottleSource& source,
                                     DateOrder order, BadRows badRows, const ImportChoices& choices,
                                     const ImportProgress& progress) {
    if (!cellar.isOpen()) return db::notOpenError();
    db::Result<ImportOutcome> outcome =
        addInOneTransaction(cellar, source, order, badRows, choices, progress);
    // The journal note is added only to failures of the transaction, after the cellar was found
    // open.
    if (!outcome) return withJournalLeft(cellar, outcome.error());
    return outcome;
}

}  // namespace vt::exchange
