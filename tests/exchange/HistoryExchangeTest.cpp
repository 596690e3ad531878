/*
 * Tests the history's CSV export in its two column sets and its import back. Each test builds a
 * cellar holding one bottle (kBeaulieu) and the given history entries. The exported bytes are
 * compared with exact text, then written to a file in a temporary folder, opened as a CsvFile and
 * passed to checkHistory or addHistory. The round trip reduces each entry to what a column set can
 * carry (carried), so that source and target can be compared. Further tests cover rows with
 * problems under each BadRows choice, and files or tables that are not a drinking history.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "exchange/HistoryCsv.h"
#include "exchange/HistoryImport.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::exchange {
namespace {

using data::HistoryEntry;

// Two evenings of a cellar's history: one of a bottle still in the cellar, one of a wine long
// gone whose note a spreadsheet would take for a formula.
std::vector<HistoryEntry> twoEvenings() {
    // Tied to bottle 1 and counting 2 bottles. The Vintrove set writes it as one row with Bottles
    // 2, and the Service set writes it as two equal rows, as the expected texts show.
    HistoryEntry christmas;
    christmas.bottleId = 1;
    christmas.date = QDate(2025, 12, 24);
    christmas.bottles = 2;
    christmas.occasion = QStringLiteral("Christmas");
    christmas.note = QStringLiteral("Deep, long");
    christmas.rating = 92;
    christmas.type = QStringLiteral("Cabernet Sauvignon");
    christmas.winery = QStringLiteral("Beaulieu");
    christmas.vintage = QStringLiteral("1994");
    christmas.appellation = QStringLiteral("Napa");
    christmas.bin = QStringLiteral("B4");
    christmas.cost = QStringLiteral("20.5");
    christmas.value = QStringLiteral("30");
    // Not tied to any bottle and given no value. Its note starts with '=', which the export writes
    // with a leading apostrophe ('=SUM(A1)). In the Service set its empty value is filled with its
    // cost.
    HistoryEntry gift;
    gift.date = QDate(2024, 3, 1);
    gift.reason = data::TakeOutReason::Gift;
    gift.note = QStringLiteral("=SUM(A1)");
    gift.type = QStringLiteral("Merlot");
    gift.winery = QStringLiteral("Gone Winery");
    gift.cost = QStringLiteral("12");
    return {christmas, gift};
}

// Shares type, winery, vintage, cost and value with the christmas entry, so an import into a
// cellar holding this bottle matches that entry to it (matched == 1).
const test::Bottle kBeaulieu = {{"Type", "Cabernet Sauvignon"},
                                {"Winery", "Beaulieu"},
                                {"Year", "1994"},
                                {"Cost", 20.5},
                                {"Stock", 4},
                                {"value", 30}};

class HistoryExchangeTest : public ::testing::Test {
protected:
    // A cellar of the one bottle, and the history given.
    QString cellarWith(const QString& name, const std::vector<HistoryEntry>& history) {
        const QString path = folder.filePath(name + ".mdb");
        test::makeCellarWithBottles(path, {kBeaulieu});
        db::Database db;
        EXPECT_SUCCEEDED(db.open(path));
        // The history table must exist before entries are inserted. The round-trip test drops a
        // table named consumed so that its target cellar has none.
        EXPECT_SUCCEEDED(data::addHistoryTable(db));
        for (const HistoryEntry& entry : history) {
            EXPECT_TRUE(data::insertHistoryEntry(db, entry).ok());
        }
        return path;
    }

    // Writes into an in-memory buffer. A failed export is reported through the expectation, and
    // whatever was written is still returned.
    static QByteArray exported(const db::Database& db, HistoryColumns set,
                               const data::HistoryFilter& filter = {}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const db::Result<qint64> written = exportHistory(db, filter, set, buffer);
        EXPECT_TRUE(written.ok()) << (written ? "" : written.error().message.toStdString());
        return buffer.data();
    }

    // Every call writes the same file name, history.csv, so each call replaces the bytes of the
    // one before.
    CsvFile file(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("history.csv", bytes));
        db::Result<CsvFile> csv = CsvFile::open(folder.filePath("history.csv"));
        EXPECT_TRUE(csv.ok()) << (csv ? "" : csv.error().message.toStdString());
        return std::move(csv).value();
    }

    // Every bottle of the cellar, column by column, to see that an import left them be.
    static QString bottlesOf(const db::Database& db) {
        db::Result<db::Statement> all = db.prepare(QStringLiteral("SELECT * FROM cabernet"));
        QStringList rows;
        // value_or(false) ends the loop on a failed step as well as at the last row.
        while (all.value().step().value_or(false)) {
            QStringList values;
            for (int c = 0; c < all->columnCount(); ++c) values << all->text(c);
            rows << values.join(u'|');
        }
        return rows.join(u'\n');
    }

    test::TempFolder folder;
};

// The Vintrove set writes a row per entry, newest date first. Cost and value get two decimals, and
// the note holding a comma is quoted. The untied gift leaves its Rating, Value and BottleID fields
// empty.
TEST_F(HistoryExchangeTest, WritesVintrovesColumnsOneFieldEachNewestFirst) {
    db::Database db;
    ASSERT_SUCCEEDED(db.open(cellarWith("cellar", twoEvenings())));
    EXPECT_EQ(exported(db, HistoryColumns::Vintrove),
              "Date,Bottles,Reason,Occasion,Note,Rating,Type,Winery,Vintage,Appellation,Bin,"
              "Cost,Value,BottleID\r\n"
              "2025-12-24,2,drunk,Christmas,\"Deep, long\",92,Cabernet Sauvignon,Beaulieu,1994,"
              "Napa,B4,20.50,30.00,1\r\n"
              "2024-03-01,1,gift,,'=SUM(A1),,Merlot,Gone Winery,,,,12.00,,\r\n");
}

// The Service set writes dates as month/day/year without leading zeros and one row per bottle, so
// christmas appears twice. Value comes before Price, and the gift's empty value takes its cost
// (12.00).
TEST_F(HistoryExchangeTest, WritesTheServicesConsumedColumnsABottleARow) {
    db::Database db;
    ASSERT_SUCCEEDED(db.open(cellarWith("cellar", twoEvenings())));
    const QByteArray christmas =
        "12/24/2025,,\"Deep, long\",1994,Beaulieu,Cabernet Sauvignon,Napa,,B4,30.00,20.50\r\n";
    EXPECT_EQ(exported(db, HistoryColumns::Service),
              "Consumed,ShortType,ConsumptionNote,Vintage,Wine,Varietal,Appellation,Location,"
              "Bin,Value,Price\r\n" +
                  christmas + christmas +
                  "3/1/2024,,'=SUM(A1),1001,Gone Winery,Merlot,,,,12.00,12.00\r\n");
    data::HistoryFilter gifts;
    gifts.reason = data::TakeOutReason::Gift;
    // The gift filter leaves two line ends: the header and the gift's single row.
    EXPECT_EQ(exported(db, HistoryColumns::Service, gifts).count("\r\n"), 2);
}

// What a column set carries of a row, as text to compare.
QString carried(const HistoryEntry& entry, HistoryColumns set) {
    // The bottle ID becomes tied or untied, because the target cellar need not give the bottle the
    // same ID. The Service set writes the cost where the value is empty, so that substitution is
    // made here too.
    QStringList fields = {
        entry.date.toString(Qt::ISODate),
        QString::number(entry.bottles),
        entry.note,
        entry.type,
        entry.winery,
        entry.vintage,
        entry.appellation,
        entry.bin,
        entry.cost,
        set == HistoryColumns::Service && entry.value.isEmpty() ? entry.cost : entry.value,
        entry.bottleId ? QStringLiteral("tied") : QStringLiteral("untied")};
    // Only the Vintrove set has columns for the reason, the occasion and the rating.
    if (set == HistoryColumns::Vintrove) {
        fields << data::reasonKeyword(entry.reason) << entry.occasion
               << (entry.rating ? QString::number(*entry.rating) : QString());
    }
    return fields.join(u'|');
}

// Both cellars are read by the same call, so equal row order in source and target is part of the
// comparison.
QStringList carriedRows(const db::Database& db, HistoryColumns set) {
    const db::Result<std::vector<HistoryEntry>> rows = data::readHistory(db);
    EXPECT_TRUE(rows.ok());
    QStringList texts;
    for (const HistoryEntry& entry : rows.value()) texts << carried(entry, set);
    return texts;
}

class HistoryRoundTripTest : public HistoryExchangeTest,
                             public ::testing::WithParamInterface<HistoryColumns> {};

TEST_P(HistoryRoundTripTest, ComesBackIntoAnotherCellarOnceLeavingItsBottlesAsTheyWere) {
    const HistoryColumns set = GetParam();
    db::Database source;
    ASSERT_SUCCEEDED(source.open(cellarWith("source", twoEvenings())));
    // Read once and reused by the check and by both imports below.
    const CsvFile csv = file(exported(source, set));

    db::Database target;
    const QString targetPath = folder.filePath("target.mdb");
    test::makeCellarWithBottles(targetPath, {kBeaulieu});
    ASSERT_SUCCEEDED(target.open(targetPath));
    // A cellar of a version before the history: the import adds the table.
    ASSERT_SUCCEEDED(target.exec(QStringLiteral("DROP TABLE consumed")));
    // A snapshot of the bottles, taken after the table drop, to show that neither import touches
    // them.
    const QString bottlesBefore = bottlesOf(target);

    // checkHistory only previews the import; the counts in the text come from the file before
    // anything is added.
    const db::Result<HistoryImportOutcome> check = checkHistory(target, csv);
    ASSERT_TRUE(check.ok()) << check.error().message.toStdString();
    EXPECT_EQ(historyPreviewText(*check),
              "This file holds a drinking history: 2 rows will be added to the history; "
              "bottles on hand do not change.");
    // Two rows are added and 3 bottles counted (2 + 1). Only christmas matches the target's
    // bottle, because Gone Winery has no bottle there.
    const db::Result<HistoryImportOutcome> first = addHistory(target, csv, BadRows::AddNothing);
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    EXPECT_EQ(first->added, 2);
    EXPECT_EQ(first->bottles, 3);
    EXPECT_EQ(first->matched, 1);
    EXPECT_EQ(carriedRows(target, set), carriedRows(source, set));

    // The same file a second time finds both rows already there and adds none.
    const db::Result<HistoryImportOutcome> second = addHistory(target, csv, BadRows::AddNothing);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->added, 0);
    EXPECT_EQ(second->alreadyThere, 2);
    EXPECT_EQ(carriedRows(target, set).size(), 2);
    EXPECT_EQ(bottlesOf(target), bottlesBefore);
}

// Names each instance by its column set so that failures show which set ran.
INSTANTIATE_TEST_SUITE_P(BothColumnSets, HistoryRoundTripTest,
                         ::testing::Values(HistoryColumns::Vintrove, HistoryColumns::Service),
                         [](const ::testing::TestParamInfo<HistoryColumns>& set) {
                             return set.param == HistoryColumns::Service ? "Service" : "Vintrove";
                         });

// Each bad row is the file's third line, after the header and a good row, so every problem reports
// row 3. The short row names no column. Under AddNothing the result is still ok, but the good row
// is not added either.
TEST_F(HistoryExchangeTest, ARowWithAProblemIsNamedAndAddsNothingUnlessSkipped) {
    struct Case {
        QByteArray row;
        const char* column;
        const char* what;
    };
    const QByteArray header = "Date,Bottles,Reason,Rating,Winery\r\n";
    const Case cases[] = {
        {"2024-02-30,1,drunk,,A", "Date", "is not a valid date"},
        {"2024-02-03,0,drunk,,A", "Bottles", "is not a number of bottles (1 to 99999)"},
        {"2024-02-03,two,drunk,,A", "Bottles", "is not a number of bottles (1 to 99999)"},
        {"2024-02-03,1,poured,,A", "Reason",
         "is not a reason (drunk, gift, sold, broken or other)"},
        {"2024-02-03,1,drunk,101,A", "Rating", "is not a rating from 1 to 100"},
        {"2024-02-03,1,drunk", "", "has 3 fields where the header has 5"},
    };
    db::Database db;
    ASSERT_SUCCEEDED(db.open(cellarWith("cellar", {})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        // The good row comes before the bad one, to show that one problem keeps every row out.
        const CsvFile csv = file(header + "2024-01-01,1,drunk,90,Good\r\n" + c.row + "\r\n");
        const db::Result<HistoryImportOutcome> refused = addHistory(db, csv, BadRows::AddNothing);
        ASSERT_TRUE(refused.ok());
        EXPECT_EQ(refused->added, 0);
        ASSERT_EQ(refused->problems.size(), 1u);
        EXPECT_EQ(refused->problems[0].row, 3);
        EXPECT_EQ(refused->problems[0].column, c.column);
        EXPECT_EQ(refused->problems[0].what, c.what);
        EXPECT_TRUE(data::readHistory(db)->empty());
    }
    // The same shape under SkipThem: the good row comes in and the bad one is counted.
    const db::Result<HistoryImportOutcome> skipped = addHistory(
        db, file(header + "2024-01-01,1,drunk,90,Good\r\nbad,1,drunk,,A\r\n"), BadRows::SkipThem);
    ASSERT_TRUE(skipped.ok());
    EXPECT_EQ(skipped->added, 1);
    EXPECT_EQ(skipped->rowsWithProblems, 1);
    EXPECT_EQ(data::readHistory(db)->size(), 1u);
}

// A file of bottle columns is refused as no history. A table named consumed with other columns is
// refused before any row goes in.
TEST_F(HistoryExchangeTest, RefusesAFileOfBottlesAndAForeignTableOfTheHistorysName) {
    db::Database db;
    const QString path = folder.filePath("cellar.mdb");
    test::makeCellarWithBottles(path, {kBeaulieu});
    ASSERT_SUCCEEDED(db.open(path));
    const db::Result<HistoryImportOutcome> bottles =
        checkHistory(db, file("Winery,Type,Stock\r\nA,B,1\r\n"));
    ASSERT_FALSE(bottles.ok());
    EXPECT_TRUE(bottles.error().message.contains("holds no drinking history"));

    // Replaces the history table with one of a foreign layout under the same name.
    ASSERT_SUCCEEDED(db.exec(
        QStringLiteral("DROP TABLE IF EXISTS consumed; CREATE TABLE consumed (Name TEXT)")));
    const db::Result<HistoryImportOutcome> foreign =
        addHistory(db, file("Consumed,Wine\r\n1/2/2024,A\r\n"), BadRows::AddNothing);
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.error().message.contains("is not the drinking history"));
    // The foreign table stays empty after the refusal.
    db::Result<db::Statement> rows = db.prepare(QStringLiteral("SELECT count(*) FROM consumed"));
    ASSERT_TRUE(rows.ok() && rows.value().step().value_or(false));
    EXPECT_EQ(rows->int64(0), 0);
}

}  // namespace
}  // namespace vt::exchange
