#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <set>

#include "ViewWalk.h"
#include "db/DataControl.h"
#include "db/SearchPlan.h"
#include "support/Outcome.h"

namespace vt::db {
namespace {

Catalog withYear(Catalog catalog) {
    catalog.columns << QStringLiteral("Year");
    return catalog;
}

// 30,000 bottles, some without a winery, a type or a year, types spelt two ways, with the
// cellar's indexes: large enough for the two-level orders to be read group by group.
class OtherWriterTest : public ::testing::Test {
public:
    void SetUp() override { makeCellar(); }

    // A new cellar for each case.
    void makeCellar() {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Wine%1.mdb").arg(++cellars));
        Database db;
        ASSERT_SUCCEEDED(db.open(path, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "CREATE TABLE cabernet (ID INTEGER PRIMARY KEY, Winery TEXT COLLATE NOCASE,"
            " Type TEXT COLLATE NOCASE, Year TEXT COLLATE NOCASE, Stock NUMERIC);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000)"
            " INSERT INTO cabernet SELECT i, CASE WHEN i % 101 = 0 THEN NULL"
            " ELSE printf('w%02d', (i * 37) % 97) END,"
            " CASE WHEN i % 97 = 0 THEN NULL WHEN i % 10 = 3 THEN 'T2'"
            " ELSE printf('t%d', (i * 7) % 5) END,"
            " CASE WHEN i % 89 = 0 THEN NULL ELSE printf('%d', 1960 + (i * 11) % 40) END,"
            " i % 50 FROM n;"
            "CREATE INDEX cabernet_winery_type ON cabernet (Winery, ID, Type);"
            "CREATE INDEX cabernet_type ON cabernet (Type, ID, Winery);"
            "CREATE INDEX cabernet_year ON cabernet (Year);")));
    }

    std::set<qint64> keysWhere(const char* where) {
        Database db;
        EXPECT_SUCCEEDED(db.open(path));
        Result<Statement> keys =
            db.prepare(QStringLiteral("SELECT ID FROM cabernet ") + QString::fromLatin1(where));
        std::set<qint64> found;
        while (keys.value().step().value()) found.insert(keys.value().int64(0));
        return found;
    }

    // Another program's write, waiting at most a second for the file, as a held lock
    // would make it fail.
    Status otherProgramWrites(const QString& sql) {
        Database other;
        if (Status status = other.open(path); status.failed()) return status;
        return other.exec(QStringLiteral("PRAGMA busy_timeout = 1000; BEGIN IMMEDIATE; ") + sql +
                          QStringLiteral("; COMMIT"));
    }

    static void expectNothingHeld(DataControl& control) {
        EXPECT_FALSE(control.database().hasStatementInProgress());
        EXPECT_FALSE(control.database().isInTransaction());
    }

    // The keys of the view from its first row on, every call checked to leave nothing open.
    static std::vector<qint64> keysInView(DataControl& control) {
        std::vector<qint64> keys;
        while (const std::optional<qint64> key = control.keyAt(int(keys.size()))) {
            keys.push_back(*key);
            expectNothingHeld(control);
        }
        return keys;
    }

    QTemporaryDir dir;
    int cellars = 0;
    QString path;
    Catalog catalog = withYear(wineCatalog());
};

const struct {
    const char* view;
    const char* where;  // the view's rows in SQL
} kViews[] = {
    {"select * from cabernet order by winery", ""},
    {"select * from cabernet order by year desc", ""},
    {"select * from cabernet where stock > 3 order by type", "WHERE Stock > 3"},
    {"select * from cabernet where winery like \"w1*\" or type = \"T2\" order by year",
     "WHERE Winery LIKE 'w1%' OR Type = 'T2'"},
    {"select * from cabernet order by type asc, year desc", ""},
    {"select * from cabernet order by year desc, type desc", ""},
    {"select * from cabernet order by type, winery desc", ""},
};

// Beside a view read in part, from the front or from both ends, another program adds
// bottles (before and after what is read, one without a year or type), changes read ones
// so that they move on into the unread rows, and removes one not yet read. Its writes
// never wait for the window; read on to its end, the view holds every bottle that was
// there all along once, a new one at most once.
TEST_F(OtherWriterTest, AnotherProgramWritesBesideAViewReadInPart) {
    for (const auto& [view, where] : kViews) {
        for (const bool fromBothEnds : {false, true}) {
            SCOPED_TRACE(std::string(view) + (fromBothEnds ? " from both ends" : ""));
            makeCellar();
            const std::set<qint64> before = keysWhere(where);
            DataControl control(catalog);
            control.setDatabaseName(path);
            control.setRecordSource(QString::fromLatin1(view));
            ASSERT_SUCCEEDED(control.refresh());
            expectNothingHeld(control);
            for (int i = 0; i < 700; ++i) ASSERT_SUCCEEDED(control.moveNext());
            if (fromBothEnds) {
                ASSERT_SUCCEEDED(control.moveLast());
                for (int i = 0; i < 600; ++i) ASSERT_SUCCEEDED(control.movePrevious());
            }
            expectNothingHeld(control);
            ASSERT_SUCCEEDED(otherProgramWrites(QStringLiteral(
                "INSERT INTO cabernet VALUES (40001, 'a0', 't0', '1950', 9),"
                " (40002, 'w99', 't9', '2010', 9), (40003, NULL, NULL, NULL, 9),"
                " (40004, 'w50', 'T2', '1980', 9);"
                "UPDATE cabernet SET Winery = 'w60', Type = 't3', Year = '1985' WHERE ID IN"
                " (1, 2, 3, 30000, 29999);"
                "DELETE FROM cabernet WHERE ID = 15000")));
            expectNothingHeld(control);
            const std::set<qint64> after = keysWhere(where);
            const std::vector<qint64> keys = keysInView(control);
            std::map<qint64, int> times;
            for (qint64 key : keys) ++times[key];
            for (qint64 key : before) {
                if (after.count(key) != 0) {
                    EXPECT_EQ(times[key], 1) << key;
                }
            }
            for (const auto& [key, count] : times) EXPECT_EQ(count, 1) << key;
            EXPECT_EQ(control.recordCount(), int(keys.size()));
            expectNothingHeld(control);
        }
    }
}

// The writes of the control itself beside another program's: a bottle it adds joins the
// end once, one it changes stays where it was.
TEST_F(OtherWriterTest, TheControlsOwnWritesBesideAnotherProgramsKeepTheirPlace) {
    TextField winery(QStringLiteral("Winery"));
    DataControl control(catalog);
    control.bind(&winery);
    control.setDatabaseName(path);
    control.setRecordSource(QStringLiteral("select * from cabernet order by winery"));
    ASSERT_SUCCEEDED(control.refresh());
    for (int i = 0; i < 600; ++i) ASSERT_SUCCEEDED(control.moveNext());
    const qint64 changed = *control.bookmark();
    winery.setText(QStringLiteral("zz"));
    ASSERT_SUCCEEDED(control.moveNext());
    ASSERT_SUCCEEDED(otherProgramWrites(
        QStringLiteral("INSERT INTO cabernet VALUES (40001, 'w70', 't0', '1950', 9)")));
    ASSERT_SUCCEEDED(control.addNew());
    winery.setText(QStringLiteral("w70"));
    ASSERT_SUCCEEDED(control.commit());
    const qint64 added = *control.lastModified();
    expectNothingHeld(control);
    const std::vector<qint64> keys = keysInView(control);
    EXPECT_EQ(keys.at(600), changed);
    EXPECT_EQ(keys.back(), added);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), added), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 40001), 1);
    EXPECT_EQ(int(keys.size()), 30000 + 2);
}

}  // namespace
}  // namespace vt::db
