#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

struct sqlite3;

namespace vt::db {

// The name of the SQL function that matches like patterns of the query language:
// vt_like(value, pattern) is 1 or 0, and NULL when either argument is NULL, so that a
// row with an empty column is found neither by "like" nor by "not like". Like SQLite's
// own LIKE, it reads each text up to its first NUL character.
inline constexpr const char* kJetLikeFunction = "vt_like";

// Beyond this many characters a translated pattern goes to vt_like rather than to
// SQLite's LIKE, which refuses patterns over 50,000 bytes and gains nothing from long ones.
inline constexpr int kLongestSqlLikePattern = 1000;

// A like pattern of the query language, read once and matched against many values.
// "*" any run of characters, "?" one character, "#" one digit, "[abc]" one of the listed
// characters, "[a-z]" one of a range, "[!abc]" one character not listed. "*", "?", "#"
// and "[" stand for themselves inside a list. A "[" without its "]" is an ordinary
// character; "[]" stands for no character at all. A character is a Unicode code point
// (an emoji written with two UTF-16 units is one). Letters of every alphabet match
// without regard to case by Unicode's simple case folding, except that no character
// beyond ASCII folds onto an ASCII one ("ſ" is not "s", the Kelvin sign is not "k"):
// SQLite's LIKE folds ASCII alone, and both must give one answer for every pattern.
class LikePattern {
public:
    explicit LikePattern(QStringView pattern);

    bool matches(QStringView value) const;

private:
    struct Range {
        char32_t low;  // folded
        char32_t high;
    };
    struct Element {
        enum class Kind { AnyRun, OneCharacter, Digit, Character, List };
        explicit Element(Kind elementKind, char32_t foldedCharacter = 0)
            : kind(elementKind), character(foldedCharacter) {}

        Kind kind;
        char32_t character;         // Character: folded
        std::vector<Range> ranges;  // List: single characters are ranges of one
        bool negated = false;       // List: "[!...]"
        bool accepts(char32_t c) const;
    };

    void appendList(QStringView list);

    std::vector<Element> elements_;  // runs of "*" kept as one, "[]" left out
    qsizetype shortestMatch_ = 0;    // characters any matching value has at least
};

// Matches a whole value against a like pattern of the query language (see LikePattern).
bool jetLikeMatch(QStringView value, QStringView pattern);

// The same pattern for SQLite's own LIKE with "\" as its ESCAPE character, when LIKE
// gives the same answer: the pattern uses only "*", "?" and plain ASCII characters but
// NUL ("%", "_" and "\" are escaped, runs of "*" become one "%") and is at most
// kLongestSqlLikePattern long. nullopt for patterns with "#" or lists, and for patterns
// with characters beyond ASCII, whose case SQLite's LIKE does not fold.
std::optional<QString> jetPatternToSqlLike(QStringView pattern);

// Registers vt_like on a connection as a deterministic function. Returns SQLite's result code.
int registerJetLike(sqlite3* connection);

}  // namespace vt::db
