/*
 * Tests the reading of report selection formulas and sort fields. parseSelectionFormula turns a
 * formula into an expression tree, into a null tree for a blank formula, or into an error whose
 * message names a 1-based position. The helper then compiles the tree with db::compileCondition
 * against the cellar catalogue, giving SQL with ? placeholders and a parameter list. The cases
 * cover field names written in any case and mapped to the catalogue's column names, like patterns,
 * number forms, And binding closer than Or, quoting, error messages and the bounds on nesting and
 * on the number of comparisons.
 */
#include <gtest/gtest.h>

#include "data/Cellar.h"
#include "db/Query.h"
#include "reportengine/Formula.h"

namespace vt::reportengine {
namespace {

struct Compiled {
    QString sql;
    QVariantList params;
};

// When the formula is refused this records a test failure and returns an empty sql and parameter
// list, so the caller's comparisons also fail instead of reading an error value as a tree.
Compiled compiled(const QString& formula) {
    const db::Result<db::ExprPtr> tree = parseSelectionFormula(formula);
    EXPECT_TRUE(tree.ok()) << formula.toStdString() << ": "
                           << (tree.ok() ? "" : tree.error().message.toStdString());
    Compiled result;
    // A blank formula parses to a null tree, which has no condition to compile.
    if (tree.ok() && *tree) {
        result.sql = db::compileCondition(**tree, data::cellarCatalog(), result.params);
    }
    return result;
}

struct GoodFormula {
    const char* formula;
    const char* sql;
    QVariantList params;
};

TEST(SelectionFormula, ReadsTheFormulasTheReportsWrite) {
    // Each case gives the formula, the SQL expected and the parameters in order. A like pattern's
    // * becomes %, whole numbers come back as qlonglong and decimals as double, and texts stay
    // strings.
    const GoodFormula cases[] = {
        {"{Cabernet.Winery} like\"Ch*\"", "(\"Winery\" LIKE ? ESCAPE '\\')", {"Ch%"}},
        {"{cabernet.year}<\"1992\"", "(\"Year\" < ?)", {"1992"}},
        {"{cabernet.rating}>=90", "(\"Rating\" >= ?)", {90LL}},
        {"{cabernet.mature}>= \" \"", "(\"Mature\" >= ?)", {" "}},
        {"{cabernet.cellar} = \"A12\"", "(\"Cellar\" = ?)", {"A12"}},
        {"{Cabernet.Winery}like\"Mond*\"Or{Cabernet.Rating}>90",
         "((\"Winery\" LIKE ? ESCAPE '\\') OR (\"Rating\" > ?))",
         {"Mond%", 90LL}},
        // The report dialog writes a Rating criterion with no blank before And or Or.
        {"{Cabernet.Rating}>90Or{Cabernet.Winery}like\"Mond*\"",
         "((\"Rating\" > ?) OR (\"Winery\" LIKE ? ESCAPE '\\'))",
         {90LL, "Mond%"}},
        {"{Cabernet.Rating}>=9,5And{Cabernet.Rating}<=95",
         "((\"Rating\" >= ?) AND (\"Rating\" <= ?))",
         {9.5, 95LL}},
        {"{Cabernet.Year}=\"1990\"And{Cabernet.Mature}<\"2000\"",
         "((\"Year\" = ?) AND (\"Mature\" < ?))",
         {"1990", "2000"}},
        // And binds closer than Or; Not and parentheses as a careful user writes them.
        {"{cabernet.Type} like \"Cab*\" or {cabernet.Type} like \"Mer*\" and {cabernet.Rating} <> "
         "80",
         "((\"Type\" LIKE ? ESCAPE '\\') OR ((\"Type\" LIKE ? ESCAPE '\\') AND (\"Rating\" <> ?)))",
         {"Cab%", "Mer%", 80LL}},
        {"not ({CABERNET.WINERY} = \"x\")", "(NOT (\"Winery\" = ?))", {"x"}},
        // A quote doubled inside a text is one quote of the value.
        {"{cabernet.Winery} = \"Joe \"\"Big\"\" Wines\"",
         "(\"Winery\" = ?)",
         {"Joe \"Big\" Wines"}},
        {"{cabernet.Winery} = \"x' or 1=1 --\"", "(\"Winery\" = ?)", {"x' or 1=1 --"}},
    };
    for (const GoodFormula& good : cases) {
        const Compiled result = compiled(QString::fromUtf8(good.formula));
        EXPECT_EQ(result.sql, QString::fromUtf8(good.sql)) << good.formula;
        // Values reach the SQL only as parameters, so quotes or SQL-like text inside a value never
        // change the compiled string.
        EXPECT_EQ(result.params, good.params) << good.formula;
    }
}

TEST(SelectionFormula, ReadsBareNumbersAsTheNumberBoxesTakeThem) {
    const std::pair<const char*, QVariant> cases[] = {
        {"+9", 9LL},  {"9.", 9LL},  {" 9", 9LL}, {"-3", -3LL},
        {"9.5", 9.5}, {"9,5", 9.5}, {".5", 0.5},
    };
    // Each number follows "{cabernet.Rating}>". So "9,5" is read from "{cabernet.Rating}>9,5" and
    // yields the double 9.5, while "9." with nothing after the point yields the integer 9.
    for (const auto& [number, value] : cases) {
        const Compiled result =
            compiled(QStringLiteral("{cabernet.Rating}>") + QLatin1String(number));
        EXPECT_EQ(result.params, QVariantList{value}) << number;
    }
}

TEST(SelectionFormula, AnEmptyFormulaSelectsEveryBottle) {
    const db::Result<db::ExprPtr> tree = parseSelectionFormula(QStringLiteral("  "));
    ASSERT_TRUE(tree.ok());
    // Whitespace alone is not an error: it gives success with a null tree.
    EXPECT_EQ(*tree, nullptr);
}

struct BadFormula {
    const char* formula;
    const char* message;
};

TEST(SelectionFormula, RefusesWhatItCannotReadNamingThePosition) {
    // Positions count characters from 1. In the first case "{cabernet.Winery}" fills 1 to 17 and
    // "like" fills 19 to 22, so the opening quote sits at 24. A formula that ends early, such as
    // the 19 characters of "{cabernet.Rating} >", is reported at 20, one past its end.
    const BadFormula cases[] = {
        {"{cabernet.Winery} like \"Ch*",
         "The formula cannot be read at position 24: the text in quotes is not closed."},
        {"{cabernet.Winery} like \"Joe \"Big\" Wines*\"",
         "The formula cannot be read at position 30: \"And\", \"Or\" or the end was expected, "
         "not \"Big\"."},
        {"{cabernet.Owner} = \"x\"",
         "The formula names a field the cellar does not have at position 1: {cabernet.Owner}."},
        {"{wines.Winery} = \"x\"",
         "The formula names a field the cellar does not have at position 1: {wines.Winery}."},
        {"{cabernet.ID} = 1",
         "The formula names a field the cellar does not have at position 1: {cabernet.ID}."},
        {"{cabernet.Winery = \"x\"",
         "The formula cannot be read at position 1: the field has no closing \"}\"."},
        {"{cabernet.Rating} > 9_",
         "The formula cannot be read at position 21: \"9_\" is not a number."},
        // A letter after the digits begins a word, which must then be And or Or.
        {"{cabernet.Rating} > 9x",
         "The formula cannot be read at position 22: \"And\", \"Or\" or the end was expected, "
         "not \"x\"."},
        {"{cabernet.Rating} > 9.5.1",
         "The formula cannot be read at position 21: \"9.5.\" is not a number."},
        {"{cabernet.Rating} > 1e5",
         "The formula cannot be read at position 22: \"And\", \"Or\" or the end was expected, "
         "not \"e5\"."},
        {"{cabernet.Rating} >",
         "The formula cannot be read at position 20: a field, a text in "
         "quotes or a number was expected, not the end of the formula."},
        {"{cabernet.Rating} 90",
         "The formula cannot be read at position 19: a comparison such as "
         "\"=\" or like was expected, not \"90\"."},
        {"{cabernet.Winery} like 9",
         "The formula cannot be read at position 24: a text in quotes "
         "after like was expected, not \"9\"."},
        {"{cabernet.Winery} = 'x'",
         "The formula cannot be read at position 21: texts are written in double quotes."},
        {"{cabernet.Winery} = \"x\"; drop table cabernet",
         "The formula cannot be read at position 24: \";\" has no meaning here."},
        {"({cabernet.Rating} > 9",
         "The formula cannot be read at position 23: \")\" was expected, "
         "not the end of the formula."},
        // What a message quotes never acts on a terminal.
        {"{cabernet.Winery} = \x1b[31m",
         "The formula cannot be read at position 21: \"<U+001B>\" has no meaning here."},
        {"{cabernet.Rating} \"\x1b[2J\"",
         "The formula cannot be read at position 19: a comparison such as "
         "\"=\" or like was expected, not the text \"<U+001B>[2J\"."},
    };
    for (const BadFormula& bad : cases) {
        const db::Result<db::ExprPtr> tree = parseSelectionFormula(QString::fromUtf8(bad.formula));
        // ASSERT stops at the first formula that is wrongly accepted, since error() has nothing to
        // read then.
        ASSERT_FALSE(tree.ok()) << bad.formula;
        EXPECT_EQ(tree.error().message, QString::fromUtf8(bad.message)) << bad.formula;
    }
}

// Nesting and length are bounded as in the query language: within the bounds a formula
// reads, beyond them it is refused with its own message, never a crash.
TEST(SelectionFormula, NestingAndLengthAreBounded) {
    // Puts depth copies of word before one comparison and closes every parenthesis at the end. For
    // example, nested(2, "(") gives "(({cabernet.Rating} > 1))" and nested(2, "Not ") gives "Not
    // Not {cabernet.Rating} > 1".
    const auto nested = [](int depth, const QString& word) {
        QString text;
        for (int i = 0; i < depth; ++i) text += word;
        text += QStringLiteral("{cabernet.Rating} > 1");
        if (word == QStringLiteral("(")) text += QString(depth, u')');
        return text;
    };
    for (const QString& word : {QStringLiteral("("), QStringLiteral("Not ")}) {
        // Twelve levels are read and thirteen are not, so the bound is twelve, for parentheses and
        // Not alike.
        EXPECT_TRUE(parseSelectionFormula(nested(12, word)).ok()) << word.toStdString();
        const db::Result<db::ExprPtr> deep = parseSelectionFormula(nested(13, word));
        ASSERT_FALSE(deep.ok());
        EXPECT_TRUE(deep.error().message.contains("nested too deeply")) << word.toStdString();
        // A hundred thousand levels must come back as an error, not a crash.
        EXPECT_FALSE(parseSelectionFormula(nested(100'000, word)).ok());
    }
    QStringList comparisons;
    // 501 comparisons joined by Or are refused and the first 500 are read, so 500 is the most a
    // formula may hold.
    for (int i = 0; i < 501; ++i) comparisons << QStringLiteral("{cabernet.Rating} > %1").arg(i);
    const db::Result<db::ExprPtr> many = parseSelectionFormula(comparisons.join(" Or "));
    ASSERT_FALSE(many.ok());
    EXPECT_TRUE(many.error().message.contains("too many comparisons"));
    comparisons.removeLast();
    EXPECT_TRUE(parseSelectionFormula(comparisons.join(" Or ")).ok());
}

// A sort field is a + or - followed by one braced field. The column comes back in the catalogue's
// spelling, whatever case was written.
TEST(SortField, ReadsTheDirectionAndTheField) {
    const db::Result<SortField> up = parseSortField(QStringLiteral("+{cabernet.Year}"));
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up->column, QStringLiteral("Year"));
    EXPECT_FALSE(up->descending);
    const db::Result<SortField> down = parseSortField(QStringLiteral("-{CABERNET.rating}"));
    ASSERT_TRUE(down.ok());
    EXPECT_EQ(down->column, QStringLiteral("Rating"));
    EXPECT_TRUE(down->descending);
    // Refused in turn: no direction sign, an unknown field, trailing text, and a sign with no
    // field.
    for (const char* bad : {"{cabernet.Year}", "+{cabernet.Owner}", "+{cabernet.Year} x", "+"}) {
        EXPECT_FALSE(parseSortField(QLatin1String(bad)).ok()) << bad;
    }
}

}  // namespace
}  // namespace vt::reportengine
