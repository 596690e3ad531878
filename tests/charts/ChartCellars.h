#pragma once

#include "support/CellarWithBottles.h"

// Two bottles of two types, one maturing in the pinned year 2025, for the charts window
// tested alone and as the main window opens it.
namespace vt::test {

inline const std::vector<Bottle> kChartBottles = {
    {{"Type", "Merlot"},
     {"Winery", "Beaulieu"},
     {"Year", "2018"},
     {"Mature", "2024"},
     {"Stock", 5},
     {"TotalCost", 50},
     {"TotalValue", 100}},
    {{"Type", "Cabernet"},
     {"Winery", "Mondavi"},
     {"Year", "2020"},
     {"Mature", "2025"},
     {"Stock", 3},
     {"TotalCost", 30},
     {"TotalValue", 45}},
};

}  // namespace vt::test
