/*
 * Tests imports of bottle files into a cellar made by the ExchangeTest fixture. Rows of one wine
 * are merged into one record whose Stock counts the rows. Bottles already in the cellar are found
 * by their stored values. Half-point ratings are rounded, and the existing-bottle look-up uses the
 * right indexes, including in a large import that drops and rebuilds them. The column helper reads
 * one expression per bottle in ID order to check the records and their order.
 */
#include <QRegularExpression>

#include "ExchangeFixture.h"
#include "exchange/BottleImport.h"
#include "exchange/CellarMatch.h"
#include "support/Outcome.h"
#include "support/ServiceExports.h"

namespace vt::test {
namespace {

using exchange::BadRows;

// One row per bottle, the bottles of a wine apart from each other, as the service lists
// them by location: 101 in two bins, 103 and 105 alike but for the service's own name of
// the wine, one row that cannot be read.
const QByteArray kInventoryFile =
    "iWine,Producer,Varietal,Vintage,Appellation,Price,PurchaseDate,Valuation,Location,Bin,MY\r\n"
    "101,Ch\xC3\xA2teau Margaux,Cabernet Sauvignon,2015,Margaux,450,3/14/2019,600,Cellar "
    "A,B12,96\r\n"
    "101,Ch\xC3\xA2teau Margaux,Cabernet Sauvignon,2015,Margaux,450,3/14/2019,600,Cellar "
    "A,B12,96\r\n"
    "102,Krug,Champagne Blend,1001,Champagne,200,12/1/2020,210,Rack 3,,\r\n"
    "101,Ch\xC3\xA2teau Margaux,Cabernet Sauvignon,2015,Margaux,450,3/14/2019,600,Cellar "
    "A,B12,95\r\n"
    "102,Krug,Champagne Blend,1001,Champagne,200,12/1/2020,210,Rack 3,,\r\n"
    "101,Ch\xC3\xA2teau Margaux,Cabernet Sauvignon,2015,Margaux,450,3/14/2019,600,Cellar "
    "B,A1,96\r\n"
    "103,Caymus,Cabernet Sauvignon,2019,Napa Valley,cheap,1/2/2021,,,,\r\n"
    "103,Caymus,Cabernet Sauvignon,2019,Napa Valley,80,1/2/2021,,,,\r\n"
    "105,Caymus,Cabernet Sauvignon,2019,Napa Valley,80,1/2/2021,,,,\r\n";

// Orders by ID, which is the order the import added the records, and stops at the last row or at a
// failed step.
std::vector<QString> column(db::Database& db, const QString& expression) {
    auto statement = db.prepare("SELECT " + expression + " FROM cabernet ORDER BY ID");
    EXPECT_TRUE(statement.ok());
    std::vector<QString> values;
    while (statement.ok() && statement.value().step().value()) {
        values.push_back(statement.value().text(0));
    }
    return values;
}

TEST_F(ExchangeTest, RowsOfOneWineBecomeOneRecordWithTheirBottlesInTheOrderOfTheirFirstRow) {
    db::Database cellar;
    openCellar(cellar, "cellar");
    const auto outcome = import(cellar, kInventoryFile, BadRows::SkipThem);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_EQ(outcome->goodRows, 8);
    EXPECT_EQ(outcome->records, 5);
    EXPECT_EQ(outcome->added, 5);
    // A row with a problem is its own row in the list, not part of its wine.
    EXPECT_EQ(outcome->rowsWithProblems, 1);
    ASSERT_EQ(outcome->problems.size(), 1u);
    EXPECT_EQ(outcome->problems[0].row, 8);
    EXPECT_EQ(exchange::outcomeNotes(*outcome, false).value(0),
              "8 rows, 5 wines: each wine comes in once, its rows counted as its bottles on "
              "hand.");

    // Location and Bin are joined by a space into Cellar, and Krug with an empty Bin keeps just
    // its location. The records come in the order of each wine's first row.
    EXPECT_EQ(
        column(cellar, "Winery || '|' || ifnull(Cellar, '') || '|' || Stock"),
        (std::vector<QString>{
            QString::fromUtf8("Ch\xC3\xA2teau Margaux|Cellar A B12|3"), "Krug|Rack 3|2",
            QString::fromUtf8("Ch\xC3\xA2teau Margaux|Cellar B A1|1"), "Caymus||1", "Caymus||1"}));
    // The first row's values; the totals worked out from the bottles on hand.
    const auto margaux = bottleWhere(cellar, "Cellar = 'Cellar A B12'");
    // 96 is taken from the first row, not the 95 of a later one. Totals: 3 × 450 = 1350 and 3 ×
    // 600 = 1800.
    EXPECT_EQ(margaux.at("Rating").toInt(), 96);
    EXPECT_EQ(margaux.at("TotalCost").toDouble(), 1350);
    EXPECT_EQ(margaux.at("TotalValue").toDouble(), 1800);
    // 1800 + 2 × 210 + 600 + 80 + 80 = 2980. The two Caymus records have no valuation and count
    // their cost.
    EXPECT_EQ(column(cellar, "ifnull(sum(TotalValue), 0)"), std::vector<QString>{"2980"});
}

// Wines 7 and 9 differ in their id, rating and count yet stay two records. Totals are count ×
// 35.50, such as 5 × 35.50 = 177.5, and the 92.5 rating rounds to 93.
TEST_F(ExchangeTest, ListAndInventoryComeInAsOneRecordPerWineAndASecondImportAddsNothing) {
    const std::vector<ServiceWine> wines = {
        {"7", "Ridge", "Zinfandel", "2018", "35.50", "5/6/2021", "Rack 1", "4", "92.5", 5},
        {"8", "Acacia", "Pinot Noir", "2020", "20", "", "", "", "", 1},
        {"9", "Ridge", "Zinfandel", "2018", "35.50", "5/6/2021", "Rack 1", "4", "", 3},
    };
    for (const QByteArray& file : {serviceListFile(wines), serviceInventoryFile(wines)}) {
        db::Database cellar;
        // qHash of the file gives each of the two files a cellar of its own.
        openCellar(cellar, QString::number(qHash(file)));
        const auto first = import(cellar, file);
        ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
        EXPECT_EQ(first->added, 3);
        EXPECT_EQ(column(cellar, "Winery || ' ' || Stock || ' ' || ifnull(TotalValue, '-')"),
                  (std::vector<QString>{"Ridge 5 177.5", "Acacia 1 20", "Ridge 3 106.5"}))
            << file.toStdString();
        EXPECT_EQ(column(cellar, "Rating"), (std::vector<QString>{"93", "", ""}));

        const auto second = import(cellar, file);
        ASSERT_TRUE(second.ok());
        EXPECT_EQ(second->added, 0);
        EXPECT_EQ(second->alreadyThere, 3);
        EXPECT_EQ(count(cellar), 3);
        EXPECT_EQ(exchange::outcomeNotes(*second, false).filter("already").value(0),
                  "3 bottles are already in the cellar and left out.");

        // With addAgain set, the bottles already there are added anyway, doubling the count to 6.
        const auto again = import(cellar, file, BadRows::AddNothing, true);
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again->added, 3);
        EXPECT_EQ(count(cellar), 6);
    }
}

// The bottle typed into the main window and the row of a file are compared as stored:
// dates read, numbers by value, texts without regard to case, empty fields alike.
TEST_F(ExchangeTest, BottlesAlreadyThereAreFoundAsStoredNotAsWritten) {
    db::Database cellar;
    openCellar(cellar, "cellar",
               {{{"Winery", "Caymus"},
                 {"Type", "Cabernet"},
                 {"Year", "2019"},
                 {"Cost", 12.5},
                 {"PDate", "2019-03-14"},
                 {"Stock", 2}},
                {{"Winery", "Acacia"}}});
    const QByteArray header = "Winery,Type,Year,Cost,PDate,Stock\r\n";
    // The Stock of 6 against a stored 2 still matches, so Stock is not compared. 12.51 against
    // 12.5, 3/15 against 3/14, a missing year and Merlot against an empty type each stop a match.
    const struct {
        const char* row;
        qint64 alreadyThere;
    } cases[] = {
        {"CAYMUS,cabernet,2019,12.50,3/14/2019,6", 1},
        {"Caymus,Cabernet,2019,12.5,2019-03-14,", 1},
        {"acacia,,,,,1", 1},
        {"Caymus,Cabernet,2019,12.51,3/14/2019,2", 0},
        {"Caymus,Cabernet,2019,12.5,3/15/2019,2", 0},
        {"Caymus,Cabernet,,12.5,3/14/2019,2", 0},
        {"Acacia,Merlot,,,,1", 0},
    };
    for (const auto& c : cases) {
        const auto outcome = import(cellar, header + c.row + "\r\n");
        ASSERT_TRUE(outcome.ok()) << c.row;
        EXPECT_EQ(outcome->alreadyThere, c.alreadyThere) << c.row;
        EXPECT_EQ(outcome->added, 1 - c.alreadyThere) << c.row;
        // Any added row is deleted again so that every case meets the same two bottles.
        if (outcome->added > 0) {
            ASSERT_SUCCEEDED(cellar.exec("DELETE FROM cabernet WHERE ID > 2"));
        }
    }
    // Equal rows of one file are all added: only the cellar as it was is looked at.
    const auto twice = import(cellar, header + "Beaulieu,,,,,1\r\nBeaulieu,,,,,1\r\n");
    ASSERT_TRUE(twice.ok());
    EXPECT_EQ(twice->added, 2);
    EXPECT_EQ(twice->alreadyThere, 0);
}

// 92.5, 88.4 and -2.5 are rounded and counted; 90 is whole and not counted. -2.5 becomes -3, away
// from zero.
TEST_F(ExchangeTest, HalfPointRatingsAreRoundedHalfAwayFromZeroAndCounted) {
    db::Database cellar;
    openCellar(cellar, "cellar");
    const auto outcome =
        import(cellar, "Winery,Rating,Stock\r\nA,92.5,1\r\nB,88.4,1\r\nC,90,1\r\nD,-2.5,1\r\n");
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->ratingsRounded, 3);
    EXPECT_EQ(column(cellar, "Rating"), (std::vector<QString>{"93", "88", "90", "-3"}));
    EXPECT_EQ(exchange::outcomeNotes(*outcome, false),
              QStringList{"3 ratings were rounded to whole points."});
    const auto one = import(cellar, "Winery,Rating,Stock\r\nE,79.5,1\r\n");
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(exchange::outcomeNotes(*one, false),
              QStringList{"1 rating was rounded to whole points."});
}

// A cellar of 100,000 bottles is looked up bottle by bottle: each look-up walks one index,
// the one that narrows it most in this cellar, never one under whose key (one winery, no
// cellar location) every bottle stands.
TEST_F(ExchangeTest, TheLookUpOfBottlesAlreadyThereWalksTheNarrowestIndex) {
    // All 40 bottles share one winery and no location, and Year takes two values, so the distinct
    // costs narrow the most. After the update every cost is equal and each location differs, so
    // Cellar wins.
    std::vector<Bottle> bottles;
    for (int i = 0; i < 40; ++i) {
        bottles.push_back(
            {{"Winery", "One"}, {"Cost", i}, {"Year", QString::number(1990 + i % 2)}});
    }
    db::Database cellar;
    openCellar(cellar, "cellar", bottles);
    EXPECT_EQ(exchange::CellarMatch::narrowestField(cellar).value(), "Cost");
    ASSERT_SUCCEEDED(cellar.exec("UPDATE cabernet SET Cost = 5, Cellar = 'Rack ' || ID"));
    EXPECT_EQ(exchange::CellarMatch::narrowestField(cellar).value(), "Cellar");

    for (const QString& field : exchange::CellarMatch::walkableFields()) {
        auto plan =
            cellar.prepare("EXPLAIN QUERY PLAN " + exchange::CellarMatch::lookupStatement(field));
        ASSERT_TRUE(plan.ok()) << plan.error().message.toStdString();
        QStringList steps;
        while (plan.value().step().value()) steps << plan.value().text(3);
        const QString said = steps.join(' ');
        EXPECT_TRUE(said.contains(QRegularExpression("USING INDEX \\S+ \\(" + field + "=\\?")))
            << said.toStdString();
        EXPECT_FALSE(said.contains("SCAN")) << said.toStdString();
    }
}

// Past 20,000 rows an import drops the indexes and builds them again after its rows, all
// but the one its look-ups of bottles already there walk.
TEST_F(ExchangeTest, ALargeImportIntoACellarWithBottlesStillFindsThemAndKeepsItsIndexes) {
    // The 20,500 incoming bottles spread over 100 wineries with distinct costs. The last one, KEPT
    // at cost 1, matches the stored bottle despite its case.
    db::Database cellar;
    openCellar(cellar, "cellar", {{{"Winery", "Kept"}, {"Cost", 1}}});
    std::vector<exchange::IncomingBottle> bottles;
    for (int i = 0; i < 20'500; ++i) {
        bottles.push_back({i + 2, {{"Winery", QString::number(i % 100)}, {"Cost", i}}, {}});
    }
    bottles.push_back({20'502, {{"Winery", "KEPT"}, {"Cost", 1}}, {}});
    auto listed = [&cellar] {
        auto statement = cellar.prepare(
            "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = "
            "'index' ORDER BY name)");
        EXPECT_TRUE(statement.ok() && statement.value().step().value());
        return statement.value().text(0);
    };
    const QString before = listed();
    ASSERT_EQ(exchange::CellarMatch::prepare(cellar).value().walkedField(), "Winery");
    // First pass: 20,500 added and 1 already there. Second pass: all 20,501 already there. The
    // index list is the same after each pass.
    for (const qint64 added : {20'500, 0}) {
        const auto outcome = exchange::addBottles(cellar, exchange::bottlesFrom(bottles),
                                                  exchange::DateOrder::YearMonthDay,
                                                  BadRows::AddNothing, exchange::ImportChoices{});
        ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
        EXPECT_EQ(outcome->added, added);
        EXPECT_EQ(outcome->alreadyThere, 20'501 - added);
        EXPECT_EQ(listed(), before);
    }
    // The one stored bottle and the 20,500 added.
    EXPECT_EQ(count(cellar), 20'501);
}

}  // namespace
}  // namespace vt::test
