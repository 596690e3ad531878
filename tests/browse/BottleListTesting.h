#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTableView>

#include "support/CellarWithBottles.h"

// The cellars the bottle list is tested on, alone and beside the main window, and what
// its table shows.
namespace vt::test {

// Totals as the main window works them out, so that browsing writes nothing.
inline const std::vector<Bottle> kListBottles = {
    {{"Winery", "Caymus"},
     {"Type", "Cabernet"},
     {"Year", "1992"},
     {"Appelation", "Napa"},
     {"Cellar", "B2"},
     {"Stock", 3},
     {"Cost", 40},
     {"value", 55.5},
     {"Rating", 88},
     {"Mature", "2026"},
     {"PDate", "2019-04-07"},
     {"TotalCost", 120},
     {"TotalValue", 166.5}},
    {{"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cellar", "A1"},
     {"Stock", 2},
     {"Cost", 22},
     {"value", 30},
     {"Rating", 91},
     {"TotalCost", 44},
     {"TotalValue", 60}},
    {{"Winery", "Beaulieu"},
     {"Type", "Merlot"},
     {"Year", "1990"},
     {"Cellar", "C3"},
     {"Stock", 12},
     {"Cost", 1200},
     {"value", 1234.5},
     {"Rating", 85},
     {"TotalCost", 14400},
     {"TotalValue", 14814}},
};
// The totals stand as the program stores them; the bottles the main window shows (the first
// and the last) carry totals it works out alike, so that showing them writes nothing.
inline const std::vector<Bottle> kMixedCellar = {
    {{"Winery", "Acacia"},
     {"Type", "Merlot"},
     {"Cost", 20},
     {"value", 30},
     {"Stock", 3},
     {"TotalCost", 60},
     {"TotalValue", 90}},
    // No Bottle Value: worth its cost, as the main window shows it and stores its total.
    {{"Winery", "Beaulieu"},
     {"Type", "Merlot"},
     {"Cost", 44.5},
     {"Stock", 2},
     {"TotalCost", 89},
     {"TotalValue", 89}},
    // No bottles on hand recorded, and a count that another tool wrote as a word: no totals.
    {{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Cost", 10}, {"value", 12.25}},
    {{"Winery", "Dunn"}, {"Type", "Cabernet"}, {"Cost", 15}, {"value", 18}, {"Stock", "two"}},
    {{"Winery", "Zaca"},
     {"Type", "Pinot Noir"},
     {"Cost", 100},
     {"value", 150.75},
     {"Stock", 1},
     {"TotalCost", 100},
     {"TotalValue", 150.75}},
};

// The row in use, which is also the one row selected.
inline int listCurrentRow(const QTableView& table) {
    const QModelIndexList rows = table.selectionModel()->selectedRows();
    const int current = table.currentIndex().row();
    EXPECT_EQ(rows.size(), current < 0 ? 0 : 1);
    if (!rows.isEmpty()) {
        EXPECT_EQ(rows.first().row(), current);
    }
    return current;
}

inline const QStringList kByWinery = {"Acacia", "Beaulieu", "Caymus"};

}  // namespace vt::test
