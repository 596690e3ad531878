#include <gtest/gtest.h>

#include "ChartCellars.h"
#include "charts/ChartFigures.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace vt::charts {
namespace {

using data::MaturityCase;

// Ties, types without bottles, an empty and a missing type and vintage, maturity years
// before, in and after 2025, one that is not four digits, and amounts of equal value.
const std::vector<test::Bottle> kFixture = {
    {{"Type", "Merlot"},
     {"Year", "2018"},
     {"Mature", "2024"},
     {"Stock", 5},
     {"TotalCost", 50},
     {"TotalValue", 100}},
    {{"Type", "merlot"},
     {"Year", "2020"},
     {"Mature", "2025"},
     {"Stock", 3},
     {"TotalCost", 30},
     {"TotalValue", 45.5}},
    {{"Type", "Cabernet"},
     {"Year", "2018"},
     {"Mature", "2040"},
     {"Stock", 8},
     {"TotalCost", 160},
     {"TotalValue", 145.5}},
    {{"Type", "Zinfandel"},
     {"Year", "2019"},
     {"Mature", "2030"},
     {"Stock", 0},
     {"TotalCost", 0},
     {"TotalValue", 0}},
    {{"Type", "Riesling"}, {"Year", "2019"}, {"Mature", "2031"}},
    {{"Mature", "30"}, {"Stock", 2}, {"TotalCost", 10}, {"TotalValue", 12.25}},
    {{"Type", ""}, {"Year", "NV"}, {"Stock", 1}},
};

struct Expected {
    QString label;
    double bottles;
    qint64 records;
};

class ChartFiguresTest : public ::testing::Test {
protected:
    void make(const std::vector<test::Bottle>& bottles) {
        test::makeCellarWithBottles(path(), bottles);
    }
    QString path() const { return folder.filePath(data::kDatabaseFile); }
    ChartFigures read(ChartKind kind, int year = 2025) const {
        const db::Result<ChartFigures> figures = readChartFigures(path(), kind, year);
        EXPECT_TRUE(figures.ok()) << (figures ? "" : figures.error().message.toStdString());
        return figures ? *figures : ChartFigures{};
    }
    // The bars that hold something, as label, bottles and records.
    static std::vector<Expected> filled(const ChartFigures& figures) {
        std::vector<Expected> bars;
        for (const ChartBar& bar : figures.bars) {
            if (!bar.gap) bars.push_back({bar.label, bar.bottles, bar.records});
        }
        return bars;
    }
    static void expectBars(const std::vector<Expected>& actual,
                           const std::vector<Expected>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].label, expected[i].label) << i;
            EXPECT_EQ(actual[i].bottles, expected[i].bottles) << expected[i].label.toStdString();
            EXPECT_EQ(actual[i].records, expected[i].records) << expected[i].label.toStdString();
        }
    }

    test::TempFolder folder;
    QLocale us{QLocale::English, QLocale::UnitedStates};
};

TEST_F(ChartFiguresTest, TypesCountBottlesOnHandLargestFirstEqualOnesByName) {
    make(kFixture);
    const ChartFigures types = read(ChartKind::Types);
    // Merlot in either case is one type; an empty type and a missing one are one bar;
    // Zinfandel and Riesling hold no bottles and stand nowhere.
    expectBars(filled(types), {{"Cabernet", 8, 1}, {"Merlot", 8, 2}, {"No type", 3, 2}});
    EXPECT_EQ(types.bottles, 19);
    EXPECT_EQ(types.records, 5);
    EXPECT_EQ(types.recordsWithoutBottles, 2);
    EXPECT_EQ(countsLine(types, us),
              "This chart counts 19 bottles in 5 records. 2 records without bottles on hand "
              "are left out.");
    EXPECT_EQ(tableCsv(types), "Type,Bottles,Records\nCabernet,8,1\nMerlot,8,2\nNo type,3,2\n");
}

TEST_F(ChartFiguresTest, TypesBeyondTheTenLargestAreGatheredAsOtherAtTheEnd) {
    std::vector<test::Bottle> bottles;
    for (int i = 1; i <= 12; ++i) {
        bottles.push_back(
            {{"Type", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))}, {"Stock", i * 10}});
    }
    // A type called "Other" joins the gathered bar instead of standing beside it.
    bottles.push_back({{"Type", "other"}, {"Stock", 500}});
    make(bottles);
    const ChartFigures types = read(ChartKind::Types);
    ASSERT_EQ(types.bars.size(), 11u);
    EXPECT_EQ(types.bars.front().label, "T12");
    EXPECT_EQ(types.bars[9].label, "T03");
    EXPECT_EQ(types.bars.back().label, "Other");
    EXPECT_EQ(types.bars.back().bottles, 530);
    EXPECT_EQ(types.bars.back().records, 3);
    EXPECT_EQ(types.bottles, 1280);
}

// Thousands of types, each in two spellings, beside an empty and a missing type and a
// name whose capital is not ASCII: the bars are the same as for a handful of types.
TEST_F(ChartFiguresTest, ManyTypesGroupWithoutRegardToCaseIntoTheTenLargestAndOther) {
    constexpr int kTypes = 1500;
    ASSERT_SUCCEEDED(data::createCellar(path()));
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path()));
    {
        db::Transaction transaction(cellar);
        db::Result<db::Statement> prepared = cellar.prepare(
            "INSERT INTO cabernet (Type, Stock, TotalCost, TotalValue) VALUES (?, ?, 1, ?)");
        ASSERT_TRUE(prepared.ok());
        db::Statement& insert = prepared.value();
        auto add = [&](const QVariant& type, int stock) {
            insert.reset();
            ASSERT_SUCCEEDED(insert.bindAll({type, stock, stock}));
            ASSERT_SUCCEEDED(insert.run());
        };
        for (int i = 1; i <= kTypes; ++i) {
            add(QStringLiteral("Type %1").arg(i, 4, 10, QLatin1Char('0')), i);
            add(QStringLiteral("TYPE %1").arg(i, 4, 10, QLatin1Char('0')), i);
        }
        add(QVariant(), 5000);
        add(QString(""), 5000);
        add(QStringLiteral("éclat"), 3000);
        add(QStringLiteral("Éclat"), 3000);
        add(QStringLiteral("Empty"), 0);
        ASSERT_SUCCEEDED(transaction.commit());
    }
    cellar.close();

    // Each type is named by its first spelling in code-point order, capitals first.
    QString expected = "Type,Bottles,Records\nNo type,10000,2\nÉclat,6000,2\n";
    for (int i = kTypes; i > kTypes - 8; --i) {
        expected += QStringLiteral("TYPE %1,%2,2\n").arg(i, 4, 10, QLatin1Char('0')).arg(2 * i);
    }
    const int gathered = kTypes - 8;
    expected += QStringLiteral("Other,%1,%2\n").arg(gathered * (gathered + 1)).arg(2 * gathered);
    const ChartFigures types = read(ChartKind::Types);
    EXPECT_EQ(tableCsv(types), expected);
    EXPECT_EQ(types.bottles, 16000 + kTypes * (kTypes + 1));
    EXPECT_EQ(types.records, 4 + 2 * kTypes);
    EXPECT_EQ(types.recordsWithoutBottles, 1);

    const ChartFigures value = read(ChartKind::Value);
    ASSERT_EQ(value.bars.size(), 10u);
    EXPECT_EQ(tableCsv(value).section('\n', 1, 3),
              "No type,2.00,10000.00,10000\nÉclat,2.00,6000.00,6000\nTYPE 1500,2.00,3000.00,3000");
    // Every type holds some cost: all but the ten shown are counted as left out.
    EXPECT_EQ(value.typesLeftOut, kTypes + 3 - 10);
}

TEST_F(ChartFiguresTest, VintagesInYearOrderWithGapsAndNoVintageLast) {
    make(kFixture);
    const ChartFigures vintages = read(ChartKind::Vintages);
    ASSERT_EQ(vintages.bars.size(), 4u);
    EXPECT_EQ(vintages.bars[1].label, "2019");
    EXPECT_TRUE(vintages.bars[1].gap);
    EXPECT_EQ(vintages.bars[1].bottles, 0);
    expectBars(filled(vintages), {{"2018", 13, 2}, {"2020", 3, 1}, {"No vintage", 3, 2}});
    EXPECT_EQ(tableRows(vintages, us).size(), 3u);
}

// Each year's case is the main window's advice compared with the pinned year; years
// after the tenth ahead are gathered; a year that is not four digits has no year.
TEST_F(ChartFiguresTest, MaturityFollowsThePinnedYearAcrossAYearBoundary) {
    make(kFixture);
    struct Case {
        int present;
        std::vector<Expected> bars;
        std::vector<MaturityCase> cases;
        size_t drawn;
    };
    const Case cases[] = {
        {2024,
         {{"2024", 5, 1}, {"2025", 3, 1}, {"2035 and later", 8, 1}, {"No maturity year", 2 + 1, 2}},
         {MaturityCase::ThisYear, MaturityCase::Later, MaturityCase::Later, MaturityCase::NoYear},
         13},
        {2025,
         {{"2024", 5, 1}, {"2025", 3, 1}, {"2036 and later", 8, 1}, {"No maturity year", 3, 2}},
         {MaturityCase::Earlier, MaturityCase::ThisYear, MaturityCase::Later, MaturityCase::NoYear},
         14},
        {2026,
         {{"2024", 5, 1},
          {"2025", 3, 1},
          {"2026", 0, 0},
          {"2037 and later", 8, 1},
          {"No maturity year", 3, 2}},
         {MaturityCase::Earlier, MaturityCase::Earlier, MaturityCase::ThisYear, MaturityCase::Later,
          MaturityCase::NoYear},
         15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        const ChartFigures maturity = read(ChartKind::Maturity, c.present);
        EXPECT_EQ(maturity.bars.size(), c.drawn);
        expectBars(filled(maturity), c.bars);
        std::vector<MaturityCase> shown;
        for (const ChartBar& bar : maturity.bars) {
            if (!bar.gap) shown.push_back(bar.maturity);
        }
        EXPECT_EQ(shown, c.cases);
    }
    const ChartFigures maturity = read(ChartKind::Maturity, 2025);
    const std::vector<QStringList> rows = tableRows(maturity, us);
    EXPECT_EQ(rows[1], (QStringList{"2025", "3", "1", "Drink now: matures this year"}));
    EXPECT_TRUE(tableCsv(maturity).contains("2024,5,1,Past its year: may be over the top\n"));
}

// Where Drink By is set, a bottle's window runs from its year to Drink By: one whose Drink By
// has gone is past its window whatever its year, one whose year has come while its window is
// open is to drink now; bottles without Drink By, and those without bottles, stand as before.
TEST_F(ChartFiguresTest, MaturityCountsTheBottlesPastTheirDrinkingWindow) {
    std::vector<test::Bottle> bottles = kFixture;
    bottles.push_back({{"Type", "Syrah"}, {"Mature", "2022"}, {"Stock", 4}});  // key 8
    make(bottles);
    {
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(path()));
        const std::pair<qint64, QString> drinkBy[] = {
            {1, "2024"}, {2, "2030"}, {4, "2000"}, {6, "2027"}, {8, "2026"}};
        for (const auto& [key, year] : drinkBy) {
            ASSERT_SUCCEEDED(data::writeDetails(cellar, key, {year, {}, {}, {}}));
        }
    }
    struct Case {
        int present;
        std::vector<Expected> bars;
        std::vector<MaturityCase> cases;
    };
    const Case cases[] = {
        {2025,
         {{"Past its window", 5, 1},
          {"2025", 7, 2},
          {"2036 and later", 8, 1},
          {"No maturity year", 3, 2}},
         {MaturityCase::PastWindow, MaturityCase::ThisYear, MaturityCase::Later,
          MaturityCase::NoYear}},
        {2027,
         {{"Past its window", 9, 2},
          {"2027", 3, 1},
          {"2038 and later", 8, 1},
          {"No maturity year", 3, 2}},
         {MaturityCase::PastWindow, MaturityCase::ThisYear, MaturityCase::Later,
          MaturityCase::NoYear}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        const ChartFigures maturity = read(ChartKind::Maturity, c.present);
        expectBars(filled(maturity), c.bars);
        std::vector<MaturityCase> shown;
        for (const ChartBar& bar : maturity.bars) {
            if (!bar.gap) shown.push_back(bar.maturity);
        }
        EXPECT_EQ(shown, c.cases);
        EXPECT_EQ(maturity.recordsWithoutBottles, 2);
    }
    EXPECT_TRUE(
        tableCsv(read(ChartKind::Maturity, 2025))
            .startsWith("Best enjoyed in,Bottles,Records,When to drink\n"
                        "Past its window,5,1,Past its window: its Drink By year has gone\n"));
}

// Tables of the details' names that another program made hold no Drink By: the chart reads
// the cellar as one without details.
TEST_F(ChartFiguresTest, MaturityReadsAnotherProgramsDetailsTableAsNone) {
    make(kFixture);
    {
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(path()));
        ASSERT_SUCCEEDED(cellar.exec(
            "DROP TABLE IF EXISTS details; CREATE TABLE details (BottleID INTEGER, Note TEXT);"
            "INSERT INTO details VALUES (1, '2000')"));
    }
    expectBars(
        filled(read(ChartKind::Maturity, 2025)),
        {{"2024", 5, 1}, {"2025", 3, 1}, {"2036 and later", 8, 1}, {"No maturity year", 3, 2}});
}

// Years far from the present (a slip of the keyboard, a placeholder) are gathered into one
// bar at either end of the vintage chart, in the maturity chart into its first bar and its
// last year's, so that neither spreads over thousands of empty years.
TEST_F(ChartFiguresTest, FarYearsAreGatheredAtEitherEndOfTheYearCharts) {
    struct Case {
        QVariant stored;
        QString vintage;
        QString maturity;
    };
    const Case cases[] = {
        {"0001", "Before 1800", "Before 1800"},
        {"1", "No vintage", "No maturity year"},  // not four digits: not a year at all
        {"1799", "Before 1800", "Before 1800"},
        {"1800", "1800", "1800"},
        {"2126", "2126", "2037 and later"},
        {"2127", "After 2126", "2037 and later"},
        {"9999", "After 2126", "2037 and later"},
        {"", "No vintage", "No maturity year"},
        {QVariant(), "No vintage", "No maturity year"},
        {"NV", "No vintage", "No maturity year"},
    };
    std::vector<test::Bottle> bottles;
    int stock = 1;
    for (const Case& c : cases) {
        bottles.push_back({{"Year", c.stored}, {"Mature", c.stored}, {"Stock", stock}});
        stock *= 2;
    }
    make(bottles);
    const ChartFigures vintages = read(ChartKind::Vintages, 2026);
    const ChartFigures maturity = read(ChartKind::Maturity, 2026);
    // Each bottle's stock is a power of two: the bar that holds its bit holds the bottle.
    auto barHolding = [](const ChartFigures& figures, int bit) {
        for (const ChartBar& bar : figures.bars) {
            if (!bar.gap && (qint64(bar.bottles) & bit)) return bar.label;
        }
        return QStringLiteral("(none)");
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].stored.toString().toStdString());
        EXPECT_EQ(barHolding(vintages, 1 << i), cases[i].vintage);
        EXPECT_EQ(barHolding(maturity, 1 << i), cases[i].maturity);
    }
    // The years between the ends stand one a bar, the gaps drawn but not listed.
    EXPECT_EQ(vintages.bars.size(), 1u + (2126 - 1800 + 1) + 1u + 1u);
    EXPECT_EQ(tableCsv(vintages),
              "Vintage,Bottles,Records\nBefore 1800,5,2\n1800,8,1\n2126,16,1\nAfter 2126,96,2\n"
              "No vintage,898,4\n");
    EXPECT_EQ(maturity.bars.size(), 1u + (2036 - 1800 + 1) + 1u + 1u);
    EXPECT_EQ(maturity.bars.front().maturity, MaturityCase::Earlier);
    EXPECT_EQ(tableCsv(maturity),
              "Best enjoyed in,Bottles,Records,When to drink\n"
              "Before 1800,5,2,Past its year: may be over the top\n"
              "1800,8,1,Past its year: may be over the top\n"
              "2026,0,0,Drink now: matures this year\n"
              "2037 and later,112,3,Matures later\n"
              "No maturity year,898,4,No maturity year\n");
}

TEST_F(ChartFiguresTest, ValueByTypeHighestValueFirstInTheLocalesCurrency) {
    make(kFixture);
    const ChartFigures value = read(ChartKind::Value);
    ASSERT_EQ(value.bars.size(), 3u);
    EXPECT_EQ(tableRows(value, us)[0], (QStringList{"Cabernet", "$160.00", "$145.50", "8"}));
    EXPECT_EQ(tableRows(value, us)[1], (QStringList{"Merlot", "$80.00", "$145.50", "8"}));
    EXPECT_EQ(tableRows(value, us)[2], (QStringList{"No type", "$10.00", "$12.25", "3"}));
    EXPECT_EQ(tableCsv(value).section('\n', 1, 1), "Cabernet,160.00,145.50,8");
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString euros = tableRows(value, german)[0][1];
    EXPECT_TRUE(euros.contains("160,00") && euros.contains(QStringLiteral("€")))
        << euros.toStdString();
}

TEST_F(ChartFiguresTest, ValueShowsTheTenTypesOfHighestValueAndSaysHowManyMore) {
    std::vector<test::Bottle> bottles;
    for (int i = 1; i <= 12; ++i) {
        bottles.push_back({{"Type", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))},
                           {"Stock", 1},
                           {"TotalCost", 1000 - i},
                           {"TotalValue", i * 100}});
    }
    make(bottles);
    const ChartFigures value = read(ChartKind::Value);
    ASSERT_EQ(value.bars.size(), 10u);
    EXPECT_EQ(value.bars.front().label, "T12");
    EXPECT_EQ(value.typesLeftOut, 2);
    EXPECT_TRUE(countsLine(value, us).endsWith("2 more types of lower value are not shown."));
}

TEST_F(ChartFiguresTest, AnEmptyCellarHasNothingToChart) {
    make({});
    for (ChartKind kind : kChartKinds) {
        SCOPED_TRACE(chartKindName(kind).toStdString());
        const ChartFigures figures = read(kind);
        EXPECT_TRUE(figures.cellarIsEmpty());
        EXPECT_TRUE(filled(figures).size() <= 1u);  // the present year of the maturity chart
        EXPECT_EQ(figures.bottles, 0);
    }
}

// Each year's bar stacks its bottles by reason; their value is the bottle value copied into
// the history, or the cost where there is none, in cents. A year without entries between
// two others is drawn, not listed; an entry without a day stands last, one without
// bottles nowhere.
TEST_F(ChartFiguresTest, TakenOutByYearStackedByReasonWithTheirValue) {
    make(test::kChartBottles);
    test::addChartHistory(path(), test::kChartHistory);
    const ChartFigures drunk = read(ChartKind::Drunk);
    ASSERT_EQ(drunk.bars.size(), 4u);
    EXPECT_TRUE(drunk.bars[1].gap);
    expectBars(filled(drunk), {{"2022", 4, 2}, {"2024", 4, 3}, {"No date", 1, 1}});
    EXPECT_FALSE(drunk.cellarIsEmpty());
    EXPECT_EQ(tableCsv(drunk),
              "Year,Bottles,Value,Drunk,Given away,Sold,Broken or spoilt,Other\n"
              "2022,4,120.00,0,0,3,1,0\n"
              "2024,4,87.75,3,1,0,0,0\n"
              "No date,1,5.00,1,0,0,0,0\n");
    EXPECT_EQ(tableRows(drunk, us)[1][2], "$87.75");
    EXPECT_EQ(countsLine(drunk, us),
              "This chart counts 9 bottles taken out in 6 entries of the drinking history, "
              "worth $212.75 at bottle value.");
    EXPECT_EQ(shareText(drunk.bars[2], data::TakeOutReason::Drunk, us),
              "2024, Drunk: 3 bottles worth $72.25");
    EXPECT_EQ(shareText(drunk.bars[2], data::TakeOutReason::Gift, us),
              "2024, Given away: 1 bottle worth $15.50");
}

// Nothing taken out is nothing to chart, whether the cellar never had a history or has an
// empty one; a table of that name that another program made is refused, not charted.
TEST_F(ChartFiguresTest, ACellarThatTookNothingOutHasNothingToChart) {
    make(test::kChartBottles);
    EXPECT_TRUE(read(ChartKind::Drunk).cellarIsEmpty());
    test::addChartHistory(path(), {});
    const ChartFigures drunk = read(ChartKind::Drunk);
    EXPECT_TRUE(drunk.cellarIsEmpty());
    EXPECT_TRUE(drunk.bars.empty());
    EXPECT_EQ(emptySentence(ChartKind::Drunk), kNothingTakenOutSentence);
    {
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(path()));
        ASSERT_SUCCEEDED(cellar.exec("DROP TABLE consumed; CREATE TABLE consumed (Wine TEXT)"));
    }
    const db::Result<ChartFigures> foreign = readChartFigures(path(), ChartKind::Drunk, 2025);
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.error().message.contains("is not the drinking history"));
}

TEST_F(ChartFiguresTest, AMissingCellarIsAnErrorNotAnEmptyChart) {
    const db::Result<ChartFigures> figures =
        readChartFigures(folder.filePath("nothing.mdb"), ChartKind::Types, 2025);
    EXPECT_FALSE(figures.ok());
    EXPECT_FALSE(QFile::exists(folder.filePath("nothing.mdb")));
}

TEST(ChartKindNames, ReadBackAndRefuseOthers) {
    for (ChartKind kind : kAllChartKinds) EXPECT_EQ(chartKindNamed(chartKindName(kind)), kind);
    EXPECT_EQ(chartKindNamed("Types"), std::nullopt);
    EXPECT_EQ(chartKindNamed("pie"), std::nullopt);
}

}  // namespace
}  // namespace vt::charts
