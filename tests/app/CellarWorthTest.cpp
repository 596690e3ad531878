/*
 * Checks that the bottle list's count line, the Cellar Summary's value label and the sum of the
 * 2025 value chart agree on one worth for the mixed cellar. The fixture adds two readers. One
 * opens the summary through its menu action and reads its label. The other reads the chart figures
 * straight from the database file and totals their cents.
 */
#include <QLabel>
#include <QMenu>

#include "BottleListFixture.h"
#include "browse/BottleListTesting.h"
#include "charts/ChartFigures.h"
#include "data/Cellar.h"

namespace vt::test {
namespace {

class CellarWorthTest : public BottleListTest {
protected:
    // Returns an empty string when no summary form exists after the trigger, so the comparison
    // fails instead of dereferencing a null pointer.
    QString summaryValue() {
        action("mnuSummary")->trigger();
        auto* summary = window->findChild<QWidget*>("frmSummary");
        if (!summary) return {};
        return summary->findChild<QLabel*>("Label4")->text();
    }
    // Adds valueCents over every bar, so $329.75 must come back as 32975. A failed read is
    // reported by EXPECT_TRUE and leaves the total at zero.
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

}  // namespace
}  // namespace vt::test
