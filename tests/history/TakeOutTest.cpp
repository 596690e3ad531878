/*
 * Checks the take-out functions against a real SQLite cellar file: reading what a bottle holds,
 * taking bottles out, refusing bad requests without writing anything, removing and editing history
 * rows, and filtering and totalling the history. Each fixture test builds a fresh three-bottle
 * cellar in a temporary folder, opens it in db_, and reads results back through column(), a helper
 * that returns one value. The last two tests stand alone. One shows that an older cellar opened
 * read-only has no history table, and that adding the table afterwards passes every schema check.
 * The other shows that reasons parse from both their keywords and their captions.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "history/TakeOut.h"
#include "support/CellarWithBottles.h"
#include "support/OlderCellar.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::history {
namespace {

using data::HistoryEntry;
using data::HistoryFilter;
using data::TakeOutReason;

// Each test gets a new fixture, so the cellar file is rebuilt from the three bottles below before
// every test and no test sees another's changes.
class TakeOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.filePath(data::kDatabaseFile);
        // Bottle 1 comes from the shared helper, which the tests below treat as six bottles at a
        // cost of 20.50 and a value of 30. Bottle 2 has a stock of zero, and bottle 3 has a cost
        // but no value. Together they reach the empty-shelf refusal and the rule that cost stands
        // in for value.
        test::makeCellarWithBottles(
            path_, {test::sixBottlesOfBeaulieu(1),
                    {{"ID", 2}, {"Winery", "Empty Shelf"}, {"Cost", 10}, {"Stock", 0}},
                    {{"ID", 3}, {"Winery", "No Value"}, {"Cost", 12}, {"Stock", 2}}});
        // A fatal failure in SetUp skips the test body, so no test runs against a db_ that failed
        // to open.
        ASSERT_SUCCEEDED(db_.open(path_));
    }

    // Returns the first column of the first row, or an empty QVariant when preparing fails or no
    // row comes back; a failed prepare is also recorded as a test failure.
    QVariant column(const QString& sql) {
        db::Result<db::Statement> statement = db_.prepare(sql);
        EXPECT_TRUE(statement.ok());
        // step() yields true only when a row is ready, and value_or(false) treats a step error the
        // same as no row.
        if (!statement || !statement.value().step().value_or(false)) return {};
        return statement->value(0);
    }

    // Fixes the date at 24 December 2025 so stored dates can be compared as literal text. Reason,
    // occasion and rating keep their defaults unless a test sets them, and the drinking test below
    // shows the default reason is Drunk.
    TakeOutRequest request(int bottles, const QString& note = {}) {
        TakeOutRequest wanted;
        wanted.date = QDate(2025, 12, 24);
        wanted.bottles = bottles;
        wanted.note = note;
        return wanted;
    }

    test::TempFolder folder_;
    QString path_;
    db::Database db_;
};

// What the dialog is opened with: the wine as the history would copy it and the bottles a
// take-out may take; a Stock that is not a whole number offers none.
TEST_F(TakeOutTest, ReadsTheBottleAsATakeOutWouldFindIt) {
    // A fractional stock makes bottle 3 offer no bottles at all (nullopt), which is different from
    // bottle 2's zero.
    ASSERT_SUCCEEDED(db_.exec("UPDATE cabernet SET Stock = 2.5 WHERE ID = 3"));
    // Pairs of bottle ID and the bottles a take-out may take: six for the full shelf, zero for the
    // empty one, none for the fractional stock.
    const std::vector<std::pair<qint64, std::optional<qint64>>> cases = {
        {1, 6}, {2, 0}, {3, std::nullopt}};
    for (const auto& [id, bottles] : cases) {
        const db::Result<std::optional<BottleOnHand>> bottle = readBottleOnHand(db_, id);
        ASSERT_TRUE(bottle.ok() && bottle.value().has_value()) << id;
        EXPECT_EQ(bottle.value()->bottles, bottles) << id;
    }
    const db::Result<std::optional<BottleOnHand>> first = readBottleOnHand(db_, 1);
    EXPECT_EQ(data::wineDescription(first.value()->wine), "1994 Beaulieu Cabernet Sauvignon");
    // An unknown ID is not an error: the read succeeds and returns an empty optional.
    const db::Result<std::optional<BottleOnHand>> none = readBottleOnHand(db_, 99);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().has_value());
}

TEST_F(TakeOutTest, LowersTheStockWorksTheTotalsOutAndKeepsACopyOfTheWine) {
    TakeOutRequest wanted = request(2, QStringLiteral("Christmas Eve, with the Smiths"));
    wanted.occasion = QStringLiteral("Christmas");
    wanted.rating = 92;
    // Takes two of the six bottles; the result is the ID of the new history row.
    const db::Result<qint64> id = takeOut(db_, 1, wanted);
    ASSERT_TRUE(id.ok()) << id.error().message.toStdString();

    // Stock is 6 - 2 = 4. TotalCost becomes 4 × 20.50 = 82 and TotalValue 4 × 30 = 120, so both
    // totals follow the new stock.
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 4);
    EXPECT_DOUBLE_EQ(column("SELECT TotalCost FROM cabernet WHERE ID = 1").toDouble(), 82.0);
    EXPECT_DOUBLE_EQ(column("SELECT TotalValue FROM cabernet WHERE ID = 1").toDouble(), 120.0);

    const db::Result<std::optional<HistoryEntry>> row = data::readHistoryEntry(db_, *id);
    ASSERT_TRUE(row.ok() && row.value().has_value());
    const HistoryEntry& entry = **row;
    EXPECT_EQ(entry.bottleId, 1);
    EXPECT_EQ(entry.date, QDate(2025, 12, 24));
    EXPECT_EQ(entry.bottles, 2);
    EXPECT_EQ(entry.reason, TakeOutReason::Drunk);
    EXPECT_EQ(entry.occasion, "Christmas");
    EXPECT_EQ(entry.rating, 92);
    EXPECT_EQ(data::wineDescription(entry), "1994 Beaulieu Cabernet Sauvignon");
    // The date is stored as ISO text, the reason as its lower-case keyword, and the cost as the
    // bottle's unit cost at the time of the take-out.
    EXPECT_EQ(column("SELECT Date || '/' || Reason || '/' || Cost FROM consumed").toString(),
              "2025-12-24/drunk/20.5");

    // The row reads as it was after the bottle's record is gone.
    ASSERT_SUCCEEDED(db_.exec(QStringLiteral("DELETE FROM cabernet WHERE ID = 1")));
    // readHistory still describes the wine after the bottle row is deleted, so the history holds
    // its own copy of the wine's fields.
    const auto after = data::readHistory(db_);
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after->size(), 1u);
    EXPECT_EQ(data::wineDescription(after->front()), "1994 Beaulieu Cabernet Sauvignon");
}

TEST_F(TakeOutTest, RefusesWhatTheStockDoesNotHoldAndWritesNothing) {
    // One refused request: the bottle, the bottle count and the rating sent, and the exact message
    // the refusal must carry.
    struct Case {
        qint64 bottle;
        int bottles;
        std::optional<int> rating;
        QString message;
    };
    // The cases are seven of six, an empty shelf, a missing bottle, zero bottles, and ratings just
    // past each end of 1 to 100. Every case must fail with kRefused.
    const std::vector<Case> cases = {
        {1, 7, {}, "There are only 6 bottles of this wine on hand."},
        {2, 1, {}, QString(kNoBottlesOnHand)},
        {9, 1, {}, noSuchBottleMessage(9)},
        {1, 0, {}, "At least one bottle must be taken out."},
        {1, 1, 101, "The rating must be a whole number from 1 to 100."},
        {1, 1, 0, "The rating must be a whole number from 1 to 100."},
    };
    // Makes sure the history table exists, so the closing count of history rows has a table to
    // read even though every request is refused.
    ASSERT_SUCCEEDED(data::addHistoryTable(db_));
    for (const Case& c : cases) {
        TakeOutRequest wanted = request(c.bottles);
        wanted.rating = c.rating;
        const db::Result<qint64> id = takeOut(db_, c.bottle, wanted);
        ASSERT_FALSE(id.ok()) << c.message.toStdString();
        EXPECT_EQ(id.error().code, kRefused);
        EXPECT_EQ(id.error().message, c.message);
    }
    // After all six refusals the full shelf still holds 6 and the history has no rows, so every
    // check happens before any write.
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 6);
    EXPECT_EQ(column("SELECT count(*) FROM consumed").toInt(), 0);
    // The single-bottle message says "is only 1 bottle", unlike the plural wording in the first
    // case.
    EXPECT_EQ(tooManyBottlesMessage(1), "There is only 1 bottle of this wine on hand.");
}

TEST_F(TakeOutTest, AFailedWriteOfTheHistoryLeavesTheStockAsItWas) {
    // A history that refuses a row without an occasion makes the second write of the two fail.
    ASSERT_SUCCEEDED(db_.exec(QStringLiteral(
        "DROP TABLE consumed; CREATE TABLE consumed (ID INTEGER PRIMARY KEY, BottleID INTEGER, "
        "Date TEXT, Bottles INTEGER, Reason TEXT, Occasion TEXT NOT NULL, Note TEXT, Rating "
        "INTEGER, Type TEXT, Winery TEXT, Year TEXT, Appelation TEXT, Cellar TEXT, Cost NUMERIC, "
        "value NUMERIC, ImportKey TEXT)")));
    EXPECT_FALSE(takeOut(db_, 1, request(2)).ok());
    // Stock 6 and TotalValue 6 × 30 = 180 are unchanged, so the stock change written first was
    // undone when the history insert failed.
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 6);
    EXPECT_DOUBLE_EQ(column("SELECT TotalValue FROM cabernet WHERE ID = 1").toDouble(), 180.0);
    EXPECT_EQ(column("SELECT count(*) FROM consumed").toInt(), 0);
}

TEST_F(TakeOutTest, AnotherProgramsTableOfTheSameNameIsNamedAndLeftAlone) {
    ASSERT_SUCCEEDED(
        db_.exec(QStringLiteral("DROP TABLE consumed; CREATE TABLE consumed (What TEXT)")));
    // historyTableProblems checks the existing table's columns; the first problem it reports is
    // the missing ID column.
    const QStringList problems = data::historyTableProblems(db_);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_EQ(problems.first(),
              "The table 'consumed' is not the drinking history: it has no column 'ID'.");
    // takeOut runs the same check and puts that problem at the start of its refusal, before the
    // stock is touched.
    const db::Result<qint64> id = takeOut(db_, 1, request(1));
    ASSERT_FALSE(id.ok());
    EXPECT_TRUE(id.error().message.startsWith(problems.first()));
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 6);
    // Reading the history fails too, rather than returning rows from the foreign table.
    EXPECT_FALSE(data::readHistory(db_).ok());
}

TEST_F(TakeOutTest, RemovingARowPutsItsBottlesBackOnlyWhenAskedAndWhileTheBottleExists) {
    // Three take-outs: 2 and then 1 of bottle 1 (6 → 3), and 1 of bottle 3 (2 → 1). Dereferencing
    // the results assumes each one succeeds.
    const qint64 first = *takeOut(db_, 1, request(2));
    const qint64 second = *takeOut(db_, 1, request(1));
    const qint64 third = *takeOut(db_, 3, request(1));
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 3);

    // Putting back the first row's 2 bottles gives 3 + 2 = 5, and TotalValue follows at 5 × 30 =
    // 150.
    ASSERT_SUCCEEDED(removeEntry(db_, first, PutBack::Yes));
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 5);
    EXPECT_DOUBLE_EQ(column("SELECT TotalValue FROM cabernet WHERE ID = 1").toDouble(), 150.0);
    // PutBack::No deletes the row and leaves the stock alone.
    ASSERT_SUCCEEDED(removeEntry(db_, second, PutBack::No));
    EXPECT_EQ(column("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 5);

    ASSERT_SUCCEEDED(db_.exec(QStringLiteral("DELETE FROM cabernet WHERE ID = 3")));
    EXPECT_FALSE(*bottleExists(db_, 3));
    // With bottle 3 gone, PutBack::Yes still removes the row even though there is no stock to
    // return the bottle to.
    ASSERT_SUCCEEDED(removeEntry(db_, third, PutBack::Yes));
    EXPECT_EQ(column("SELECT count(*) FROM consumed").toInt(), 0);
    // A second removal of the same row is refused because the row no longer exists.
    EXPECT_EQ(removeEntry(db_, third, PutBack::No).error().code, kRefused);
}

TEST_F(TakeOutTest, ChangesTheDateOccasionNoteAndRatingOfARow) {
    const qint64 id = *takeOut(db_, 1, request(1, QStringLiteral("corked?")));
    // The fields are date, occasion, note and rating, in the order the checks below read them
    // back.
    EntryChange change{QDate(2024, 1, 2), QStringLiteral("New Year"), QStringLiteral("fine"), 88};
    ASSERT_SUCCEEDED(changeEntry(db_, id, change));
    const HistoryEntry entry = **data::readHistoryEntry(db_, id);
    EXPECT_EQ(entry.date, QDate(2024, 1, 2));
    EXPECT_EQ(entry.occasion, "New Year");
    EXPECT_EQ(entry.note, "fine");
    EXPECT_EQ(entry.rating, 88);
    // A rating outside 1 to 100 fails a change just as it fails a take-out.
    change.rating = 300;
    EXPECT_TRUE(changeEntry(db_, id, change).failed());
}

TEST_F(TakeOutTest, FiltersByYearReasonBottleAndLiteralSearchNewestFirst) {
    // The note carries an apostrophe and a percent sign so the searches below test literal
    // matching.
    TakeOutRequest gift = request(1, QStringLiteral("for Anna's 50% birthday"));
    gift.reason = TakeOutReason::Gift;
    gift.date = QDate(2024, 3, 1);
    ASSERT_TRUE(takeOut(db_, 1, gift).ok());
    // Two of bottle 1 and then one of bottle 3, both dated 24 December 2025, so the gift is the
    // only 2024 row.
    ASSERT_TRUE(takeOut(db_, 1, request(2, QStringLiteral("dinner"))).ok());
    ASSERT_TRUE(takeOut(db_, 3, request(1, QStringLiteral("picnic"))).ok());

    // Returns -1 on a failed read so a failure cannot pass as a count of zero.
    const auto count = [&](const HistoryFilter& filter) {
        const auto rows = data::readHistory(db_, filter);
        EXPECT_TRUE(rows.ok());
        return rows ? int(rows->size()) : -1;
    };
    const auto searching = [](const char* text) {
        HistoryFilter filter;
        filter.search = QString::fromUtf8(text);
        return filter;
    };
    HistoryFilter year, reason, bottle;
    year.year = 2025;
    reason.reason = TakeOutReason::Gift;
    bottle.bottleId = 3;
    EXPECT_EQ(count({}), 3);
    EXPECT_EQ(count(year), 2);
    EXPECT_EQ(count(reason), 1);
    EXPECT_EQ(count(bottle), 1);
    // Search ignores case and matches the apostrophe literally.
    EXPECT_EQ(count(searching("ANNA'S")), 1);
    // '%' and '_' are matched as plain characters, not as wildcards, so '_' matches no row.
    EXPECT_EQ(count(searching("50%")), 1);
    EXPECT_EQ(count(searching("_")), 0);
    // Search also covers the wine's copied winery name, so both bottle-1 rows match.
    EXPECT_EQ(count(searching("beaulieu")), 2);

    const auto rows = *data::readHistory(db_);
    EXPECT_EQ(rows.front().note, "picnic");  // same day: the later row first
    EXPECT_EQ(rows.back().date, QDate(2024, 3, 1));
    // historyYears lists each year that has rows once, newest first.
    EXPECT_EQ(*data::historyYears(db_), (std::vector<int>{2025, 2024}));

    // Bottles are 1 + 2 + 1 = 4. Cost in cents is 2050 for each of the three bottle-1 bottles plus
    // 1200 for bottle 3.
    const HistoryTotals all = totalsOf(rows);
    EXPECT_EQ(all.bottles, 4);
    EXPECT_EQ(all.cost.cents(), 3 * 2050 + 1200);
    EXPECT_EQ(all.value.cents(), 3 * 3000 + 1200);  // the cost where there is no value
    // Totals are grouped by year, newest first; 2025 holds the 2 + 1 = 3 bottles taken out on 24
    // December.
    const auto byYear = totalsByYear(rows);
    ASSERT_EQ(byYear.size(), 2u);
    EXPECT_EQ(byYear[0].first, 2025);
    EXPECT_EQ(byYear[0].second.bottles, 3);
}

TEST(HistoryTableTest, AnOlderCellarGetsTheTableWhenItOpensForWritingOnly) {
    test::TempFolder folder;
    const QString path = folder.filePath(data::kDatabaseFile);
    // Writes an older cellar without the history table, then makes the file readable by its owner
    // only.
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 3));
    QFile::setPermissions(path, QFile::ReadOwner);
    // Root writes whatever the permissions say, so the file is opened read-only to show it.
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path, db::Database::OpenMode::ExistingReadOnly));
        // Opening the file read-only must not add the table.
        EXPECT_FALSE(data::hasHistoryTable(db));
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // This overload takes a path and opens the file itself; the read-only handle above has already
    // gone out of scope.
    ASSERT_SUCCEEDED(data::addHistoryTable(path));
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path, db::Database::OpenMode::ExistingReadOnly));
    EXPECT_TRUE(data::hasHistoryTable(db));
    // The new table passes the column check, and no differences in stored queries are reported.
    EXPECT_TRUE(data::historyTableProblems(db).isEmpty());
    EXPECT_TRUE(data::storedQueryDifferences(db).isEmpty());
}

TEST(HistoryTableTest, ReasonsReadFromKeywordsAndCaptions) {
    // Every reason must come back from its keyword and from its caption in upper case, so reading
    // ignores case.
    for (const TakeOutReason reason : data::takeOutReasons()) {
        EXPECT_EQ(data::reasonFromText(data::reasonKeyword(reason)), reason);
        EXPECT_EQ(data::reasonFromText(data::reasonCaption(reason).toUpper()), reason);
    }
    // A word that is neither a keyword nor a caption gives no reason.
    EXPECT_FALSE(data::reasonFromText(u"stolen").has_value());
}

}  // namespace
}  // namespace vt::history
