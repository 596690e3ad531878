#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

#include "db/JetLike.h"

namespace vt::db {
namespace {

struct MatchCase {
    const char* value;
    const char* pattern;
    bool matches;
};

const MatchCase kMatches[] = {
    // "*" and "?", without regard to case
    {"Beaulieu", "Beau*", true},
    {"BEAULIEU", "beau*", true},
    {"Beau", "Beau*", true},
    {"Bea", "Beau*", false},
    {"Beaulieu", "Beau", false},
    {"", "*", true},
    {"", "", true},
    {"x", "", false},
    {"abc", "a?c", true},
    {"ac", "a?c", false},
    {"abcd", "a?c", false},
    // a "*" that must give back characters it took
    {"abcabd", "*abd", true},
    {"mississippi", "m*iss*ppi", true},
    {"mississippi", "*sip*", true},
    {"mississippi", "m*x*", false},
    {"ab", "a**b", true},
    // "#": one digit
    {"1992", "19#2", true},
    {"19x2", "19#2", false},
    {"192", "19#2", false},
    // lists, ranges and negated lists
    {"b", "[abc]", true},
    {"B", "[abc]", true},
    {"d", "[abc]", false},
    {"q", "[a-z]", true},
    {"Q", "[a-z]", true},
    {"5", "[a-z]", false},
    {"A7", "[A-C][0-9]", true},
    {"d", "[!abc]", true},
    {"A", "[!abc]", false},
    {"", "[!abc]", false},
    {"-", "[a-]", true},
    {"-", "[-a]", true},
    // special characters stand for themselves inside a list
    {"a*b", "a[*]b", true},
    {"axb", "a[*]b", false},
    {"?", "[?]", true},
    {"x", "[?]", false},
    {"#", "[#]", true},
    {"[", "[[]", true},
    // a "[" never closed is a character; "[]" is no character at all
    {"[x", "[x", true},
    {"ab", "a[]b", true},
    // letters beyond ASCII
    {"Château Latour", "CHÂTEAU*", true},
    {"ÉCOLE", "école", true},
    {"Chateau", "Château", false},
    {"é", "[à-ÿ]", true},
    {"É", "[à-ÿ]", true},
    // SQL's own wildcards are ordinary characters
    {"100% Pure", "100%*", true},
    {"1000 Pure", "100%*", false},
    {"a_b", "a_b", true},
    {"axb", "a_b", false},
    {"C:\\wine", "C:\\*", true},
    {"C:wine", "C:\\*", false},
};

TEST(JetLikeTest, MatchesWholeValuesAgainstPatterns) {
    for (const MatchCase& c : kMatches) {
        SCOPED_TRACE(std::string(c.value) + " like " + c.pattern);
        EXPECT_EQ(jetLikeMatch(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)),
                  c.matches);
    }
}

TEST(JetLikeTest, SqlLikePatternOnlyWhereSqliteAnswersTheSame) {
    const struct {
        const char* pattern;
        std::optional<QString> like;
    } cases[] = {
        {"Beau*", QStringLiteral("Beau%")},
        {"a?c*", QStringLiteral("a_c%")},
        {"100%*", QStringLiteral("100\\%%")},
        {"A_*", QStringLiteral("A\\_%")},
        {"C:\\*", QStringLiteral("C:\\\\%")},
        {"x]", QStringLiteral("x]")},
        {"", QStringLiteral("")},
        {"19#2", std::nullopt},
        {"[AB]*", std::nullopt},
        {"Beau[", std::nullopt},
        {"Château*", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(jetPatternToSqlLike(QString::fromUtf8(c.pattern)), c.like);
    }
}

// SQLite's LIKE with the translated pattern and vt_like must agree on every case above
// that translates, and vt_like must agree with the matcher on all of them.
TEST(JetLikeTest, SqliteLikeAndVtLikeAgreeWithTheMatcher) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(registerJetLike(db), SQLITE_OK);
    sqlite3_stmt* sqlLike = nullptr;
    sqlite3_stmt* vtLike = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 LIKE ?2 ESCAPE '\\'", -1, &sqlLike, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT vt_like(?1, ?2)", -1, &vtLike, nullptr), SQLITE_OK);
    auto ask = [](sqlite3_stmt* statement, const QByteArray& value, const QByteArray& pattern) {
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        return sqlite3_column_int(statement, 0) == 1;
    };
    for (const MatchCase& c : kMatches) {
        SCOPED_TRACE(std::string(c.value) + " like " + c.pattern);
        EXPECT_EQ(ask(vtLike, c.value, c.pattern), c.matches);
        if (auto like = jetPatternToSqlLike(QString::fromUtf8(c.pattern))) {
            EXPECT_EQ(ask(sqlLike, c.value, like->toUtf8()), c.matches) << like->toStdString();
        }
    }
    // An empty column is neither like nor not like anything.
    sqlite3_reset(vtLike);
    sqlite3_bind_null(vtLike, 1);
    sqlite3_bind_text(vtLike, 2, "*", 1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(vtLike), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(vtLike, 0), SQLITE_NULL);
    sqlite3_finalize(sqlLike);
    sqlite3_finalize(vtLike);
    sqlite3_close(db);
}

}  // namespace
}  // namespace vt::db
