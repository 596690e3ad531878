#include "CareFixture.h"
#include "data/HistoryTable.h"
#include "maintenance/CellarCare.h"
#include "support/DamagedCellar.h"
#include "support/OlderCellar.h"
#include "support/QtPrinters.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;

// Every row of the drinking history at path, one text per row in key order; empty when the
// file has no history or cannot be read.
QStringList historyIn(const QString& path) {
    return rowsIn(path, QStringLiteral("SELECT * FROM consumed ORDER BY ID"));
}

// The history's rows carry notes long enough for the table to fill pages of its own.
void writeHistoryRows(const QString& path, int rows) {
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path));
    db::Transaction transaction(db);
    ASSERT_SUCCEEDED(transaction.beginStatus());
    for (int i = 0; i < rows; ++i) {
        data::HistoryEntry entry;
        entry.bottleId = i % 40 + 1;
        entry.date = QDate(2020, 1, 1).addDays(i);
        entry.bottles = i % 3 + 1;
        entry.reason = data::takeOutReasons()[size_t(i) % data::takeOutReasons().size()];
        entry.occasion = QStringLiteral("Dinner %1").arg(i);
        entry.note = QStringLiteral("Evening %1: ").arg(i) + QString(150, QLatin1Char('n'));
        entry.winery = QStringLiteral("Winery %1").arg(i % 40);
        entry.cost = QStringLiteral("12.5");
        ASSERT_TRUE(data::insertHistoryEntry(db, entry).ok());
    }
    ASSERT_SUCCEEDED(transaction.commit());
}

// A cellar of the first version, without a history, that is given one as it opens for
// writing and then keeps a few hundred rows.
class HistoryCareTest : public CareTest {
public:
    void makeOlderCellarWithHistory(int bottles) {
        ASSERT_SUCCEEDED(writeOlderCellar(cellar(), bottles));
        original = bottlesIn(cellar());
        ASSERT_TRUE(historyIn(cellar()).isEmpty());
        ASSERT_SUCCEEDED(data::addHistoryTable(cellar()));
        writeHistoryRows(cellar(), 400);
        history = historyIn(cellar());
        ASSERT_EQ(history.size(), 400);
        emptyingSql = QStringLiteral("DELETE FROM consumed");
    }

    QStringList history;
};

TEST_F(HistoryCareTest, CheckAcceptsACellarWithOrWithoutItsHistoryAndNamesAForeignTable) {
    const struct {
        const char* cellar;
        bool addHistory;
        const char* sql;
        bool sound;
    } cases[] = {
        {"older, without a history", false, "", true},
        {"with its history", true, "", true},
        {"with another program's table of that name", false, "CREATE TABLE consumed (What TEXT)",
         false},
    };
    ASSERT_SUCCEEDED(writeOlderCellar(cellar(), 10));
    const QByteArray older = bytesOf(cellar());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellar);
        ASSERT_TRUE(folder.write(data::kDatabaseFile, older));
        if (c.addHistory) {
            ASSERT_SUCCEEDED(data::addHistoryTable(cellar()));
        }
        if (*c.sql) runSql(cellar(), QString::fromLatin1(c.sql));

        const care::CheckOutcome outcome = care::CheckCellarDatabase(folder.path());

        EXPECT_TRUE(outcome.found);
        EXPECT_EQ(outcome.sound, c.sound) << outcome.message.toStdString();
        if (c.sound) {
            EXPECT_TRUE(outcome.problems.isEmpty());
        } else {
            EXPECT_TRUE(outcome.message.contains("drinking history"))
                << outcome.message.toStdString();
            ASSERT_FALSE(outcome.problems.isEmpty());
            EXPECT_EQ(outcome.problems.first(),
                      "The table 'consumed' is not the drinking history: it has no column 'ID'.");
        }
    }
}

class HistoryThroughCareTest : public HistoryCareTest,
                               public ::testing::WithParamInterface<CareOperation> {};

TEST_P(HistoryThroughCareTest, KeepsTheHistoryAndItsRows) {
    makeOlderCellarWithHistory(60);
    GetParam().run(*this);
    EXPECT_EQ(historyIn(file(GetParam().holder)), history);
    EXPECT_EQ(bottlesIn(cellar()), original);
    EXPECT_TRUE(isSoundCellar(file(GetParam().holder)));
}

INSTANTIATE_TEST_SUITE_P(Care, HistoryThroughCareTest, ::testing::ValuesIn(rowKeepingOperations()),
                         operationName);

// A damaged page of the bottles costs the history nothing; a damaged page of the history
// costs the rows on it and no bottle, and the repair speaks of bottles as it always has.
TEST_F(HistoryCareTest, RepairRebuildsTheHistoryFromEveryRowItCanRead) {
    const struct {
        const char* damaged;
        const char* table;
    } cases[] = {{"the bottles' pages", "cabernet"}, {"the history's pages", "consumed"}};
    makeOlderCellarWithHistory(1500);
    const QByteArray intact = bytesOf(cellar());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damaged);
        for (const QString& name : filesInFolder()) QFile::remove(file(name));
        ASSERT_TRUE(folder.write(data::kDatabaseFile, intact));
        damageMiddleOfTable(cellar(), QString::fromLatin1(c.table));

        const care::CareOutcome outcome = care::RepairCellarDatabase(folder.path());

        ASSERT_TRUE(outcome.succeeded) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.startsWith("Your database was damaged and has been rebuilt: "))
            << outcome.message.toStdString();
        EXPECT_TRUE(isSoundCellar(cellar()));
        const QStringList rescued = historyIn(cellar());
        for (const QString& row : rescued) EXPECT_TRUE(history.contains(row)) << row.toStdString();
        if (QByteArray(c.table) == "cabernet") {
            EXPECT_EQ(rescued, history);
        } else {
            EXPECT_GT(rescued.size(), 0);
            EXPECT_LT(rescued.size(), history.size());
            EXPECT_FALSE(outcome.bottlesLost);
            EXPECT_EQ(bottlesIn(cellar()), original);
        }
    }
}

}  // namespace
}  // namespace vt::test
