/*
 * Checks bottle import and export through the exchange fixture's helpers. A cellar is filled,
 * exported in the program's own columns or in the service's columns, imported into a second
 * cellar, and compared field by field or byte by byte. checkBottle is checked alone against the
 * main window's rules for each field. addBottles is driven directly to check cancelling through
 * its progress callback, refusing bad rows, the count of SQLite indexes and an import made while
 * another statement reads on the same connection. Every cellar is opened fresh, so no test depends
 * on another.
 */
#include <QFile>
#include <limits>

#include "ExchangeFixture.h"
#include "exchange/BottleImport.h"

namespace vt::test {
namespace {

using exchange::BadRows;
using exchange::ColumnSet;
using exchange::DateOrder;
using exchange::IncomingBottle;

// Every kind of value the boxes hold, at its edges.
std::vector<Bottle> hardBottles() {
    // 255 characters is the most the Winery box takes: the row-check test below refuses 256.
    const QString longest(255, u'w');
    return {
        {{"Type", "Cabernet"},
         {"Winery", "Joe \"Big\" Wines, Ltd."},
         {"Year", "1992"},
         {"Appelation", QString::fromUtf8("C\xC3\xB4te-R\xC3\xB4tie")},
         {"PurchasePlace", "=HYPERLINK(\"x\")"},
         {"Cost", 12.5},
         {"Stock", 3},
         {"PDate", "2024-02-29"},
         {"value", 0.30000000000000004},
         {"TasteLocation", "@home"},
         {"Comments", "Line one\r\nline \"two\", with a comma\nand three"},
         {"Rating", 100},
         {"Mature", "2030"},
         {"Cellar", "Rack 1\nRow 2"},
         {"TotalCost", 37.5},
         {"TotalValue", 0.9}},
        {{"Winery", QString::fromUtf8("\xF0\x9F\x8D\xB7 Emoji Cellars \xE6\x97\xA5\xE6\x9C\xAC")},
         {"Cost", std::numeric_limits<double>::max()},
         {"Stock", std::numeric_limits<qlonglong>::max()},
         {"value", -0.001},
         {"Comments", "'=already guarded"},
         {"Cellar", QString(20, u'c')}},
        {{"Winery", longest}, {"Type", "-"}, {"Comments", "\tTabbed"}, {"Stock", 0}, {"Cost", -5}},
        {{"Winery", "Only a winery"}},
    };
}

TEST_F(ExchangeTest, RoundTripGivesTheSameFileByteForByte) {
    db::Database first;
    openCellar(first, "first", hardBottles());
    // The TotalCost and TotalValue given to the first cellar are not among the exported columns,
    // so the second cellar must work them out for itself.
    const QByteArray written = exported(first, ColumnSet::Vintrove);
    // The export starts with no UTF-8 byte-order mark.
    ASSERT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(written.startsWith(
        "Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,"
        "value,TasteLocation,Comments,Rating,Mature,Cellar,DrinkBy,Size,Country,Region\r\n"));
    // The formula gets a leading apostrophe as a guard, its inner quotes are doubled, and the
    // field is quoted. On import the guard is removed again, so the second export below matches
    // the first.
    EXPECT_TRUE(written.contains(",\"'=HYPERLINK(\"\"x\"\")\","));

    db::Database second;
    openCellar(second, "second");
    const auto outcome = import(second, written);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    // All four bottles come back, including those at the limits of a double, a qlonglong and a
    // 20-character cellar, with no row reported as a problem.
    EXPECT_EQ(outcome->added, 4);
    EXPECT_EQ(outcome->rowsWithProblems, 0);
    EXPECT_EQ(exported(second, ColumnSet::Vintrove), written);
    // The totals are worked out as the main window works them out.
    const auto first_bottle = bottleWhere(second, "Type = 'Cabernet'");
    // 12.5 cost × 3 in stock gives 37.5.
    EXPECT_EQ(first_bottle.at("TotalCost").toDouble(), 37.5);
    EXPECT_EQ(first_bottle.at("TotalValue").toString(), "0.9");
    // A bottle with no cost gets no TotalCost at all rather than 0.
    EXPECT_FALSE(bottleWhere(second, "Winery = 'Only a winery'").at("TotalCost").isValid());
}

// A file as a cellar service writes it, made by hand for this test.
const QByteArray kServiceFile =
    "iWine,Type,Producer,Wine,Varietal,Vintage,Appellation,Region,Country,StoreName,Price,"
    "Currency,Quantity,PurchaseDate,Valuation,Location,Bin,MY,BeginConsume,BottleNote,Size\r\n"
    "101,Red,Ch\xC3\xA2teau Margaux,Ch\xC3\xA2teau Margaux 2015,Cabernet Sauvignon,2015,Margaux,"
    "Bordeaux,France,\"Smith, Jones & Co\",450.00,USD,2,3/14/2019,600,Cellar A,B12,96,2030,"
    "\"Deep, long\",750ml\r\n"
    "102,White,Krug,Krug Grande Cuvee,Champagne Blend,1001,,Champagne,France,Wine Shop,200,USD,"
    "1,12/1/2020,210,,Rack 3,,,,750ml\r\n";

TEST_F(ExchangeTest, ServiceFileGoesIntoTheRightFields) {
    db::Database cellar;
    openCellar(cellar, "cellar");
    const auto outcome = import(cellar, kServiceFile);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    ASSERT_EQ(outcome->added, 2);

    // The row is found by its cost, 450 from the Price column, because its Winery holds a
    // non-ASCII character.
    const auto margaux = bottleWhere(cellar, "Cost = 450");
    EXPECT_EQ(margaux.at("Winery").toString(), QString::fromUtf8("Ch\xC3\xA2teau Margaux"));
    EXPECT_EQ(margaux.at("Type").toString(), "Cabernet Sauvignon");
    EXPECT_EQ(margaux.at("Year").toString(), "2015");
    EXPECT_EQ(margaux.at("Appelation").toString(), "Margaux");
    EXPECT_EQ(margaux.at("PurchasePlace").toString(), "Smith, Jones & Co");
    EXPECT_EQ(margaux.at("Stock").toInt(), 2);
    EXPECT_EQ(margaux.at("PDate").toString(), "2019-03-14");
    EXPECT_EQ(margaux.at("value").toInt(), 600);
    // Location and Bin both map to Cellar and are joined with one space: "Cellar A" and "B12"
    // become "Cellar A B12".
    EXPECT_EQ(margaux.at("Cellar").toString(), "Cellar A B12");
    EXPECT_EQ(margaux.at("Rating").toInt(), 96);
    EXPECT_EQ(margaux.at("Mature").toString(), "2030");
    EXPECT_EQ(margaux.at("Comments").toString(), "Deep, long");
    // 450 price × 2 bottles gives 900.
    EXPECT_EQ(margaux.at("TotalCost").toDouble(), 900);
    // The service file has no column for this field, so it stays null.
    EXPECT_FALSE(margaux.at("TasteLocation").isValid());

    const auto krug = bottleWhere(cellar, "Winery = 'Krug'");
    EXPECT_FALSE(krug.at("Year").isValid());                   // 1001: no vintage
    EXPECT_EQ(krug.at("Appelation").toString(), "Champagne");  // the region stands in
    // With Location empty the Bin stands alone, with no leading space.
    EXPECT_EQ(krug.at("Cellar").toString(), "Rack 3");
    // 12/1/2020, read month first, becomes 2020-12-01.
    EXPECT_EQ(krug.at("PDate").toString(), "2020-12-01");
    // The empty MY column leaves Rating null rather than 0.
    EXPECT_FALSE(krug.at("Rating").isValid());

    // And out again in the service's columns.
    const QByteArray service = exported(cellar, ColumnSet::Service);
    // On the way out, the missing year is written as 1001 and the date goes back to month/day/year
    // without zero padding.
    EXPECT_TRUE(service.contains(
        "Krug,Champagne Blend,1001,Champagne,Wine Shop,200,1,12/1/2020,210,,Rack 3,,,,,750ml,"
        "France,Champagne\r\n"));
}

// Each case hands checkBottle one field of one bottle. A bottle that is taken gives a value, and a
// refused one adds a RowProblem carrying the row number and the message listed.
TEST_F(ExchangeTest, RowsAreCheckedByTheMainWindowsRules) {
    const struct {
        QString field;
        QVariant value;
        QString what;  // "" when the value is taken
    } cases[] = {
        {"Cost", "12.5", ""},
        {"Cost", "twelve", "is not a number"},
        {"Cost", "1,200", "is not a number"},
        {"Stock", " 7 ", ""},
        {"Year", "1992", ""},
        {"Year", "199", "is not a complete year such as 1992"},
        {"Year", "NV12", "is not a number"},
        {"Mature", "20301", "is longer than the box takes (4 characters)"},
        {"Mature", "soon", "is not a number"},
        {"Rating", "1000", "is not a rating the Rating box takes (-99 to 999)"},
        {"Rating", "-100", "is not a rating the Rating box takes (-99 to 999)"},
        {"Rating", "999.5", "is not a rating the Rating box takes (-99 to 999)"},
        {"Rating", "92.5", ""},
        {"Rating", "0092", ""},
        {"Rating", 99.4, ""},
        {"Rating", "-99", ""},
        {"Rating", "top", "is not a number"},
        {"PDate", "2/30/2020", "is not a valid date"},
        {"PDate", QDate(2020, 2, 29), ""},
        {"Cellar", QString(21, u'c'), "is longer than the box takes (20 characters)"},
        {"Winery", QString(256, u'w'), "is longer than the box takes (255 characters)"},
        {"Comments", QString(5000, u'n'), ""},
        {"Colour", "red", "is not a field of a bottle"},
        {"Stock", 12, ""},
        {"Cost", 2.25, ""},
    };
    for (const auto& c : cases) {
        std::vector<exchange::RowProblem> problems;
        // The first member, 7, is the row number that the problem must repeat.
        const IncomingBottle bottle{7, {{c.field, c.value}}, {}};
        const bool taken =
            exchange::checkBottle(bottle, DateOrder::MonthDayYear, problems).has_value();
        EXPECT_EQ(taken, c.what.isEmpty())
            << c.field.toStdString() << " " << c.value.toString().toStdString();
        // The message is compared only when a problem was recorded, so a wrongly taken value fails
        // once, on taken, and never indexes an empty vector.
        if (!c.what.isEmpty() && !problems.empty()) {
            EXPECT_EQ(problems[0].what, c.what) << c.field.toStdString();
            EXPECT_EQ(problems[0].row, 7);
        }
    }
}

TEST_F(ExchangeTest, BadInputIsRefusedWithAClearMessageAndAddsNothing) {
    // Every file here has the header as row 1, so its first bottle is row 2.
    const QByteArray header = "Type,Winery,Cost\r\n";
    QByteArray hugeLine = header + "Red,";
    // The line is "Red," followed by kLongestRecord + 1 bytes, so it is over the limit whatever
    // the length of the fields before it.
    hugeLine += QByteArray(exchange::kLongestRecord + 1, 'x');
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;  // of a refusal; "" for rows with problems
    } cases[] = {
        {"empty", "", "The file in.csv is empty: it holds no bottles."},
        {"header only", header + "\r\n", "The file in.csv has only a header and no bottles."},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "The file in.csv is not a text file of bottles: it holds binary data."},
        {"ragged", header + "Red,Caymus,12\r\nRed,Caymus\r\n", ""},
        {"unclosed quote", header + "Red,\"Caymus,12\r\nRed,Beau,3\r\n",
         "Row 2: a quote opened there is never closed."},
        {"huge line", hugeLine, "Row 2 is longer than 16 MB: this is not a file of bottles."},
        {"two columns to one field", "Winery,Winery\r\nA,B\r\n",
         "The columns \"Winery\", \"Winery\" are all mapped to Winery: a field takes one column."},
        {"text for a number", header + "Red,Caymus,12\r\nRed,Beau,cheap\r\n", ""},
    };
    for (const auto& c : cases) {
        db::Database cellar;
        // Each case gets its own cellar named after it, already holding one bottle, so a count of
        // 1 afterwards shows that nothing was added.
        openCellar(cellar, QString::fromLatin1(c.name), {{{"Winery", "Kept"}}});
        const auto outcome = import(cellar, c.bytes);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(outcome.ok()) << c.name;
            EXPECT_EQ(outcome->rowsWithProblems, 1) << c.name;
            EXPECT_EQ(outcome->added, 0) << c.name;
            ASSERT_FALSE(outcome->problems.empty());
            // Row 3 is the second bottle: the header is row 1 and the first bottle row 2.
            EXPECT_EQ(outcome->problems[0].row, 3) << c.name;
        } else {
            ASSERT_FALSE(outcome.ok()) << c.name;
            EXPECT_EQ(outcome.error().message, c.message) << c.name;
        }
        EXPECT_EQ(count(cellar), 1) << c.name;
    }
}

TEST_F(ExchangeTest, GoodRowsOnlyWhenAskedAndACancelAddsNothing) {
    const QByteArray file = "Winery,Cost\r\nA,1\r\nB,cheap\r\nC,3\r\n";
    db::Database cellar;
    openCellar(cellar, "cellar");
    // SkipThem adds A and C and reports B, naming the column and the value as written.
    auto outcome = import(cellar, file, BadRows::SkipThem);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->added, 2);
    EXPECT_EQ(outcome->rowsWithProblems, 1);
    EXPECT_EQ(outcome->problems[0].column, "Cost");
    EXPECT_EQ(outcome->problems[0].value, "cheap");
    EXPECT_EQ(count(cellar), 2);

    std::vector<IncomingBottle> bottles;
    // Row numbers start at 2, as they would below a header.
    for (int i = 0; i < 2500; ++i) bottles.push_back({i + 2, {{"Winery", QString::number(i)}}, {}});
    int calls = 0;
    const auto cancelled =
        exchange::addBottles(cellar, exchange::bottlesFrom(bottles), DateOrder::YearMonthDay,
                             BadRows::AddNothing, [&calls](qint64) { return ++calls < 3; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().code, exchange::kImportCancelled);
    EXPECT_EQ(count(cellar), 2);

    const auto added = exchange::addBottles(cellar, exchange::bottlesFrom(bottles),
                                            DateOrder::YearMonthDay, BadRows::AddNothing);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added->added, 2500);
    EXPECT_EQ(count(cellar), 2502);
}

// A large import builds the indexes after its rows; a failed one leaves them as they were.
TEST_F(ExchangeTest, LargeImportsKeepTheCellarsIndexes) {
    db::Database cellar;
    openCellar(cellar, "cellar");
    std::vector<IncomingBottle> bottles;
    for (int i = 0; i < 20'500; ++i)
        bottles.push_back({i + 2, {{"Winery", QString::number(i)}}, {}});
    const auto indexes = [&cellar] {
        // Counts every index in the cellar's schema, so an index dropped and not rebuilt would
        // show as a smaller number.
        auto statement = cellar.prepare("SELECT count(*) FROM sqlite_master WHERE type = 'index'");
        EXPECT_TRUE(statement.ok() && statement.value().step().value());
        return statement.value().int64(0);
    };
    const qint64 before = indexes();
    const auto cancelled =
        exchange::addBottles(cellar, exchange::bottlesFrom(bottles), DateOrder::YearMonthDay,
                             BadRows::AddNothing, [](qint64 done) { return done < 20'400; });
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(indexes(), before);
    EXPECT_EQ(count(cellar), 0);
    const auto added = exchange::addBottles(cellar, exchange::bottlesFrom(bottles),
                                            DateOrder::YearMonthDay, BadRows::AddNothing);
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(count(cellar), 20'500);
    EXPECT_EQ(indexes(), before);

    // The main window reads its view page by page on the same connection: the import still
    // goes in whole, around the view's statement. The same bottles, added again by choice.
    auto view = cellar.prepare("SELECT ID FROM cabernet ORDER BY Winery");
    ASSERT_TRUE(view.ok() && view.value().step().value());
    const auto again =
        exchange::addBottles(cellar, exchange::bottlesFrom(bottles), DateOrder::YearMonthDay,
                             BadRows::AddNothing, exchange::ImportChoices{false, true});
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    // 20,500 bottles twice gives 41,000. The view's statement is still open mid-step while they go
    // in.
    EXPECT_EQ(count(cellar), 41'000);
    EXPECT_EQ(indexes(), before);
}

TEST_F(ExchangeTest, ExportOfAViewKeepsItsOrderAndItsBottles) {
    db::Database cellar;
    openCellar(cellar, "cellar",
               {{{"Winery", "Caymus"}, {"Rating", 90}},
                {{"Winery", "Acacia"}, {"Rating", 95}},
                {{"Winery", "Beaulieu"}, {"Rating", 80}}});
    // Only bottles rated 90 or more come out, in the query's winery order: Acacia, then Caymus.
    // The 80-rated Beaulieu is left out.
    EXPECT_EQ(
        exported(cellar, ColumnSet::Vintrove,
                 "select * from cabernet where rating >= 90 order by winery"),
        "Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,value,TasteLocation,"
        "Comments,Rating,Mature,Cellar,DrinkBy,Size,Country,Region\r\n,Acacia,,,,,,,,,,95,,,,,,\r\n"
        ",Caymus,,,,,,,,,,90,,,,,,\r\n");
    const QByteArray whole = exported(cellar, ColumnSet::Service);
    // The whole-cellar export is not sorted by winery: Caymus comes just before Acacia. The
    // missing year is written as 1001 in the service's columns.
    EXPECT_TRUE(whole.contains("Caymus,,1001,,,,,,,,,90,,,,,,\r\nAcacia,"));
}

}  // namespace
}  // namespace vt::test
