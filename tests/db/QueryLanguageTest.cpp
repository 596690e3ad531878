/*
 * Checks the path from typed record-source text to rows. parseRecordSource reads "select * from
 * <table> where ... order by ..." or a bare table or stored-query name against a Catalog.
 * compileKeysetQuery or compileCountQuery then turns the result into one SQLite statement with
 * each typed value as a bound parameter, and the fixture runs that statement on an in-memory copy
 * of a small cellar. Other tests pin the exact SQL, the query plan, the error messages with their
 * positions, the nesting, condition and order-term limits, and the tree-level calls parseCondition
 * and compileCondition.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

#include "db/JetLike.h"
#include "db/Parser.h"
#include "db/Query.h"

namespace vt::db {
namespace {

using Ids = std::vector<qint64>;

// Mirrors the kCellar table for the parser: names typed in any case resolve to the spelling here.
// The key column ID is kept out of columns, so a condition or order term on ID is refused as an
// unknown column.
Catalog cellarCatalog() {
    Catalog catalog;
    catalog.table = QStringLiteral("cabernet");
    catalog.keyColumn = QStringLiteral("ID");
    catalog.columns = {"Type",   "Winery", "Year",      "Appelation",    "PurchasePlace", "Cost",
                       "Stock",  "PDate",  "value",     "TasteLocation", "Comments",      "Rating",
                       "Mature", "Cellar", "TotalCost", "TotalValue"};
    // Columns listed here compare as numbers, so rating >= "90" still finds the bottle rated 100,
    // which a text compare would put before "90".
    catalog.numericColumns = {"Cost", "Stock", "value", "Rating", "TotalCost", "TotalValue"};
    // Of these, only TotalStock is also created as a view in kCellar. A lone name matching one of
    // them resolves to the spelling here, so "totalstock;" yields "TotalStock".
    catalog.storedQueries = {"TotalStock", "totalcost", "TotalValue"};
    return catalog;
}

// Twelve bottles chosen so that every query below has a different answer: wineries
// equal but for case (1, 5, 12), NULLs (6, 8), "%" and "_" in the data (9, 10), a
// letter beyond ASCII (11) and quotes inside a name (7).
constexpr const char* kCellar = R"sql(
CREATE TABLE cabernet (
  ID INTEGER PRIMARY KEY,
  Type TEXT COLLATE NOCASE, Winery TEXT COLLATE NOCASE, Year TEXT COLLATE NOCASE,
  Appelation TEXT COLLATE NOCASE, PurchasePlace TEXT COLLATE NOCASE,
  Cost NUMERIC, Stock NUMERIC, PDate TEXT,
  value NUMERIC, TasteLocation TEXT COLLATE NOCASE, Comments TEXT COLLATE NOCASE,
  Rating NUMERIC, Mature TEXT COLLATE NOCASE, Cellar TEXT COLLATE NOCASE,
  TotalCost NUMERIC, TotalValue NUMERIC);
CREATE VIEW TotalStock AS SELECT SUM(Stock) AS "Total Stock" FROM cabernet;
INSERT INTO cabernet (ID, Type, Winery, Year, Cellar, Rating, Mature, Cost) VALUES
  (1, 'Pinot Noir', 'Beaulieu Vineyard', '1992', 'A1', 90, '2000', 20),
  (2, 'Pinot Noir', 'Beaux Freres', '1995', 'A2', 88, '2002', 45),
  (3, 'Cabernet Sauvignon', 'Beringer', '1992', 'B1', 95, '1999', 30),
  (4, 'Merlot', 'Chateau Margaux', '1990', 'B2', 100, '2010', 300),
  (5, 'Cabernet Sauvignon', 'beaulieu vineyard', '1992', 'A1', 85, '2000', 25),
  (6, 'Zinfandel', 'Ridge', '1994', 'C1', NULL, NULL, 18),
  (7, 'Pinot Gris', 'Joe "Big" Wines', '1996', 'C2', 92, '2001', 12),
  (8, 'Merlot', NULL, '1992', NULL, 80, '1998', NULL),
  (9, 'Chardonnay', '100% Pure', '1998', 'A_1', 70, '2000', 9),
  (10, 'Chardonnay', '1000 Pure', '1998', 'AB1', 75, '2003', 10),
  (11, 'Bordeaux', 'CHÂTEAU LATOUR', '1986', 'B1', 99, '2015', 500),
  (12, 'Pinot Noir', 'Beaulieu Vineyard', '1992', 'A3', 90, '2000', 22);
)sql";

// One row-selection case: the record-source text and the keys it must return.
struct QueryCase {
    const char* recordSource;
    Ids expected;  // in the order of the view
};

// Each test gets a fresh in-memory database built in SetUp and the catalog from cellarCatalog. The
// helpers go compile, then prepare and bind, then step, one statement per query.
class QueryLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a half-built
        // database.
        ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
        // The functions are registered on the connection before the schema is made and before any
        // query is prepared.
        ASSERT_EQ(registerJetLike(db_), SQLITE_OK);
        exec(kCellar);
    }

    void TearDown() override { sqlite3_close(db_); }

    // sqlite3_exec runs every statement in the string in turn. A failing ASSERT here returns only
    // from this helper, not from the calling test.
    void exec(const char* sql) {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &message), SQLITE_OK) << message;
    }

    // A parse failure is recorded as a test failure and yields an empty CompiledQuery, so one bad
    // text in a table of cases does not stop the others.
    CompiledQuery compile(const QString& recordSource) {
        Result<RecordSource> source = parseRecordSource(recordSource, catalog_);
        if (!source) {
            ADD_FAILURE() << source.error().message.toStdString();
            return {};
        }
        // The plain keyset form: forward order, key column only.
        return compileKeysetQuery(*source, catalog_);
    }

    // Returns the keys in the order the compiled statement yields them, which is the order of the
    // view.
    Ids ids(const QString& recordSource) { return keys(compile(recordSource)); }

    // Runs a compiled query as the data control does: one statement, values bound.
    Ids keys(const CompiledQuery& query) {
        // Only column 0 is read because the keyset statement selects just the key column.
        sqlite3_stmt* statement = prepare(query);
        Ids result;
        if (!statement) return result;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            result.push_back(sqlite3_column_int64(statement, 0));
        }
        // Stepping that ends on anything but SQLITE_DONE means SQLite stopped with an error
        // partway. SourcesAtTheLimitsRun relies on this check as well as on the one in prepare.
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        return result;
    }

    // The prefix lets a test put "EXPLAIN QUERY PLAN " before the compiled text while keeping the
    // same binding.
    sqlite3_stmt* prepare(const CompiledQuery& query, const QString& prefix = {}) {
        const QByteArray sql = (prefix + query.sql).toUtf8();
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &statement, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.constData();
            return nullptr;
        }
        // sqlite3_prepare_v2 compiles only the first statement and points tail at the rest, so any
        // leftover text would be a second statement that is silently skipped.
        EXPECT_STREQ(tail, "") << "more than one statement in " << sql.constData();
        // Each placeholder must get exactly one value. A count mismatch would leave a ? as NULL or
        // drop a value.
        EXPECT_EQ(sqlite3_bind_parameter_count(statement), query.params.size());
        // SQLite numbers placeholders from 1, hence i + 1.
        for (int i = 0; i < query.params.size(); ++i) bind(statement, i + 1, query.params[i]);
        return statement;
    }

    // Only text, 64-bit integers and doubles are accepted as parameters; any other type fails the
    // test rather than being bound unchecked.
    static void bind(sqlite3_stmt* statement, int index, const QVariant& value) {
        switch (value.typeId()) {
            case QMetaType::QString: {
                const QString text = value.toString();
                // The length is in bytes, two per UTF-16 code unit. SQLITE_TRANSIENT makes SQLite
                // take its own copy, because the local QString is destroyed at the end of this
                // case.
                sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * 2),
                                    SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::LongLong:
                sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(statement, index, value.toDouble());
                break;
            default:
                ADD_FAILURE() << "unexpected parameter type " << value.typeName();
        }
    }

    // Counts the whole table through the bare table name. InjectedSqlNeverReachesSqlite uses it to
    // show that all 12 rows are still there.
    qint64 rowCount() { return qint64(ids(QStringLiteral("cabernet")).size()); }

    // Uses EXPECT rather than ASSERT so every case runs, and SCOPED_TRACE names the failing text
    // in the report.
    void expectRows(const std::vector<QueryCase>& cases) {
        for (const QueryCase& c : cases) {
            SCOPED_TRACE(c.recordSource);
            EXPECT_EQ(ids(QString::fromUtf8(c.recordSource)), c.expected);
        }
    }

    Catalog catalog_ = cellarCatalog();
    sqlite3* db_ = nullptr;
};

// Every row of the search dialog's query table, with the blanks exactly as it builds them.
TEST_F(QueryLanguageTest, SearchQueryTableTextsFindTheRightBottlesInOrder) {
    // The dialog's texts put no blank between a closing quote and the next keyword, so a string
    // must end at its quote. Worked: winery like "Beau*" matches rows 1, 5 and 12, which are equal
    // under NOCASE, and row 2. The tie is broken by ID ascending, giving 1, 5, 12, then Beaux
    // Freres. In year="1992" order by winery, the NULL winery of row 8 sorts first.
    expectRows({
        {R"(select * from cabernet where winery like "Beau*"order by winery)", {1, 5, 12, 2}},
        {R"(select * from cabernet where type like "Pinot*"order by winery asc)", {1, 12, 2, 7}},
        {R"(select * from cabernet where cellar like "A*"order by cellar asc)",
         {1, 5, 2, 12, 9, 10}},
        {R"(select * from cabernet where year="1992" order by winery asc)", {8, 1, 5, 12, 3}},
        {R"(select * from cabernet where mature <"2000" order by mature)", {8, 3}},
        {R"(SELECT * FROM cabernet where rating >=90 ORDER BY rating desc)", {4, 11, 3, 7, 12, 1}},
        {R"(select * from cabernet where winery like "Beau*" and type like "Pinot*"order by winery)",
         {1, 12, 2}},
        {R"(select * from cabernet where winery like "Beau*" and cellar like "A*"order by winery asc, cellar asc)",
         {1, 5, 12, 2}},
        {R"(select * from cabernet where winery like "Beau*" and year ="1992"order by type)",
         {5, 1, 12}},
        {R"(select * from cabernet where winery like "Beau*" and mature >"2000"order by winery asc, mature asc)",
         {2}},
        {R"(select * from cabernet where winery like "Beau*" and rating >89 order by type)",
         {1, 12}},
        {R"(select * from cabernet where type like "Pinot*" and cellar like "A*"order by type asc, cellar asc)",
         {1, 2, 12}},
        {R"(select * from cabernet where type like "Cab*" and year="1992" order by winery)",
         {5, 3}},
        {R"(select * from cabernet where type like "Pinot*" and mature <="2001"order by type asc, mature asc)",
         {7, 1, 12}},
        {R"(select * from cabernet where type like "Pinot*" and rating =90 order by winery)",
         {1, 12}},
        {R"(select * from cabernet where cellar like "B*" and year >="1990"order by cellar asc, year asc)",
         {3, 4}},
        {R"(select * from cabernet where cellar like "B*" and mature <"2020"order by cellar asc, mature desc)",
         {11, 3, 4}},
        {R"(select * from cabernet where year="1992" and mature <"2000" order by winery asc)",
         {8, 3}},
        {R"(select * from cabernet where year="1992" and rating>=90 order by rating desc)",
         {3, 12, 1}},
        {R"(select * from cabernet where mature ="2000" and rating >80 order by mature asc, rating desc)",
         {12, 1, 5}},
        {R"(SELECT * FROM cabernet where winery like "Beau*"and type like "Pinot*" and year>1992 ORDER BY winery)",
         {2}},
        {R"(select * from cabernet where winery like "Beau*" and type like "Pinot*" and mature ="2000"order by winery asc,type asc, mature asc)",
         {1, 12}},
        {R"(select * from cabernet where winery like  "Beau*" and type like "Pinot*" and rating >80 order by winery asc,type asc,year asc,rating desc)",
         {12, 1, 2}},
        {R"(select * from cabernet where winery like  "Beau*" and year="1992" and rating >=85 order by winery)",
         {1, 5, 12}},
        {R"(select * from cabernet where type like "Pinot*"  and year<="1995"and mature ="2000")",
         {1, 12}},
        {R"(select * from cabernet where type like "Pinot*"  and year<>"1996"and rating >=90 order by winery)",
         {1, 12}},
        {R"(select * from cabernet where type like "Merlot*" and mature >"2000" and rating >50 )",
         {4}},
        {R"(select * from cabernet where winery like"Beau*" and type like "Pinot*"  and cellar like "A*" and year="1992")",
         {1, 12}},
        {R"(select * from cabernet where winery like  "Beau*" and type like "Pinot*"  and year="1992"and rating >=90 order by winery asc,type asc,year asc,rating desc)",
         {12, 1}},
        // A winery box holding one blank: the pattern is a blank and "*".
        {R"(select * from cabernet where winery like " *"order by winery)", {}},
    });
}

// The view texts of the view options and the fallback after a search that found nothing.
// Rows equal in every sort column follow their keys in the direction of the last term.
TEST_F(QueryLanguageTest, ViewTextsOrderTheWholeCellar) {
    // Worked on Winery Asc: the NULL of row 8 comes first, and '100% Pure' precedes '1000 Pure'
    // because '%' sorts before '0'. 'CHÂTEAU LATOUR' follows 'Chateau Margaux' because NOCASE
    // folds only ASCII letters. In "Winery Asc,Winery Desc" the last term is descending, so the
    // three Beaulieu rows come out 12, 5, 1. Rating Desc puts the NULL of row 6 last.
    expectRows({
        {"SELECT * FROM cabernet ORDER BY Winery Asc", {8, 9, 10, 1, 5, 12, 2, 3, 4, 11, 7, 6}},
        {"SELECT * FROM cabernet ORDER BY Winery", {8, 9, 10, 1, 5, 12, 2, 3, 4, 11, 7, 6}},
        {"SELECT * FROM cabernet ORDER BY Rating Desc", {4, 11, 3, 7, 12, 1, 2, 5, 8, 10, 9, 6}},
        {"SELECT * FROM cabernet ORDER BY Year Desc,Winery Desc",
         {10, 9, 7, 2, 6, 3, 12, 5, 1, 8, 4, 11}},
        {"SELECT * FROM cabernet ORDER BY Type Asc,Winery Asc,Cost Desc",
         {11, 5, 3, 9, 10, 8, 4, 7, 12, 1, 2, 6}},
        {"SELECT * FROM cabernet ORDER BY Winery Asc,Winery Desc",
         {8, 9, 10, 12, 5, 1, 2, 3, 4, 11, 7, 6}},
        {"select * from cabernet", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"cabernet", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    });
}

TEST_F(QueryLanguageTest, WrittenFormsOfNamesLiteralsAndEnds) {
    // Within single quotes a doubled single quote stands for one single quote, so 'Joe ''Big''
    // Wines' asks for single quotes around Big and finds nothing.
    expectRows({
        // Names qualified, bracketed and in any case; keywords in any case.
        {"SeLeCt * FrOm [Cabernet] WhErE Cabernet.[Winery] LiKe \"Ridge\" OrDeR By "
         "[cabernet].winery DeSc",
         {6}},
        {"select * from cabernet where [cabernet].[Type]='Merlot' order by cabernet.Cellar",
         {8, 4}},
        // A doubled quote stands for one quote, in either kind of quotes.
        {R"(select * from cabernet where winery like "Joe ""Big""*")", {7}},
        {R"(select * from cabernet where winery like 'Joe "Big" Wines')", {7}},
        {R"(select * from cabernet where winery like 'Joe ''Big'' Wines')", {}},
        // A closing ";", blanks and line breaks around the tokens.
        {"SELECT * FROM cabernet ORDER BY Rating Desc ;  ",
         {4, 11, 3, 7, 12, 1, 2, 5, 8, 10, 9, 6}},
        {"select *\nfrom cabernet\r\n\twhere rating>95;", {4, 11}},
    });
}

TEST_F(QueryLanguageTest, ComparisonsNullsAndLogic) {
    // Worked on cost: rows 2, 3, 4, 5 and 11 cost 45, 30, 300, 25 and 500, all above 22.5, while
    // row 12 at 22 is not. A sign may stand apart from its number, as in "- 1". "= null" finds
    // nothing because SQL equality with NULL is never true; "is null" finds row 8. "not winery
    // like" also leaves out row 8, since NOT of a NULL comparison is still NULL.
    expectRows({
        // Rating is numeric: 100 is at least 90, also against quoted text.
        {R"(select * from cabernet where rating >= "90")", {1, 3, 4, 7, 11, 12}},
        {"select * from cabernet where cost > 22.5", {2, 3, 4, 5, 11}},
        {"select * from cabernet where cost<-1", {}},
        {"select * from cabernet where cost > - 1 and cost <= +10", {9, 10}},
        {"select * from cabernet where winery is null", {8}},
        {"select * from cabernet where rating is not null and rating < 85", {8, 9, 10}},
        {"select * from cabernet where winery = null", {}},
        {"select * from cabernet where winery = \"BERINGER\"", {3}},
        // "and" binds tighter than "or"; "not" covers the comparison after it.
        {R"(select * from cabernet where winery like "Beau*" or winery like "Ridge" and rating > 95)",
         {1, 2, 5, 12}},
        {R"(select * from cabernet where (winery like "Beau*" or winery like "Ridge") and rating >= 90)",
         {1, 12}},
        {R"(select * from cabernet where not winery like "Beau*")", {3, 4, 6, 7, 9, 10, 11}},
        {"select * from cabernet where not (rating < 90 or rating is null)", {1, 3, 4, 7, 11, 12}},
        {"select * from cabernet where (rating) > 95", {4, 11}},
    });
}

// A bare number against a text column compares as text, as SQLite's affinity rules do
// for a TEXT column and a bound value: "992" is after "1992", "01992" before it.
TEST_F(QueryLanguageTest, BareNumberAgainstTextColumnComparesAsText) {
    // Row 6 becomes '992' and row 2 '01992', so number order and text order disagree. As numbers
    // 992 < 1992, but as text '992' sorts after '1992' and '01992' before it. Likewise '1996' and
    // '1998' sort after '1992.5'.
    exec(
        "UPDATE cabernet SET Year = '992' WHERE ID = 6; UPDATE cabernet SET Year = '01992' WHERE "
        "ID = 2");
    expectRows({
        {"select * from cabernet where year < 1992", {2, 4, 11}},
        {"select * from cabernet where year = 1992", {1, 3, 5, 8, 12}},
        {"select * from cabernet where year > 1992.5", {6, 7, 9, 10}},
    });
}

TEST_F(QueryLanguageTest, LikePatternsOnTheCellar) {
    // Worked: "?1" is any one character then 1, matching A1, B1 and C1. "[AB]#" is A or B then a
    // digit. "[!a]*" leaves out a first letter a in either case, and also the NULL cellar of row
    // 8. "100%*" matches only row 9, since '1000 Pure' has no literal "%". A numeric column is
    // matched through its text, so rating like "9*" finds 90, 92, 95 and 99.
    expectRows({
        // Letters beyond ASCII match without regard to case, and only themselves.
        {R"(select * from cabernet where winery like "Château*")", {11}},
        {R"(select * from cabernet where winery like "château latour")", {11}},
        {R"(select * from cabernet where winery like "chateau*")", {4}},
        // "%" and "_" typed by the user are ordinary characters.
        {R"(select * from cabernet where winery like "100%*")", {9}},
        {R"(select * from cabernet where cellar like "A_*")", {9}},
        {R"(select * from cabernet where cellar like "?1")", {1, 3, 5, 6, 11}},
        {R"(select * from cabernet where winery like "*Pure")", {9, 10}},
        {R"(select * from cabernet where cellar like "[AB]#")", {1, 2, 3, 4, 5, 11, 12}},
        {R"(select * from cabernet where cellar like "[!a]*")", {3, 4, 6, 7, 11}},
        {R"(select * from cabernet where year like "19#2")", {1, 3, 5, 8, 12}},
        {R"(select * from cabernet where rating like "9*")", {1, 3, 7, 11, 12}},
        // An empty column is found neither by like nor by not like, whichever engine
        // matches the pattern.
        {R"(select * from cabernet where winery not like "B*")", {4, 6, 7, 9, 10, 11}},
        {R"(select * from cabernet where winery not like "[B]*")", {4, 6, 7, 9, 10, 11}},
    });
}

TEST_F(QueryLanguageTest, StoredQueriesStandAloneInTheCatalogSpelling) {
    // A bare name, a name with a closing ";" and a bracketed name in another case all resolve to
    // the catalog's spelling of the stored query.
    for (const char* text : {"TotalStock", "totalstock;", "[TOTALSTOCK]"}) {
        SCOPED_TRACE(text);
        Result<RecordSource> source = parseRecordSource(text, catalog_);
        ASSERT_TRUE(source.ok()) << source.error().message.toStdString();
        EXPECT_EQ(source->storedQuery, QStringLiteral("TotalStock"));
    }
    // The column TotalValue has the name of a stored query; alone the name is the query.
    Result<RecordSource> value = parseRecordSource(QStringLiteral("totalvalue"), catalog_);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value->storedQuery, QStringLiteral("TotalValue"));
    // A table name alone leaves storedQuery empty.
    EXPECT_TRUE(parseRecordSource(QStringLiteral("cabernet"), catalog_)->storedQuery.isEmpty());
}

TEST_F(QueryLanguageTest, CompiledStatementSelectsKeysWithValuesBound) {
    // The pattern "Beau*" arrives as the bound value "Beau%", with ESCAPE '\' in the SQL. Names
    // are double-quoted in the catalog spelling, and "ID" ends the ORDER BY so rows equal in the
    // sort terms still have one order.
    const CompiledQuery search = compile(
        QStringLiteral(R"(select * from cabernet where winery like "Beau*"order by winery)"));
    EXPECT_EQ(
        search.sql.toStdString(),
        R"(SELECT "ID" FROM "cabernet" WHERE ("Winery" LIKE ? ESCAPE '\') ORDER BY "Winery" ASC, "ID")");
    EXPECT_EQ(search.params, QVariantList{QStringLiteral("Beau%")});

    // With no order by, the key alone orders the rows, and 90.5 is bound as a double.
    const CompiledQuery view = compile(QStringLiteral("select * from cabernet where rating>=90.5"));
    EXPECT_EQ(view.sql.toStdString(),
              R"(SELECT "ID" FROM "cabernet" WHERE ("Rating" >= ?) ORDER BY "ID")");
    EXPECT_EQ(view.params, QVariantList{90.5});
}

// The same rows from the other end, every term turned round with the key, and their count.
TEST_F(QueryLanguageTest, ReversedKeysetAndCountSelectTheSameRows) {
    // Reversing flips each term, the key included. Type ASC, Rating DESC, ID DESC becomes Type
    // DESC, Rating ASC, ID ASC, so the reversed statement walks the same rows from the far end.
    // The count keeps the condition and the parameters but drops the order.
    const Result<RecordSource> source = parseRecordSource(
        QStringLiteral(
            R"(select * from cabernet where winery like "Beau*"order by type, rating desc)"),
        catalog_);
    ASSERT_TRUE(source.ok());
    const struct {
        CompiledQuery query;
        const char* sql;
    } cases[] = {
        {compileKeysetQuery(*source, catalog_),
         R"(SELECT "ID" FROM "cabernet" WHERE ("Winery" LIKE ? ESCAPE '\') ORDER BY "Type" ASC, "Rating" DESC, "ID" DESC)"},
        {compileKeysetQuery(*source, catalog_, true),
         R"(SELECT "ID" FROM "cabernet" WHERE ("Winery" LIKE ? ESCAPE '\') ORDER BY "Type" DESC, "Rating" ASC, "ID")"},
        {compileCountQuery(*source, catalog_),
         R"(SELECT COUNT(*) FROM "cabernet" WHERE ("Winery" LIKE ? ESCAPE '\'))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.query.sql.toStdString(), c.sql);
        EXPECT_EQ(c.query.params, QVariantList{QStringLiteral("Beau%")});
    }
    const Result<RecordSource> whole =
        parseRecordSource(QStringLiteral("select * from cabernet"), catalog_);
    // Without sort terms, the reversed keyset orders by the key descending alone.
    EXPECT_EQ(compileKeysetQuery(*whole, catalog_, true).sql.toStdString(),
              R"(SELECT "ID" FROM "cabernet" ORDER BY "ID" DESC)");
    EXPECT_EQ(compileCountQuery(*whole, catalog_).sql.toStdString(),
              R"(SELECT COUNT(*) FROM "cabernet")");
}

// The indexes that a benchmark may add must stay usable: a column is never wrapped in a
// function for a comparison with text or for a prefix pattern.
TEST_F(QueryLanguageTest, ColumnComparisonsKeepIndexesUsable) {
    // Indexes on Winery and Year give the planner a choice. The expected detail text shows each
    // index searched by value or by range rather than by a scan.
    exec(
        "CREATE INDEX cabernet_winery ON cabernet(Winery); CREATE INDEX cabernet_year ON "
        "cabernet(Year);");
    // A prefix pattern shows in the plan as the range Winery>? AND Winery<?, and a bare 1992 still
    // meets the Year index as Year=?.
    const struct {
        const char* recordSource;
        const char* plan;
    } cases[] = {
        {R"(select * from cabernet where winery like "Beau*" order by winery)",
         "Winery>? AND Winery<?"},
        {R"(select * from cabernet where year="1992")", "Year=?"},
        {R"(select * from cabernet where year=1992)", "Year=?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordSource);
        sqlite3_stmt* statement =
            prepare(compile(c.recordSource), QStringLiteral("EXPLAIN QUERY PLAN "));
        ASSERT_NE(statement, nullptr);
        std::string plan;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Column 3 of an EXPLAIN QUERY PLAN row is its detail text; the rows are joined so
            // that one search covers the whole plan.
            plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
            plan += "; ";
        }
        sqlite3_finalize(statement);
        EXPECT_NE(plan.find(c.plan), std::string::npos) << plan;
    }
}

// Typed text reaches SQLite only as a bound value; anything after the statement is an error.
TEST_F(QueryLanguageTest, InjectedSqlNeverReachesSqlite) {
    // Inside double quotes a doubled quote is one quote, so everything from x to -- is a single
    // literal. The test checks that this literal reaches SQLite only as the bound value and
    // matches no winery.
    const QString harmless =
        QStringLiteral(R"(select * from cabernet where winery like "x"" or 1=1; --")");
    const CompiledQuery query = compile(harmless);
    EXPECT_FALSE(query.sql.contains(QStringLiteral("1=1")));
    EXPECT_EQ(query.params, QVariantList{QStringLiteral("x\" or 1=1; --")});
    EXPECT_EQ(keys(query), Ids{});

    // Each of these texts carries something the grammar refuses, such as text after the statement
    // or an unclosed quote, so parsing fails and nothing is run. rowCount then shows that the
    // table still holds all 12 rows.
    for (const char* attack :
         {"SELECT * FROM cabernet ORDER BY Winery; DROP TABLE cabernet",
          R"(select * from cabernet where winery like "x" or 1=1; --")",
          R"(select * from cabernet order by [Winery"; DROP TABLE cabernet; --])",
          "select * from cabernet where rating > 1); DROP TABLE cabernet; --"}) {
        SCOPED_TRACE(attack);
        EXPECT_FALSE(parseRecordSource(attack, catalog_).ok());
    }
    EXPECT_EQ(rowCount(), 12);
}

// One refusal case: the text, the expected Error code and the exact message.
struct ErrorCase {
    const char* recordSource;
    int code;
    const char* message;
};

TEST_F(QueryLanguageTest, ErrorsSayWhatWasNotUnderstoodAndWhere) {
    // Positions count characters from 1. Worked: "select * from cabernet where " is 29 characters,
    // so Vintage is at 30, and "select * from cabernet order by" is 31, so its end of text is at
    // 32. An escape character counts once in positions though it is shown as eight characters: in
    // the first escape case, junk sits at 49.
    const ErrorCase cases[] = {
        {R"(select * from cabernet where Vintage = "1992")", ErrUnknownName,
         R"(Unknown column "Vintage" at position 30)"},
        {"select * from cabernet order by", ErrSyntax,
         R"(Syntax error at position 32: expected a column name after "order by" but found end of text)"},
        {"SELECT * FROM cabernet ORDER BY Winery; DROP TABLE cabernet", ErrSyntax,
         R"(Syntax error at position 41: expected end of text after ";" but found "DROP")"},
        {"select * from wines", ErrUnknownName, R"(Unknown table "wines" at position 15)"},
        {R"(select * from cabernet where winery like "Beau*order by winery)", ErrSyntax,
         R"(Syntax error at position 42: the quote " opens a text that is never closed)"},
        {R"(select * from cabernet where winery like "x" or 1=1; --")", ErrSyntax,
         R"(Syntax error at position 56: the quote " opens a text that is never closed)"},
        {"select * from cabernet order by [Winery", ErrSyntax,
         "Syntax error at position 33: the bracket [ opens a name that is never closed"},
        {R"(select * from cabernet where winery @ "x")", ErrSyntax,
         R"(Syntax error at position 37: the character "@" is not understood)"},
        {"select * from cabernet where ID = 1", ErrUnknownName,
         R"(Unknown column "ID" at position 30)"},
        {R"(select * from cabernet where wines.winery = "x")", ErrUnknownName,
         R"(Unknown table "wines" at position 30)"},
        {R"(select * from cabernet where cabernet.Vintage = "x")", ErrUnknownName,
         R"(Unknown column "Vintage" at position 39)"},
        {"select * from cabernet order by [Winery\"; DROP TABLE cabernet; --]", ErrUnknownName,
         R"(Unknown column "Winery"; DROP TABLE cabernet; --" at position 33)"},
        {"Wines", ErrUnknownName, R"(Unknown table or query "Wines" at position 1)"},
        {"", ErrSyntax,
         R"(Syntax error at position 1: expected "select" or the name of a table or stored query but found end of text)"},
        {"TotalStock extra", ErrSyntax,
         R"(Syntax error at position 12: expected end of text after "TotalStock" but found "extra")"},
        {"select Winery from cabernet", ErrSyntax,
         R"(Syntax error at position 8: expected "*" after "select" but found "Winery")"},
        {"select * cabernet", ErrSyntax,
         R"(Syntax error at position 10: expected "from" after "*" but found "cabernet")"},
        {"select * from cabernet winery", ErrSyntax,
         R"(Syntax error at position 24: expected "where", "order by" or end of text after "cabernet" but found "winery")"},
        {"select * from cabernet where winery order by winery", ErrSyntax,
         R"(Syntax error at position 37: expected a comparison such as "=" or "like" after "winery" but found "order")"},
        {"select * from cabernet where winery and rating > 5", ErrSyntax,
         R"(Syntax error at position 37: expected a comparison such as "=" or "like" after "winery" but found "and")"},
        {"select * from cabernet where rating >", ErrSyntax,
         R"(Syntax error at position 38: expected a value after ">" but found end of text)"},
        {R"(select * from cabernet where winery = "x" and)", ErrSyntax,
         R"(Syntax error at position 46: expected a value after "and" but found end of text)"},
        {"select * from cabernet where (rating > 5 order by rating", ErrSyntax,
         R"x(Syntax error at position 42: expected "and", "or" or ")" after "5" but found "order")x"},
        {"select * from cabernet where rating > -x", ErrSyntax,
         R"(Syntax error at position 40: expected a number after "-" but found "x")"},
        {R"(select * from cabernet where winery is "x")", ErrSyntax,
         R"(Syntax error at position 40: expected "null" or "not null" after "is" but found "x")"},
        {R"(select * from cabernet where (winery = "x") = 1)", ErrSyntax,
         R"(Syntax error at position 45: "=" needs a value on each side, not a condition)"},
        {R"(select * from cabernet where winery like "x" type like "y")", ErrSyntax,
         R"(Syntax error at position 46: expected "and", "or", "order by" or end of text after "x" but found "type")"},
        {"select * from cabernet order winery", ErrSyntax,
         R"(Syntax error at position 30: expected "by" after "order" but found "winery")"},
        {"select * from cabernet order by winery sideways", ErrSyntax,
         R"(Syntax error at position 40: expected "asc", "desc", "," or end of text after "winery" but found "sideways")"},
        {"select * from cabernet order by winery desc,", ErrSyntax,
         R"(Syntax error at position 45: expected a column name after "," but found end of text)"},
        {"select * from cabernet order by Vintage", ErrUnknownName,
         R"(Unknown column "Vintage" at position 33)"},
        {R"(select * from cabernet where winery = "x";;)", ErrSyntax,
         R"(Syntax error at position 43: expected end of text after ";" but found ";")"},
        // What a message quotes is shortened, and shows invisible characters by number.
        {"select * from cabernet where winery = \"a\x1b[31mb\" junk", ErrSyntax,
         R"(Syntax error at position 49: expected "and", "or", "order by" or end of text after "a<U+001B>[31mb" but found "junk")"},
        {"select * from cabernet where winery = "
         "\"\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\x1b\" x",
         ErrSyntax,
         "Syntax error at position 54: expected \"and\", \"or\", \"order by\" or end of text "
         "after \"<U+001B><U+001B><U+001B><U+001B>\xe2\x80\xa6 but found \"x\""},
        {"select * from cabernet where winery \x1b[2J", ErrSyntax,
         R"(Syntax error at position 37: the character "<U+001B>" is not understood)"},
        {"select * from cabernet where winery \xf0\x9f\x8d\xb7", ErrSyntax,
         "Syntax error at position 37: the character \"\xf0\x9f\x8d\xb7\" is not understood"},
        {"select * from cabernet order by [Win\nery\xe2\x80\xae]", ErrUnknownName,
         R"(Unknown column "Win<U+000A>ery<U+202E>" at position 33)"},
        {"select * from cabernet order by [Winery-0123456789-0123456789-0123456789-0123456789]",
         ErrUnknownName,
         "Unknown column \"Winery-0123456789-0123456789-0123456789-\xe2\x80\xa6\" at "
         "position 33"},
        {"select * from cabernet where winery = 'Beaulieu Vineyard Georges de Latour Private "
         "Reserve' cellar",
         ErrSyntax,
         "Syntax error at position 93: expected \"and\", \"or\", \"order by\" or end of text "
         "after 'Beaulieu Vineyard Georges de Latour Pri\xe2\x80\xa6 but found \"cellar\""},
    };
    // Quoted text is cut where the shown form would pass 40 characters. The opening quote plus
    // four eight-character escapes make 33, and a fifth escape would make 41. 'Beaulieu Vineyard
    // Georges de Latour Pri' with its quote is 40, and so is the cut column name.
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.recordSource);
        Result<RecordSource> source =
            parseRecordSource(QString::fromUtf8(c.recordSource), catalog_);
        ASSERT_FALSE(source.ok());
        EXPECT_EQ(source.error().code, c.code);
        EXPECT_EQ(source.error().message.toStdString(), c.message);
    }
}

QString repeated(const QString& part, int times) {
    return part.repeated(times);
}

// "<operand> and (<operand> or (<operand> and ( ... )))", nested `levels` deep: the shape
// that fills SQLite's parser stack fastest.
QString alternatingNest(const QString& operand, int levels) {
    // Worked with levels 2: "a" becomes "a and (a)", then "a or (a and (a))". The innermost joiner
    // is "and", and each level adds one open parenthesis.
    QString text = operand;
    for (int level = 0; level < levels; ++level) {
        text = operand + (level % 2 ? QStringLiteral(" or (") : QStringLiteral(" and (")) + text +
               u')';
    }
    return text;
}

// Each level adds both a "not" and a parenthesis, two openings at once, which is why the test
// passes kDeepestNesting / 2.
QString notNest(const QString& operand, int levels) {
    QString text = operand;
    for (int level = 0; level < levels; ++level) {
        text = QStringLiteral("not (") + operand + QStringLiteral(" or ") + text + u')';
    }
    return text;
}

// kSelect is 29 characters long, the base of every position worked out in the limit tests.
const QString kSelect = QStringLiteral("select * from cabernet where ");

// Every source within the limits runs in SQLite, in the shapes that strain it most.
TEST_F(QueryLanguageTest, SourcesAtTheLimitsRun) {
    using namespace limits;
    const QString rating = QStringLiteral("rating >= 90");
    const QString slowLike = QStringLiteral("winery not like \"[B]*\"");
    // Each shape uses a nesting, condition or order-term limit to the full. The grouped source has
    // two conditions per group, so kMostConditions / 2 groups make exactly kMostConditions.
    const QStringList sources = {
        kSelect + alternatingNest(rating, kDeepestNesting),
        kSelect + alternatingNest(slowLike, kDeepestNesting),
        kSelect + notNest(rating, kDeepestNesting / 2),
        kSelect + repeated(QStringLiteral("not "), kDeepestNesting) + rating,
        kSelect + repeated(QStringLiteral("("), kDeepestNesting) + rating +
            repeated(QStringLiteral(")"), kDeepestNesting),
        kSelect + repeated(rating + QStringLiteral(" and "), kMostConditions - 1) + rating,
        kSelect + repeated(slowLike + QStringLiteral(" or "), kMostConditions - 1) + slowLike,
        kSelect +
            repeated(QStringLiteral("(winery is null or rating = 1) and "),
                     kMostConditions / 2 - 1) +
            QStringLiteral("(winery is null or rating = 1)"),
        QStringLiteral("select * from cabernet order by ") +
            repeated(QStringLiteral("winery desc, "), kMostOrderTerms - 1) +
            QStringLiteral("rating"),
    };
    for (const QString& source : sources) {
        SCOPED_TRACE(source.left(200).toStdString());
        keys(compile(source));  // fails the test on any refusal by SQLite
    }
}

// Like patterns of any length answer, whichever matcher serves them.
TEST_F(QueryLanguageTest, LongPatternsAnswer) {
    // Worked: 60,000 stars match any non-NULL winery, which is 11 rows. 30,000 copies of "?*" need
    // at least 30,000 characters, so nothing matches. "?*?*" needs two characters, which every
    // non-NULL cellar has. The 99,000 x's keep the whole text under the 100,000-character limit.
    const QString stars = repeated(QStringLiteral("*"), 60'000);
    const QString spread = repeated(QStringLiteral("?*"), 30'000);
    expectRows({});
    EXPECT_EQ(ids(kSelect + QStringLiteral("winery not like \"%1\"").arg(stars)), Ids{});
    EXPECT_EQ(ids(kSelect + QStringLiteral("winery like \"%1\"").arg(stars)).size(), 11u);
    EXPECT_EQ(ids(kSelect + QStringLiteral("winery like \"%1\"").arg(spread)), Ids{});
    EXPECT_EQ(ids(kSelect + QStringLiteral("cellar like \"%1\"").arg(repeated("?*", 2))),
              (Ids{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12}));
    EXPECT_EQ(ids(kSelect + QStringLiteral("winery = \"%1\"").arg(repeated("x", 99'000))), Ids{});
}

// One over-limit case: the source and the message it must draw.
struct LimitCase {
    QString recordSource;
    QString message;
};

TEST_F(QueryLanguageTest, SourcesBeyondTheLimitsAreRefusedWithMessagesOfTheirOwn) {
    using namespace limits;
    const QString rating = QStringLiteral("rating >= 90");
    // The position in each message is that of the opening that passes 12. Worked with 13
    // alternating levels: twelve segments of "rating >= 90 and (" (18) or "rating >= 90 or (" (17)
    // cover 210 characters after the 29 of kSelect, and the thirteenth "(" is 18 further on, at
    // 257. With "not (" each copy opens twice, so the thirteenth opening is the seventh "not", at
    // 29 + 30 + 1 = 60.
    const QString deep =
        QStringLiteral(R"(The query text is nested too deeply at position %1: at most 12 )"
                       R"(parentheses and "not"s open at once)");
    // For conditions the position is the operator of the 501st: 29 + 500 × 16 for "rating >= 90 or
    // ", plus 8, gives 8037. For order terms, the 32-character prefix plus 64 × 8 for "winery, "
    // puts the 65th term at 545. Text over 100000 characters is refused at position 100001
    // whatever it holds.
    const std::vector<LimitCase> cases = {
        {kSelect + QStringLiteral("winery = \"%1\"").arg(repeated("x", kLongestText)),
         QStringLiteral(
             "The query text is too long at position 100001: at most 100000 characters")},
        {repeated(QStringLiteral("x"), 1 << 20),
         QStringLiteral(
             "The query text is too long at position 100001: at most 100000 characters")},
        {kSelect + alternatingNest(rating, kDeepestNesting + 1), deep.arg(257)},
        {kSelect + repeated(QStringLiteral("not "), 8'000) + rating, deep.arg(78)},
        {kSelect + repeated(QStringLiteral("("), 5'000) + rating, deep.arg(42)},
        {kSelect + repeated(QStringLiteral("not ("), 7) + rating, deep.arg(60)},
        {kSelect + repeated(rating + QStringLiteral(" or "), 600) + rating,
         QStringLiteral("The query text has too many conditions at position 8037: at most 500")},
        {kSelect + repeated(QStringLiteral("winery is null and "), 600),
         QStringLiteral("The query text has too many conditions at position 9537: at most 500")},
        {QStringLiteral("select * from cabernet order by ") +
             repeated(QStringLiteral("winery, "), 5'000) + QStringLiteral("winery"),
         QStringLiteral("The query text has too many order terms at position 545: at most 64")},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.recordSource.left(100).toStdString());
        Result<RecordSource> source = parseRecordSource(c.recordSource, catalog_);
        ASSERT_FALSE(source.ok());
        EXPECT_EQ(source.error().code, ErrSyntax);
        EXPECT_EQ(source.error().message.toStdString(), c.message.toStdString());
    }
}

// Trees too large for any parser's limits still compile into one flat level per chain,
// and are freed, without a call per level.
TEST(QueryTreeTest, DeepTreesCompileAndFreeWithoutRecursion) {
    // These trees are built directly through Expr, far beyond what the parser accepts, so only
    // compileCondition and the freeing of the tree are under test.
    const Catalog catalog = cellarCatalog();
    const ExprPtr rating = Expr::compare(CompareOp::Greater, Expr::column("Rating", 1),
                                         Expr::number(qlonglong(90), 10), 8);
    ExprPtr chain = rating;
    ExprPtr negations = rating;
    // chain nests And to the left 300,000 times over 300,001 comparisons, and each comparison
    // binds one parameter, hence 300,001. negations stacks 300,000 Nots.
    for (int i = 0; i < 300'000; ++i) {
        chain = Expr::both(chain, rating, 1);
        negations = Expr::negation(negations, 1);
    }
    QVariantList params;
    const QString sql = compileCondition(*chain, catalog, params);
    EXPECT_EQ(params.size(), 300'001);
    EXPECT_TRUE(sql.startsWith(QStringLiteral(R"((("Rating" > ?) AND ("Rating" > ?) AND)")));
    params.clear();
    EXPECT_TRUE(compileCondition(*negations, catalog, params).startsWith("(NOT (NOT (NOT"));
    // Releasing both roots frees the trees while the test is still running, so the freeing itself
    // is exercised here.
    chain.reset();
    negations.reset();
}

TEST(QueryTreeTest, ChainsFlattenIntoOneLevelOfSql) {
    const Catalog catalog = cellarCatalog();
    // Worked: "rating > 1 and (rating > 2 and rating > 3)" flattens into one AND of three. The
    // or-chain, the parenthesised group included, flattens into one OR of four. "rating is null"
    // takes no parameter, so five values are bound.
    Result<ExprPtr> parsed = parseCondition(
        QStringLiteral("rating > 1 and (rating > 2 and rating > 3) or not rating > 4 or "
                       "(rating > 5 or rating is null)"),
        catalog);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
    QVariantList params;
    EXPECT_EQ(compileCondition(**parsed, catalog, params).toStdString(),
              R"(((("Rating" > ?) AND ("Rating" > ?) AND ("Rating" > ?)) OR (NOT ("Rating" > ?)))"
              R"( OR ("Rating" > ?) OR ("Rating" IS NULL)))");
    EXPECT_EQ(params,
              (QVariantList{qlonglong(1), qlonglong(2), qlonglong(3), qlonglong(4), qlonglong(5)}));
}

TEST(QueryConditionTest, ConditionAloneParsesIntoTheTreeWithPositions) {
    const Catalog catalog = cellarCatalog();
    // Worked positions: in winery like "Ch*" or not rating>=90, the "or" starts at 19 and the
    // pattern's opening quote at 13. The tree keeps the pattern as typed, "Ch*", and the column in
    // catalog spelling.
    Result<ExprPtr> parsed =
        parseCondition(QStringLiteral(R"(winery like "Ch*" or not rating>=90)"), catalog);
    ASSERT_TRUE(parsed.ok()) << parsed.error().message.toStdString();
    const Expr& root = **parsed;
    ASSERT_EQ(root.kind, ExprKind::Or);
    EXPECT_EQ(root.position, 19);
    const Expr& like = *root.left;
    ASSERT_EQ(like.kind, ExprKind::Like);
    EXPECT_EQ(like.left->name, QStringLiteral("Winery"));
    EXPECT_EQ(like.right->value, QVariant(QStringLiteral("Ch*")));
    EXPECT_EQ(like.right->position, 13);
    const Expr& negation = *root.right;
    ASSERT_EQ(negation.kind, ExprKind::Not);
    EXPECT_EQ(negation.left->op, CompareOp::GreaterOrEqual);
    EXPECT_EQ(negation.left->right->value, QVariant(qlonglong(90)));

    // A bare condition has no order by, so the message lists only "and", "or" or end of text.
    // "rating > 5 " is 11 characters, which puts "order" at 12.
    Result<ExprPtr> junk = parseCondition(QStringLiteral("rating > 5 order by winery"), catalog);
    ASSERT_FALSE(junk.ok());
    EXPECT_EQ(
        junk.error().message.toStdString(),
        R"(Syntax error at position 12: expected "and", "or" or end of text after "5" but found "order")");
}

}  // namespace
}  // namespace vt::db
