/*
 * Checks find::planSearch, which turns the six search boxes and their three comparison choices
 * either into a record source query or into an outcome saying why no query is made. Typed holds
 * what was typed, criteriaOf copies it into a SearchCriteria for planSearch, and each query
 * produced is run on the fixture's cellar through wineriesOf to see which wineries come back and
 * in what order. The tests pin the exact query text and the number of box combinations that get a
 * query. They also check that a non-number is refused where a value is written without quotes, and
 * that quotes, SQL and long input stay inside their string literals.
 */
#include <gtest/gtest.h>

#include "CellarFixture.h"
#include "db/Query.h"
#include "find/QueryTable.h"

namespace vt::test {
namespace {

using find::Comparison;
using find::Criterion;
using find::SearchCriteria;
using find::SearchPlan;
using Outcome = SearchPlan::Outcome;

// What a user typed, box by box, and the three lists.
struct Typed {
    // criteriaOf sends each letter to one criterion: W to winery, T to type, C to cellar, V to
    // vintage, M to mature and R to rating. A box left as an empty QString adds no clause, as the
    // single-box cases show.
    QString W{}, T{}, C{}, V{}, M{}, R{};
    // Only vintage, maturity and rating take a comparison; when a case names none, EqualTo shows
    // up in the query as =, as in year="1992".
    Comparison opV = Comparison::EqualTo;
    Comparison opM = Comparison::EqualTo;
    Comparison opR = Comparison::EqualTo;
};

SearchCriteria criteriaOf(const Typed& typed) {
    SearchCriteria criteria;
    criteria.text(Criterion::Winery) = typed.W;
    criteria.text(Criterion::Type) = typed.T;
    criteria.text(Criterion::Cellar) = typed.C;
    criteria.text(Criterion::Vintage) = typed.V;
    criteria.text(Criterion::Mature) = typed.M;
    criteria.text(Criterion::Rating) = typed.R;
    criteria.vintage = typed.opV;
    criteria.mature = typed.opM;
    criteria.rating = typed.opR;
    return criteria;
}

// One search: the label SCOPED_TRACE prints on failure, the boxes, the exact query text expected
// and the wineries it must return, in that order.
struct QueryCase {
    const char* what;
    Typed typed;
    QString recordSource;
    QStringList found;
};

const QString kBeaulieu = QStringLiteral("Beaulieu Vineyard");
const QString kRivage = QStringLiteral("Beau Rivage");
// Holds double quotes, so the doubling of quotes inside a literal can be checked against a real
// row.
const QString kJoe = QStringLiteral("Joe \"Big\" Wines");

class QueryTableTest : public CellarTest {};

// Each text to the character, then run by the query language on the cellar.
TEST_F(QueryTableTest, RowsBuildTheirTextsAndFindTheirBottles) {
    // Texts are compared character for character, so their uneven blanks are pinned too: none
    // before order, two after like, or like touching its quote. Each text box becomes a like
    // pattern with a star appended, so Beau matches Beau Rivage, Beaulieu Vineyard and, going by
    // the first case's result, lowercase beauregard. Vintage and maturity values are quoted while
    // rating stands bare, and the order by clause changes from set to set; a few sets have none.
    const QueryCase cases[] = {
        {"winery",
         {.W = "Beau"},
         R"(select * from cabernet where winery like "Beau*"order by winery)",
         {kRivage, kBeaulieu, "beauregard"}},
        {"a blank winery is given",
         {.W = " "},
         R"(select * from cabernet where winery like " *"order by winery)",
         {}},
        {"type",
         {.T = "Pinot"},
         R"(select * from cabernet where type like "Pinot*"order by winery asc)",
         {"Acacia", kRivage, kBeaulieu}},
        {"cellar location",
         {.C = "A1"},
         R"(select * from cabernet where cellar like "A1*"order by cellar asc)",
         {kBeaulieu, "Acacia"}},
        {"vintage not equal to",
         {.V = "1992", .opV = Comparison::NotEqualTo},
         R"(select * from cabernet where year<>"1992" order by winery asc)",
         {"Acacia", kRivage, kJoe}},
        {"maturity year",
         {.M = "2000", .opM = Comparison::LessThan},
         R"(select * from cabernet where mature <"2000" order by mature)",
         {kJoe, kBeaulieu, "beauregard"}},
        {"rating",
         {.R = "90", .opR = Comparison::GreaterThanOrEqualTo},
         "SELECT * FROM cabernet where rating >=90 ORDER BY rating desc",
         {"Caymus", "beauregard", kBeaulieu}},
        {"vintage and maturity year",
         {.V = "1992", .M = "2000", .opM = Comparison::LessThan},
         R"(select * from cabernet where year="1992" and mature <"2000" order by winery asc)",
         {kBeaulieu, "beauregard"}},
        {"winery and type",
         {.W = "Beau", .T = "Pinot"},
         R"(select * from cabernet where winery like "Beau*" and type like "Pinot*"order by winery)",
         {kRivage, kBeaulieu}},
        {"winery and vintage, by type",
         {.W = "Beau", .V = "1992"},
         R"(select * from cabernet where winery like "Beau*" and year ="1992"order by type)",
         {"beauregard", kBeaulieu}},
        {"type and rating",
         {.T = "Pinot", .R = "89", .opR = Comparison::LessThan},
         R"(select * from cabernet where type like "Pinot*" and rating <89 order by winery)",
         {"Acacia", kRivage}},
        {"cellar and maturity year, latest first",
         {.C = "A", .M = "2000", .opM = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where cellar like "A*" and mature >="2000"order by cellar asc, mature desc)",
         {"Acacia", kRivage}},
        {"maturity year and rating",
         {.M = "1990",
          .R = "90",
          .opM = Comparison::GreaterThan,
          .opR = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where mature >"1990" and rating >=90 order by mature asc, rating desc)",
         {kBeaulieu, "beauregard", "Caymus"}},
        {"winery, type and a bare vintage",
         {.W = "Beau", .T = "Pinot", .V = "1992", .opV = Comparison::GreaterThan},
         R"(SELECT * FROM cabernet where winery like "Beau*"and type like "Pinot*" and year>1992 ORDER BY winery)",
         {kRivage}},
        {"winery, type and rating: two blanks after the first like",
         {.W = "Beau", .T = "Pinot", .R = "85", .opR = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where winery like  "Beau*" and type like "Pinot*" and rating >=85 order by winery asc,type asc,year asc,rating desc)",
         {kRivage, kBeaulieu}},
        {"winery, vintage and rating",
         {.W = "Beau", .V = "1992", .R = "91", .opR = Comparison::LessThan},
         R"(select * from cabernet where winery like  "Beau*" and year="1992" and rating <91 order by winery)",
         {kBeaulieu}},
        {"type, vintage and maturity year: no order",
         {.T = "Pinot", .V = "1992", .M = "1998", .opM = Comparison::LessThanOrEqualTo},
         R"(select * from cabernet where type like "Pinot*"  and year="1992"and mature <="1998")",
         {kBeaulieu}},
        {"four: the first like touches its quote",
         {.W = "Beau", .T = "Pinot", .C = "A", .V = "1992", .opV = Comparison::NotEqualTo},
         R"(select * from cabernet where winery like"Beau*" and type like "Pinot*"  and cellar like "A*" and year<>"1992")",
         {kRivage}},
        {"winery, type, vintage and rating",
         {.W = "Beau",
          .T = "Pinot",
          .V = "1992",
          .R = "90",
          .opR = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where winery like  "Beau*" and type like "Pinot*"  and year="1992"and rating >=90 order by winery asc,type asc,year asc,rating desc)",
         {kBeaulieu}},
        {"winery and cellar location",
         {.W = "Beau", .C = "A"},
         R"(select * from cabernet where winery like "Beau*" and cellar like "A*"order by winery asc, cellar asc)",
         {kRivage, kBeaulieu}},
        {"winery and maturity year",
         {.W = "Beau", .M = "2000", .opM = Comparison::LessThan},
         R"(select * from cabernet where winery like "Beau*" and mature <"2000"order by winery asc, mature asc)",
         {kBeaulieu, "beauregard"}},
        {"winery and rating, by type",
         {.W = "Beau", .R = "90", .opR = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where winery like "Beau*" and rating >=90 order by type)",
         {"beauregard", kBeaulieu}},
        {"type and cellar location",
         {.T = "Pinot", .C = "A"},
         R"(select * from cabernet where type like "Pinot*" and cellar like "A*"order by type asc, cellar asc)",
         {kRivage, kBeaulieu, "Acacia"}},
        {"type and vintage",
         {.T = "Pinot", .V = "1992"},
         R"(select * from cabernet where type like "Pinot*" and year="1992" order by winery)",
         {kBeaulieu}},
        {"type and maturity year",
         {.T = "Pinot", .M = "1999", .opM = Comparison::GreaterThan},
         R"(select * from cabernet where type like "Pinot*" and mature >"1999"order by type asc, mature asc)",
         {kRivage, "Acacia"}},
        {"cellar location and vintage",
         {.C = "A", .V = "1992", .opV = Comparison::NotEqualTo},
         R"(select * from cabernet where cellar like "A*" and year <>"1992"order by cellar asc, year asc)",
         {"Acacia", kRivage}},
        {"vintage and rating, highest first",
         {.V = "1992", .R = "90", .opR = Comparison::GreaterThan},
         R"(select * from cabernet where year="1992" and rating>90 order by rating desc)",
         {"Caymus", "beauregard"}},
        {"winery, type and maturity year",
         {.W = "Beau", .T = "Pinot", .M = "2000", .opM = Comparison::LessThanOrEqualTo},
         R"(select * from cabernet where winery like "Beau*" and type like "Pinot*" and mature <="2000"order by winery asc,type asc, mature asc)",
         {kRivage, kBeaulieu}},
        {"type, vintage and rating: two blanks before and year, none before and rating",
         {.T = "Pinot", .V = "1992", .R = "91", .opR = Comparison::LessThan},
         R"(select * from cabernet where type like "Pinot*"  and year="1992"and rating <91 order by winery)",
         {kBeaulieu}},
        {"type, maturity year and rating: no order, a blank at the end",
         {.T = "Pinot",
          .M = "2000",
          .R = "85",
          .opM = Comparison::GreaterThanOrEqualTo,
          .opR = Comparison::GreaterThanOrEqualTo},
         R"(select * from cabernet where type like "Pinot*" and mature >="2000" and rating >=85 )",
         {kRivage, "Acacia"}},
        {"a quote typed into a box is doubled",
         {.W = "Joe \"Big\""},
         R"(select * from cabernet where winery like "Joe ""Big""*"order by winery)",
         {kJoe}},
        {"a typed star is a wildcard",
         {.W = "*Big"},
         R"(select * from cabernet where winery like "*Big*"order by winery)",
         {kJoe}},
        {"a typed list is a wildcard",
         {.W = "[BC]a"},
         R"(select * from cabernet where winery like "[BC]a*"order by winery)",
         {"Caymus"}},
        {"a signed rating",
         {.R = "-5", .opR = Comparison::LessThan},
         "SELECT * FROM cabernet where rating <-5 ORDER BY rating desc",
         {}},
    };
    // ASSERT_EQ ends the whole test at the first case that gets no query, printing planSearch's
    // message; the text and result checks only record a failure and go on to the next case.
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchPlan plan = find::planSearch(criteriaOf(c.typed));
        ASSERT_EQ(plan.outcome, Outcome::NewRecordSource) << plan.message.toStdString();
        EXPECT_EQ(plan.recordSource, c.recordSource);
        // The expected list checks the order by clause as well as the where clause; for example
        // rating >=90 ordered desc must give Caymus, then beauregard, then Beaulieu Vineyard.
        EXPECT_EQ(wineriesOf(plan.recordSource), c.found);
    }
    // Checked once after all cases, so a query that read correctly but failed when run on the
    // cellar still fails the test.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// 29 of the 63 sets have a row; the others leave the view alone. Every row reads.
TEST_F(QueryTableTest, TwentyNineSetsHaveARowAndEveryRowRuns) {
    // Every box holds text, so any subset of the six can be copied from it. Only texts are copied
    // below, so each comparison stays as a fresh SearchCriteria sets it.
    const Typed ordinary{.W = "Beau", .T = "Pinot", .C = "A", .V = "1992", .M = "2000", .R = "90"};
    const SearchCriteria full = criteriaOf(ordinary);
    int held = 0;
    // Bit i of set selects texts[i], so 1 through 63 walks every nonempty subset of six boxes; for
    // example set 5 copies texts 0 and 2. Set 0, with no box at all, is checked at the end
    // instead.
    for (int set = 1; set < 64; ++set) {
        SearchCriteria criteria;
        for (int i = 0; i < find::kCriterionCount; ++i) {
            if (set & (1 << i)) criteria.texts[i] = full.texts[i];
        }
        const SearchPlan plan = find::planSearch(criteria);
        SCOPED_TRACE(find::describeSet(find::CriteriaSet(set)).toStdString());
        // A set with no row is not an error: planSearch answers SetNotHeld and leaves the view
        // alone, so such sets are neither counted nor run.
        if (plan.outcome == Outcome::SetNotHeld) continue;
        ASSERT_EQ(plan.outcome, Outcome::NewRecordSource);
        ++held;
        // The text must parse against the cellar catalog, and wineriesOf then runs it; a run
        // failure lands in errors, which is checked after the loop.
        EXPECT_TRUE(db::parseRecordSource(plan.recordSource, data::cellarCatalog()).ok());
        wineriesOf(plan.recordSource);
    }
    EXPECT_EQ(held, 29);
    // The count from running every set must agree with heldSets' own list.
    EXPECT_EQ(find::heldSets().size(), 29u);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    using find::bitOf;
    // bitOf gives the same bit layout the loop builds by index, so cellar plus rating is one of
    // the 34 sets without a row; describeSet spells such a set out in words, as the trace above
    // does.
    const find::CriteriaSet cellarAndRating = bitOf(Criterion::Cellar) | bitOf(Criterion::Rating);
    EXPECT_EQ(find::planSearch(criteriaOf({.C = "A", .R = "90"})).outcome, Outcome::SetNotHeld);
    EXPECT_EQ(find::describeSet(cellarAndRating), "cellar location and rating");
    // No text in any box is told apart from an unheld set: it gives NoCriterion.
    EXPECT_EQ(find::planSearch(SearchCriteria()).outcome, Outcome::NoCriterion);
}

// box is the criterion planSearch must report as wrong, and message is the exact text it shows.
struct RefusalCase {
    const char* what;
    Typed typed;
    Criterion box;
    QString message;
};

// What would not read as one number where a number stands bare is refused, naming the box.
TEST_F(QueryTableTest, ABareValueThatIsNoNumberIsRefusedNamingTheBox) {
    const QString vintage = QStringLiteral(
        "The Vintage box must hold a number, such as 1992, for this search. Please correct it "
        "and try again.");
    const QString rating = QStringLiteral(
        "The Rating box must hold a number, such as 90, for this search. Please correct it and "
        "try again.");
    // Vintage is refused only where it stands without quotes: in the winery, type and vintage set,
    // as year>1992 in the first test shows, so 19x2, extra query text or a column name there would
    // read as query. Rating always stands bare, so any rating that is not a plain number is
    // refused; -5 passed in the first test, while 5., .5 and 1e2 do not.
    const RefusalCase cases[] = {
        {"a word as the bare vintage",
         {.W = "Beau", .T = "P", .V = "19x2"},
         Criterion::Vintage,
         vintage},
        {"more query as the bare vintage",
         {.W = "B", .T = "P", .V = "1 or rating>0"},
         Criterion::Vintage,
         vintage},
        {"a column as the bare vintage",
         {.W = "B", .T = "P", .V = "Year"},
         Criterion::Vintage,
         vintage},
        {"a word as the rating", {.R = "abc"}, Criterion::Rating, rating},
        {"a trailing point", {.W = "Beau", .R = "5."}, Criterion::Rating, rating},
        {"a leading point", {.T = "Pinot", .R = ".5"}, Criterion::Rating, rating},
        {"an exponent", {.V = "1992", .R = "1e2"}, Criterion::Rating, rating},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SearchPlan plan = find::planSearch(criteriaOf(c.typed));
        EXPECT_EQ(plan.outcome, Outcome::Refused);
        // The box and the message are compared together, so each refusal must name the same
        // criterion in both.
        EXPECT_EQ(plan.box, c.box);
        EXPECT_EQ(plan.message, c.message);
    }
    // Between quotes the same texts are plain text to compare with.
    EXPECT_EQ(find::planSearch(criteriaOf({.V = "19x2"})).recordSource,
              R"(select * from cabernet where year="19x2" order by winery asc)");
}

// Quotes, SQL and long texts stay inside their literal: the search finds nothing and the
// cellar is as it was.
TEST_F(QueryTableTest, HostileAndLongTextStaysText) {
    // Opens with a double quote to close a literal early, then adds a second statement and a
    // comment marker. The quote doubling shown in the first test keeps all of it inside the winery
    // literal.
    const QString hostile = QStringLiteral("\"; DROP TABLE cabernet; --");
    const QString thousand(1000, QLatin1Char('x'));
    // Hostile text in one box and in two; thousand-character texts next to a bare vintage and
    // rating; and a long text ending in a quote beside a single quote in the cellar box.
    for (const Typed& typed : {Typed{.W = hostile}, Typed{.W = hostile, .T = hostile},
                               Typed{.W = thousand, .T = thousand, .V = "1992", .R = "90"},
                               Typed{.W = thousand + "\"", .C = "'"}}) {
        const SearchPlan plan = find::planSearch(criteriaOf(typed));
        ASSERT_EQ(plan.outcome, Outcome::NewRecordSource) << plan.message.toStdString();
        EXPECT_EQ(wineriesOf(plan.recordSource), QStringList());
    }
    // The built-in view must still return all 7 bottles after every hostile search has run.
    EXPECT_EQ(wineriesOf(data::kDefaultView).size(), 7);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

}  // namespace
}  // namespace vt::test
