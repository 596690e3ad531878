#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "exchange/JetReader.h"

namespace vt::exchange {

// A bottle as the cellar takes it: cellar column name -> stored value (decimal text with
// '.', dates as yyyy-MM-dd, other text as it stands); a column the row lacks is empty.
using CellarRow = QVariantMap;

// How the columns of a Jet table meet the cellar's, and what each value becomes. Columns
// are matched by name without regard to case; any Jet type goes into the kind of its
// cellar column: currency exactly from its stored integer, dates to yyyy-MM-dd (a time of
// day is dropped), yes/no as Yes/No text or 1/0. A PDate or Year held as text that does not
// read as a date or number keeps its text. The totals are worked out as the main window
// does, never taken from the file.
class JetConversion {
public:
    explicit JetConversion(const QList<JetColumnInfo>& columns);

    CellarRow convert(const JetRowValues& values);

    // The file's columns the cellar has no place for, as the file names them.
    const QStringList& columnsLeftOut() const { return leftOut_; }
    // Values that could not take the kind of their column, one line each ("Cost of bottle
    // 12: 'about ten'"), at most a few; and how many there were in all.
    const QStringList& valuesLeftOut() const { return valuesLeftOut_; }
    qint64 valuesLeftOutCount() const { return valuesLeftOutCount_; }
    qint64 bottles() const { return bottles_; }

    // "N bottles were converted." and what was left out, for the user.
    QString summary() const;
    bool leftSomethingOut() const { return !leftOut_.isEmpty() || valuesLeftOutCount_ > 0; }

private:
    QVariant convertValue(qsizetype column, const JetValue& value) const;
    void leaveOut(const QString& column, const QString& shown);

    QList<JetColumnInfo> columns_;
    QStringList target_;  // per Jet column: the cellar column, or "" when it has none
    QList<int> into_;     // per Jet column: the kind of its cellar column
    QStringList leftOut_;
    QStringList valuesLeftOut_;
    qint64 valuesLeftOutCount_ = 0;
    qint64 bottles_ = 0;
};

// The row in the order of the cellar's columns, for an INSERT of them all.
QVariantList cellarValues(const CellarRow& row);

// Currency's stored integer (ten-thousandths) as plain decimal text: 302500 gives "30.25".
QString currencyText(qint64 units);
// A Jet date (days since 30 December 1899) as yyyy-MM-dd; "" out of range.
QString jetDateText(double days);

}  // namespace vt::exchange
