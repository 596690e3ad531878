#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace vt::extras {

// An amount in whole cents from a number as the cellar stores it ("1234.5", "-3"),
// rounded half away from zero on its written digits. Nothing when the text is empty, does
// not read as a number, or is too large to count in cents.
std::optional<qint64> amountInCents(const QString& stored);

// The amount in the form "$#,###,##0.00" with the locale's separators: 123450 cents shows
// as $1,234.50 in the United States, a negative amount as -$1,234.50.
QString currencyText(qint64 cents, const QLocale& locale);

// The four figures of the summary as the window shows them.
struct SummaryFigures {
    QString bottles;
    QString investment;
    QString value;
    QString appreciation;
    bool appreciationBelowZero = false;
};

// The figures from the three totals as the stored queries give them. An empty total
// counts as nothing ($0.00): a cellar without any recorded cost has invested nothing that
// it knows of. A total that is not a number is shown as it is, and then the net
// appreciation cannot be worked out and stays empty.
SummaryFigures summaryFigures(const QString& totalStock, const QString& totalCost,
                              const QString& totalValue, const QLocale& locale);

}  // namespace vt::extras
