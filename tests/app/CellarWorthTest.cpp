#include <QLabel>
#include <QMenu>

#include "BottleListFixture.h"
#include "charts/ChartFigures.h"
#include "data/Cellar.h"

namespace vt::test {
namespace {

// The totals stand as the program stores them; the bottles the main window shows (the first
// and the last) carry totals it works out alike, so that showing them writes nothing.
const std::vector<Bottle> kMixedCellar = {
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

class CellarWorthTest : public BottleListTest {
protected:
    QString summaryValue() {
        action("mnuSummary")->trigger();
        auto* summary = window->findChild<QWidget*>("frmSummary");
        if (!summary) return {};
        return summary->findChild<QLabel*>("Label4")->text();
    }
    qint64 chartedValueCents() const {
        const db::Result<charts::ChartFigures> figures = charts::readChartFigures(
            folder.filePath(data::kDatabaseFile), charts::ChartKind::Value, 2025);
        EXPECT_TRUE(figures.ok());
        qint64 cents = 0;
        if (figures) {
            for (const charts::ChartBar& bar : figures->bars) cents += bar.valueCents;
        }
        return cents;
    }
};

// The list, the Cellar Summary and the value chart give one worth for the same bottles,
// whatever the bottles leave empty.
TEST_F(CellarWorthTest, ListSummaryAndChartGiveOneWorth) {
    makeCellar(kMixedCellar);
    openWindow();
    openList();
    EXPECT_EQ(countLine(), "5 bottles in this view      Total value: $329.75");
    EXPECT_EQ(summaryValue(), "$329.75");
    EXPECT_EQ(chartedValueCents(), 32975);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(CellarWorthTest, ListShowsAmountsWithTwoDecimalsAndTheCostForAnEmptyValue) {
    makeCellar(kMixedCellar);
    openWindow();
    openList();
    constexpr int kCost = 6;
    constexpr int kValue = 7;
    EXPECT_EQ(column(kCost), QStringList({"20.00", "44.50", "10.00", "15.00", "100.00"}));
    EXPECT_EQ(column(kValue), QStringList({"30.00", "44.50", "12.25", "18.00", "150.75"}));
    EXPECT_EQ(column(5), QStringList({"3", "2", "", "two", "1"}));  // counts stay as they are
}

}  // namespace
}  // namespace vt::test
