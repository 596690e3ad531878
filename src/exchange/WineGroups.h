#pragma once

#include <QHash>
#include <QString>
#include <vector>

#include "exchange/BottleImport.h"

// A file of one row per bottle (the cellar services' inventory) gives a wine held in five
// bottles as five rows. The cellar keeps one record per wine with its bottles on hand, so
// such rows are gathered here into one record whose Bottles On Hand is their number.
namespace vt::exchange {

// What makes two checked rows the same wine: equal Winery, Type, Vintage, Appellation,
// Cellar, Purchase Date, Cost and Value, texts compared without regard to case as the
// cellar compares them, numbers by their value, dates as stored; and, where the source
// names its wines (the services' iWine), the same name.
QString wineKey(const CheckedBottle& bottle, const QString& wineId);

// The wines of the rows in the order of their first row. Each keeps its first row's
// values; the fields outside the key (place purchased, notes, rating...) of later rows are
// not kept. Holds one record per wine, never the rows.
class WineGroups {
public:
    void add(CheckedBottle bottle, const QString& wineId);
    qint64 rows() const { return rows_; }
    qsizetype wines() const { return wines_.size(); }
    // The wines, each with its Bottles On Hand and totals worked out from its rows; the
    // groups are emptied.
    std::vector<CheckedBottle> takeWines();

private:
    struct Wine {
        CheckedBottle first;
        qint64 bottles = 0;
    };
    QHash<QString, qsizetype> indexOf_;
    std::vector<Wine> wines_;
    qint64 rows_ = 0;
};

}  // namespace vt::exchange
