#pragma once

#include <QLocale>
#include <QString>
#include <optional>

#include "data/Money.h"

namespace vt::extras {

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
