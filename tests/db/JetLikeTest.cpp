#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QList>
#include <QStringList>
#include <optional>
#include <random>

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
    // A character is a code point: "?" takes an emoji written with two UTF-16 units
    {"🍷", "?", true},
    {"🍷🍷", "?", false},
    {"a🍷b", "a?b", true},
    {"🍷", "[🍷]", true},
    {"🍷", "[!a]", true},
    {"🍷", "??", false},
    // Case folds within every alphabet, but nothing beyond ASCII folds onto ASCII, as
    // in SQLite's LIKE
    {"σοφία", "ΣΟΦΊΑ", true},
    {"ς", "Σ", true},
    {"ẞ", "ß", true},
    {"straße", "STRASSE", false},
    {"ſ", "s", false},
    {"ſ", "S", false},
    {"ſ", "[s]", false},
    {"ſ", "[a-z]", false},
    {"\u212a", "k", false},
    {"\u212a", "K", false},
    {"\u212a", "\u212a", true},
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
        {"Beau**", QStringLiteral("Beau%")},
        {"\\**", QStringLiteral("\\\\%")},
        {"%**", QStringLiteral("\\%%")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(jetPatternToSqlLike(QString::fromUtf8(c.pattern)), c.like);
    }
}

TEST(JetLikeTest, LongPatternsAndNulStayWithOurMatcher) {
    EXPECT_EQ(jetPatternToSqlLike(QString(60'000, u'*')), QStringLiteral("%"));
    EXPECT_EQ(jetPatternToSqlLike(QString(kLongestSqlLikePattern, u'?')),
              QString(kLongestSqlLikePattern, u'_'));
    EXPECT_EQ(jetPatternToSqlLike(QString(kLongestSqlLikePattern + 1, u'?')), std::nullopt);
    EXPECT_EQ(jetPatternToSqlLike(QStringLiteral("a\0b")), std::nullopt);
    EXPECT_FALSE(jetLikeMatch(QStringLiteral("abc"), QString(60'000, u'?')));
    EXPECT_TRUE(jetLikeMatch(QString(30'000, u'x'), QString(30'000, u'?') + u'*'));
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

// One connection answering "value LIKE pattern" both ways: SQLite's LIKE on the
// translated pattern and vt_like on the pattern itself.
class LikeBench {
public:
    LikeBench() {
        sqlite3_open(":memory:", &db_);
        registerJetLike(db_);
        sqlite3_prepare_v2(db_, "SELECT ?1 LIKE ?2 ESCAPE '\\'", -1, &sqlLike_, nullptr);
        sqlite3_prepare_v2(db_, "SELECT vt_like(?1, ?2)", -1, &vtLike_, nullptr);
    }
    ~LikeBench() {
        sqlite3_finalize(sqlLike_);
        sqlite3_finalize(vtLike_);
        sqlite3_close(db_);
    }
    LikeBench(const LikeBench&) = delete;
    LikeBench& operator=(const LikeBench&) = delete;

    bool sqliteLike(const QString& value, const QString& pattern) {
        return ask(sqlLike_, value, pattern);
    }
    bool vtLike(const QString& value, const QString& pattern) {
        return ask(vtLike_, value, pattern);
    }

private:
    // Texts are bound whole, NUL characters included, as the data control binds them.
    static bool ask(sqlite3_stmt* statement, const QString& value, const QString& pattern) {
        sqlite3_reset(statement);
        sqlite3_bind_text16(statement, 1, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(statement, 2, pattern.utf16(), int(pattern.size() * 2),
                            SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        return sqlite3_column_int(statement, 0) == 1;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* sqlLike_ = nullptr;
    sqlite3_stmt* vtLike_ = nullptr;
};

QString codePoints(const QString& text) {
    QString shown;
    for (char32_t c : text.toUcs4())
        shown += QStringLiteral("U+%1 ").arg(uint(c), 4, 16, QChar(u'0'));
    return shown;
}

QString cutAtNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// Random values and patterns over letters that fold in tricky ways, emoji, digits,
// NUL and every character with a meaning in either pattern language: both paths and
// the matcher itself give one answer.
TEST(JetLikeTest, BothPathsAgreeOnRandomUnicode) {
    const QStringList alphabet = {"a",
                                  "A",
                                  "b",
                                  "s",
                                  "S",
                                  "ſ",
                                  "k",
                                  "K",
                                  "\u212a",
                                  "â",
                                  "Â",
                                  "ß",
                                  "ẞ",
                                  "σ",
                                  "Σ",
                                  "ς",
                                  "🍷",
                                  "1",
                                  "9",
                                  "%",
                                  "_",
                                  "\\",
                                  "]",
                                  "-",
                                  "!",
                                  " ",
                                  QString(QChar(0)),
                                  QString(QChar(0xd83c))};
    const QStringList wildcards = {"*", "?", "#", "[", "[!", "[a-z]", "[s]", "[]"};
    std::mt19937 random(20261213);
    auto pick = [&random](const QStringList& from) {
        return from[std::uniform_int_distribution<qsizetype>(0, from.size() - 1)(random)];
    };
    auto text = [&](int longest, bool withWildcards) {
        QString result;
        const int length = std::uniform_int_distribution<int>(0, longest)(random);
        for (int i = 0; i < length; ++i) {
            const bool wild =
                withWildcards && std::uniform_int_distribution<int>(0, 2)(random) == 0;
            result += pick(wild ? wildcards : alphabet);
        }
        return result;
    };
    LikeBench bench;
    int failures = 0;
    for (int round = 0; round < 20'000 && failures < 5; ++round) {
        const QString value = text(6, false);
        const QString pattern = text(5, true);
        const bool viaVtLike = bench.vtLike(value, pattern);
        const std::optional<QString> sqlPattern = jetPatternToSqlLike(pattern);
        // A lone surrogate is not Unicode; SQLite joins it with the unit after it, the same
        // way for both of its paths, so only those two are compared then.
        const bool direct = value.isValidUtf16() && pattern.isValidUtf16()
                                ? jetLikeMatch(cutAtNul(value), cutAtNul(pattern))
                                : viaVtLike;
        const bool agree = direct == viaVtLike &&
                           (!sqlPattern || bench.sqliteLike(value, *sqlPattern) == viaVtLike);
        if (!agree) {
            ++failures;
            ADD_FAILURE() << "value " << codePoints(value).toStdString() << "pattern "
                          << codePoints(pattern).toStdString() << "matcher " << direct
                          << " vt_like " << viaVtLike;
        }
    }
}

}  // namespace
}  // namespace vt::db
