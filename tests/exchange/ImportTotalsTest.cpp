#include "ExchangeFixture.h"

namespace vt::test {
namespace {

// An imported bottle's totals are those the main window would store for it: a bottle
// without a value is worth its cost, so the summary and the list count it alike.
TEST_F(ExchangeTest, ImportedTotalsTakeTheCostForAnEmptyValue) {
    struct Case {
        const char* row;
        QVariant totalCost;
        QVariant totalValue;
    };
    const std::vector<Case> cases = {
        {"Acacia,44.5,2,", QVariant(89), QVariant(89)},
        {"Acacia,44.5,2,50", QVariant(89), QVariant(100)},
        {"Acacia,,2,50", QVariant(), QVariant(100)},
        {"Acacia,44.5,,50", QVariant(), QVariant()},
        {"Acacia,,2,", QVariant(), QVariant()},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        db::Database cellar;
        openCellar(cellar, QStringLiteral("cellar%1").arg(++made));
        const auto outcome =
            import(cellar, QByteArray("Winery,Cost,Stock,value\r\n") + c.row + "\r\n");
        ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
        ASSERT_EQ(outcome->added, 1);
        const auto bottle = bottleWhere(cellar, "Winery = 'Acacia'");
        EXPECT_EQ(bottle.at("TotalCost").isValid(), c.totalCost.isValid());
        EXPECT_EQ(bottle.at("TotalValue").isValid(), c.totalValue.isValid());
        if (c.totalCost.isValid()) {
            EXPECT_EQ(bottle.at("TotalCost").toDouble(), c.totalCost.toDouble());
        }
        if (c.totalValue.isValid()) {
            EXPECT_EQ(bottle.at("TotalValue").toDouble(), c.totalValue.toDouble());
        }
    }
}

}  // namespace
}  // namespace vt::test
