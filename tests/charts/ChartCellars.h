#pragma once

#include <QDate>

#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"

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

// One entry of a drinking history: the day (yyyy-mm-dd, or empty), how many, why, and the
// wine's value and cost as the entry copied them.
struct TakenOut {
    QString date;
    int bottles;
    data::TakeOutReason reason;
    QString value;
    QString cost;
};

// Two years with a year between them in which nothing left the cellar, four reasons, a
// value missing where the cost counts, amounts missing altogether, an entry without a day
// and one that took out no bottles.
inline const std::vector<TakenOut> kChartHistory = {
    {"2024-12-31", 1, data::TakeOutReason::Drunk, "12.25", "10"},
    {"2024-07-04", 1, data::TakeOutReason::Gift, "", "15.5"},
    {"2024-03-01", 2, data::TakeOutReason::Drunk, "30", "20"},
    {"2022-05-05", 3, data::TakeOutReason::Sold, "40", "35"},
    {"2022-01-01", 1, data::TakeOutReason::Broken, "", ""},
    {"", 1, data::TakeOutReason::Drunk, "5", ""},
    {"2025-02-02", 0, data::TakeOutReason::Other, "9", "9"},
};

// Gives the cellar at path a drinking history holding these entries.
inline void addChartHistory(const QString& path, const std::vector<TakenOut>& entries) {
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path));
    ASSERT_SUCCEEDED(data::addHistoryTable(cellar));
    for (const TakenOut& taken : entries) {
        data::HistoryEntry entry;
        entry.date = QDate::fromString(taken.date, Qt::ISODate);
        entry.bottles = taken.bottles;
        entry.reason = taken.reason;
        entry.value = taken.value;
        entry.cost = taken.cost;
        entry.type = QStringLiteral("Merlot");
        const db::Result<qint64> written = data::insertHistoryEntry(cellar, entry);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
}

}  // namespace vt::test
