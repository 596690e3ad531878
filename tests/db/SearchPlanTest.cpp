#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "ViewWalk.h"
#include "db/DataControl.h"
#include "db/SearchPlan.h"
#include "support/Outcome.h"

namespace vt::db {
namespace {

// 6000 bottles of 97 wineries and 7 types (some without either), with an index that walks
// the wineries and holds the type, as the cellar's own does.
class SearchPlanTest : public ::testing::Test {
public:
    static constexpr int kRows = 6000;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Wine.mdb"));
        ASSERT_SUCCEEDED(db.open(path, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "CREATE TABLE cabernet (ID INTEGER PRIMARY KEY, Winery TEXT COLLATE NOCASE,"
            " Type TEXT COLLATE NOCASE, Stock NUMERIC);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)"
            " INSERT INTO cabernet SELECT i, CASE WHEN i % 101 = 0 THEN NULL"
            " ELSE printf('w%02d', (i * 37) % 97) END,"
            " CASE WHEN i % 89 = 0 THEN NULL ELSE printf('t%d', i % 7) END, i % 50 FROM n;"
            "CREATE INDEX cabernet_winery_type ON cabernet (Winery, ID, Type);"
            "CREATE INDEX cabernet_type ON cabernet (Type, ID, Winery);")));
    }

    QString walked(const QString& view) {
        const Result<RecordSource> source = parseRecordSource(view, catalog);
        EXPECT_TRUE(source.ok());
        return source ? indexToWalk(db, *source, catalog) : QString();
    }

    std::vector<qint64> expected(const QString& sql) {
        Result<Statement> statement = db.prepare(sql);
        std::vector<qint64> keys;
        while (statement.value().step().value()) keys.push_back(statement.value().int64(0));
        return keys;
    }

    QTemporaryDir dir;
    QString path;
    Catalog catalog = wineCatalog();
    Database db;
};

TEST_F(SearchPlanTest, WalksTheOrdersIndexOnlyWhenItHoldsTheSearchAndTheSearchKeepsEnough) {
    const struct {
        const char* view;
        const char* index;
    } cases[] = {
        {"select * from cabernet where type like \"t1*\" order by winery", "cabernet_winery_type"},
        {"select * from cabernet where type like \"t1*\" order by winery desc, stock",
         "cabernet_winery_type"},
        // SQLite reads these in order on its own.
        {"select * from cabernet where type <> \"t1\" order by winery desc, type", ""},
        {"select * from cabernet where winery like \"w1*\" order by winery", ""},
        {"select * from cabernet where winery like \"w0*\" order by type", "cabernet_type"},
        {"select * from cabernet where type = \"nothing\" order by winery", ""},  // too rare
        {"select * from cabernet where stock = 3 order by winery", ""},     // not in the index
        {"select * from cabernet where type = \"t1\" order by stock", ""},  // no index to walk
        {"select * from cabernet order by winery", ""},                     // nothing to search
        {"select * from cabernet where type = \"t1\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(walked(QString::fromLatin1(c.view)), QString::fromLatin1(c.index));
    }
}

// Walking the index gives exactly the rows and the order of the view, NULLs and the key's
// tie-break included, from the front and from the back.
TEST_F(SearchPlanTest, AWalkedSearchKeepsTheViewsRowsAndOrder) {
    const struct {
        const char* view;
        const char* sql;
    } cases[] = {
        {"select * from cabernet where type like \"t1*\" or type is null order by winery",
         "WHERE Type LIKE 't1%' OR Type IS NULL ORDER BY Winery, ID"},
        {"select * from cabernet where type like \"t1*\" order by winery desc, stock asc",
         "WHERE Type LIKE 't1%' ORDER BY Winery DESC, Stock, ID"},
        {"select * from cabernet where type = \"T3\" order by winery desc",
         "WHERE Type = 't3' ORDER BY Winery DESC, ID DESC"},
    };
    DataControl control(catalog);
    control.setDatabaseName(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        ASSERT_FALSE(walked(QString::fromLatin1(c.view)).isEmpty());
        const std::vector<qint64> keys =
            expected(QStringLiteral("SELECT ID FROM cabernet ") + QString::fromLatin1(c.sql));
        control.setRecordSource(QString::fromLatin1(c.view));
        ASSERT_SUCCEEDED(control.refresh());
        EXPECT_EQ(walkForward(control), keys);
        ASSERT_SUCCEEDED(control.refresh());
        EXPECT_EQ(walkBackwardInOrder(control), keys);
    }
}

// 30,000 bottles of five types (one spelt two ways), a rare type and some without a type,
// of forty years, some without a year: groups large enough to be walked, one to be sorted.
class GroupedOrderTest : public SearchPlanTest {
public:
    void SetUp() override {
        SearchPlanTest::SetUp();
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "ALTER TABLE cabernet ADD COLUMN Year TEXT COLLATE NOCASE;"
            "DELETE FROM cabernet;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000)"
            " INSERT INTO cabernet (ID, Winery, Type, Stock, Year) SELECT i, printf('w%d', i % 13),"
            " CASE WHEN i % 97 = 0 THEN NULL WHEN i % 5003 = 0 THEN 'rare'"
            " WHEN i % 10 = 3 THEN 'T2' ELSE printf('t%d', (i * 7) % 5) END, i % 50,"
            " CASE WHEN i % 89 = 0 THEN NULL ELSE printf('%d', 1960 + (i * 11) % 40) END FROM n;"
            "CREATE INDEX cabernet_year ON cabernet (Year);")));
        catalog.columns << QStringLiteral("Year");
    }
};

TEST_F(GroupedOrderTest, OnlyTwoLevelsWithoutAnIndexOfBothAreReadByGroup) {
    const struct {
        const char* view;
        bool grouped;
    } cases[] = {
        {"select * from cabernet order by type asc, year desc", true},
        {"select * from cabernet order by year desc, type asc", true},
        {"select * from cabernet order by type, winery", false},  // sorted from the type index
        {"select * from cabernet order by type, stock", false},   // no index gives the stock
        {"select * from cabernet order by type, year, stock", false},
        {"select * from cabernet where stock > 3 order by type, year", false},
        {"select * from cabernet order by stock, year", false},  // no index to find the groups
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const Result<RecordSource> source = parseRecordSource(QString::fromLatin1(c.view), catalog);
        ASSERT_TRUE(source.ok());
        EXPECT_EQ(groupedPlan(db, *source, catalog).has_value(), c.grouped);
    }
}

// Read group by group from either end, or from both towards the middle, the view holds the
// rows of the one ordered SELECT in its order: NULL groups, a type spelt two ways, the
// rare type and the key's tie-break in the direction of the last term.
TEST_F(GroupedOrderTest, GroupsReadFromEitherEndMakeTheOrderedView) {
    const struct {
        const char* view;
        const char* order;
    } cases[] = {
        {"select * from cabernet order by type asc, year desc", "Type, Year DESC, ID DESC"},
        {"select * from cabernet order by type desc, year asc", "Type DESC, Year, ID"},
        {"select * from cabernet order by year desc, type desc", "Year DESC, Type DESC, ID DESC"},
    };
    DataControl control(catalog);
    control.setDatabaseName(path);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        const std::vector<qint64> keys = expected(
            QStringLiteral("SELECT ID FROM cabernet ORDER BY ") + QString::fromLatin1(c.order));
        const Result<RecordSource> source = parseRecordSource(QString::fromLatin1(c.view), catalog);
        ASSERT_TRUE(source.ok() && groupedPlan(db, *source, catalog));
        control.setRecordSource(QString::fromLatin1(c.view));
        ASSERT_SUCCEEDED(control.refresh());
        EXPECT_EQ(walkForward(control), keys);
        ASSERT_SUCCEEDED(control.refresh());
        EXPECT_EQ(walkBackwardInOrder(control), keys);
        ASSERT_SUCCEEDED(control.refresh());
        ASSERT_SUCCEEDED(control.moveLast());
        for (int position : {0, 6000, 15000, 29000, int(keys.size()) - 1}) {
            EXPECT_EQ(control.keyAt(position), keys[size_t(position)]) << position;
        }
        EXPECT_EQ(control.recordCount(), int(keys.size()));
    }
}

// Between the statements of two groups, and between two pages of one, nothing holds the
// file: another program writes at once.
TEST_F(GroupedOrderTest, TheViewHoldsNoReadLockBetweenMoves) {
    const auto otherWriter = [this] {
        Database other;
        EXPECT_SUCCEEDED(other.open(path));
        return other.exec(QStringLiteral("PRAGMA busy_timeout = 0; UPDATE cabernet SET Stock = 1"));
    };
    DataControl control(catalog);
    control.setDatabaseName(path);
    control.setRecordSource(QStringLiteral("select * from cabernet order by year, type"));
    ASSERT_SUCCEEDED(control.refresh());
    for (int i = 0; i < 1000; ++i) ASSERT_SUCCEEDED(control.moveNext());  // across a group's end
    EXPECT_SUCCEEDED(otherWriter());
}

}  // namespace
}  // namespace vt::db
