/*
 * Turns the rows of a Jet table into cellar rows. The constructor matches each Jet column to a
 * cellar column once. convert() is then called once per row, in the file's order, and turns each
 * value into the kind of its cellar column; it also works out the totals again. Along the way it
 * counts the bottles and records what could not be placed, and summary() and the accessors report
 * that afterwards. A column or value that cannot be placed is left out of the row and recorded,
 * and never stops the conversion.
 */
#include "exchange/JetConversion.h"

#include <QDate>
#include <QLocale>
#include <cmath>

#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/CountText.h"
#include "data/EntryRules.h"
#include "data/LocaleDates.h"

namespace vt::exchange {
namespace {

// At most this many left-out values are described one by one; the rest are only counted.
constexpr int kValuesShown = 5;

// The kind a cellar column stores, which decides what each Jet value is turned into.
enum class CellarKind { Text, Number, Date, Year };

// Number and Money columns take decimal text, Date columns take yyyy-MM-dd, and Digits columns
// take a year; Text, Memo and any other kind take text as it stands.
CellarKind kindOfCellarColumn(const data::BottleField& field) {
    switch (field.kind) {
        case data::FieldKind::Number:
        case data::FieldKind::Money:
            return CellarKind::Number;
        case data::FieldKind::Date:
            return CellarKind::Date;
        case data::FieldKind::Digits:
            return CellarKind::Year;
        case data::FieldKind::Text:
        case data::FieldKind::Memo:
            break;
    }
    return CellarKind::Text;
}

// A number as stored text: digits, an optional sign and '.', read exactly.
std::optional<QString> numberText(const QString& text) {
    // The text must parse as a finite double and also hold only digits, a sign or '.'. So " 12.50
    // " gives "12.50", while "1e5" or "12,50" gives nothing.
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number)) return std::nullopt;
    for (QChar c : trimmed) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+')) return std::nullopt;
    }
    return trimmed;
}

// The earlier program wrote its dates in the United States' form, the locale of its files.
std::optional<QDate> textDate(const QString& text) {
    // The cellar's own stored form is tried first, so a date already written as yyyy-MM-dd is read
    // as such before the US locale's reading is tried.
    if (std::optional<QDate> stored = data::fromStoredDate(text.trimmed())) return stored;
    return data::readLocaleDate(text, QLocale(QLocale::English, QLocale::UnitedStates));
}

// The value as the user sees it in the list of left-out values; text is cut to 40 characters.
QString shownValue(const JetValue& value, JetKind kind) {
    switch (kind) {
        case JetKind::Currency:
            return currencyText(value.units);
        case JetKind::DateTime:
            return jetDateText(value.days);
        case JetKind::YesNo:
            return value.yes ? QStringLiteral("Yes") : QStringLiteral("No");
        default:
            return value.text.left(40);
    }
}

}  // namespace

QString currencyText(qint64 units) {
    const bool negative = units < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative qint64 does not overflow
    // when negated.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString text = QString::number(magnitude / 10000);
    // Four digits of ten-thousandths with trailing zeros dropped. For example, 302500 gives "30"
    // and "2500", which becomes "30.25", and 50000 gives just "5". Minus zero is never written.
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0')) fraction.chop(1);
    if (!fraction.isEmpty()) text += u'.' + fraction;
    return negative && magnitude != 0 ? u'-' + text : text;
}

QString jetDateText(double days) {
    // Values that are not finite, or lie beyond 3,000,000 days either way, give "" rather than a
    // date.
    if (!std::isfinite(days) || std::abs(days) > 3e6) return {};
    // The whole part counts the days, before the base day too; the fraction is the time.
    const qint64 whole = static_cast<qint64>(std::trunc(days));
    // Truncation goes toward zero, so 2.75 gives 1900-01-01 and -1.5 gives 1899-12-29.
    return data::toStoredDate(QDate(1899, 12, 30).addDays(whole));
}

JetConversion::JetConversion(const QList<JetColumnInfo>& columns) : columns_(columns) {
    for (const JetColumnInfo& column : columns) {
        const data::BottleField* field = data::findBottleField(column.name);
        // A Jet column that no cellar field is found for gets "" as its target.
        QString found = field ? QString(field->column) : QString();
        // A column named twice in other cases (Cost, COST) fills the cellar's once.
        if (!found.isEmpty() && target_.contains(found)) found.clear();
        // Unknown columns and repeated ones both end up in leftOut_, under the file's own name.
        if (found.isEmpty()) leftOut_ << column.name;
        target_ << found;
        // The kind is kept as an int beside target_, so both lists stay index for index with
        // columns_.
        into_ << int(found.isEmpty() ? CellarKind::Text : kindOfCellarColumn(*field));
    }
}

CellarRow JetConversion::convert(const JetRowValues& values) {
    // The count goes up before any value is converted, so leaveOut() names the current bottle
    // counting from 1.
    ++bottles_;
    CellarRow row;
    for (qsizetype i = 0; i < values.size() && i < target_.size(); ++i) {
        // Columns without a target and null values are skipped, and the row then lacks that
        // column, which the cellar stores as empty.
        if (target_[i].isEmpty() || values[i].null) continue;
        const QVariant converted = convertValue(i, values[i]);
        if (converted.isValid()) {
            row.insert(target_[i], converted);
        } else {
            leaveOut(target_[i], shownValue(values[i], columns_[i].kind));
        }
    }
    // The totals as the main window works them out when the bottle is shown: a bottle
    // without a value is worth what it cost.
    row.remove(QStringLiteral("TotalCost"));
    // Any totals the file maps onto are dropped, so only the ones worked out from Cost, Stock and
    // value reach the row.
    row.remove(QStringLiteral("TotalValue"));
    const std::optional<data::BottleTotals> totals = data::bottleTotals(
        row.value(QStringLiteral("Cost")).toString(), row.value(QStringLiteral("Stock")).toString(),
        row.value(QStringLiteral("value")).toString());
    if (totals && totals->cost) row.insert(data::kTotalCostColumn, *totals->cost);
    if (totals && totals->value) row.insert(data::kTotalValueColumn, *totals->value);
    return row;
}

QVariant JetConversion::convertValue(qsizetype column, const JetValue& value) const {
    const JetKind kind = columns_[column].kind;
    const auto into = CellarKind(into_[column]);
    // Binary and other Other columns never give a value, so each non-null one is recorded as left
    // out.
    if (kind == JetKind::Other) return {};
    if (kind == JetKind::DateTime) {
        const QString date = jetDateText(value.days);
        // A date cannot go into a number column. A year column takes only the first four
        // characters, so "2019-03-04" gives "2019".
        if (date.isEmpty() || into == CellarKind::Number) return {};
        return into == CellarKind::Year ? date.left(4) : date;
    }
    if (kind == JetKind::YesNo) {
        if (into == CellarKind::Number)
            return value.yes ? QStringLiteral("1") : QStringLiteral("0");
        if (into == CellarKind::Text)
            return value.yes ? QStringLiteral("Yes") : QStringLiteral("No");
        // A yes/no has no place in a date or year column, so it is left out there.
        return {};
    }
    const QString text = kind == JetKind::Currency ? currencyText(value.units) : value.text;
    // An empty text gives an invalid QVariant. The caller would record this as left out, with ''
    // shown.
    if (text.isEmpty()) return {};  // an empty entry is stored as nothing
    if (into == CellarKind::Number) {
        const std::optional<QString> number = numberText(text);
        return number ? QVariant(*number) : QVariant();
    }
    // A Whole, Real or Currency value in a date column is read as a day count, so "2.5" gives
    // 1900-01-01.
    if (into == CellarKind::Date && kind != JetKind::Text) {
        // A number in the date column is a date in the engine's own count of days.
        const QString date = jetDateText(text.toDouble());
        return date.isEmpty() ? QVariant() : QVariant(date);
    }
    if (into == CellarKind::Date) {
        const std::optional<QDate> date = textDate(text);
        return date ? data::toStoredDate(*date) : text;  // unreadable: keeps its text
    }
    // Year columns and text columns take the text unchanged.
    return text;
}

void JetConversion::leaveOut(const QString& column, const QString& shown) {
    ++valuesLeftOutCount_;
    // Every value is counted, but only the first kValuesShown are described.
    if (valuesLeftOut_.size() < kValuesShown) {
        valuesLeftOut_
            << QStringLiteral("%1 of bottle %2: '%3'").arg(column).arg(bottles_).arg(shown);
    }
}

QString JetConversion::summary() const {
    QString text =
        data::bottleCount(bottles_) +
        (bottles_ == 1 ? QStringLiteral(" was converted.") : QStringLiteral(" were converted."));
    if (!leftOut_.isEmpty()) {
        text += QStringLiteral(" Columns the cellar has no place for were left out: %1.")
                    .arg(leftOut_.join(QStringLiteral(", ")));
    }
    if (valuesLeftOutCount_ > 0) {
        // For example, 7 values left out shows five descriptions followed by "; ...".
        text += QStringLiteral(" %1 left out: %2%3.")
                    .arg(data::countOf(valuesLeftOutCount_,
                                       QStringLiteral("value that does not fit its column was"),
                                       QStringLiteral("values that do not fit their column were")))
                    .arg(valuesLeftOut_.join(QStringLiteral("; ")),
                         valuesLeftOutCount_ > valuesLeftOut_.size() ? QStringLiteral("; ...")
                                                                     : QString());
    }
    return text;
}

QVariantList cellarValues(const CellarRow& row) {
    QVariantList values;
    // Each cellar column in order; a column the row lacks gives an invalid QVariant.
    for (const QString& column : data::cellarColumns()) values << row.value(column);
    return values;
}

}  // namespace vt::exchange
