#pragma once

#include <QLatin1StringView>
#include <QString>
#include <optional>

// What a bottle is worth, by one rule for every window, report and command.
//
// A bottle's value is its Bottle Value, or what it cost when that is empty: the main
// window shows the cost in its place. Its inventory value is that value times the bottles
// on hand, and its inventory cost the cost times the bottles on hand. Every write of a
// bottle the program makes (the main window, the import, the Jet conversion, the sample
// cellar) stores the two in TotalValue and TotalCost, and every sum over many bottles
// (the summary's stored queries, the reports, the bottle list, the charts) adds up those
// stored totals, so that all of them give one figure for the same bottles. A bottle
// whose totals were never worked out (its bottles on hand empty, or a row written by
// another tool) counts as nothing in every sum alike, until the main window shows it.
namespace vt::data {

// The value of one bottle: `value`, or `cost` when `value` is empty. Stored texts.
QString bottleValue(const QString& value, const QString& cost);

// The stored totals of one bottle; each is nothing when it cannot be worked out (an
// empty cost, a number that does not read, a product beyond the range of a double).
struct BottleTotals {
    std::optional<QString> cost;   // TotalCost
    std::optional<QString> value;  // TotalValue
};

// The totals of a bottle from its stored Cost, Stock and value ('.' decimals), in the
// form of `totalText`. Nothing while its bottles on hand or its value (the cost counting
// for an empty value) are empty: such a bottle's totals are not worked out at all.
std::optional<BottleTotals> bottleTotals(const QString& cost, const QString& stock,
                                         const QString& value);

// The columns of the stored totals, which sums in SQL add up: SUM(TotalValue) over some
// bottles is their inventory value as the summary gives it for the whole cellar.
inline constexpr QLatin1StringView kTotalCostColumn{"TotalCost"};
inline constexpr QLatin1StringView kTotalValueColumn{"TotalValue"};

}  // namespace vt::data
