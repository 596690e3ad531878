#pragma once

#include <QString>
#include <QStringView>
#include <optional>

struct sqlite3;

namespace vt::db {

// The name of the SQL function that matches like patterns of the query language:
// vt_like(value, pattern) is 1 or 0, and NULL when either argument is NULL, so that a
// row with an empty column is found neither by "like" nor by "not like".
inline constexpr const char* kJetLikeFunction = "vt_like";

// Matches a whole value against a like pattern of the query language, without regard to
// case (letters of every alphabet): "*" any run of characters, "?" one character, "#" one
// digit, "[abc]" one of the listed characters, "[a-z]" one of a range, "[!abc]" one
// character not listed. "*", "?", "#" and "[" stand for themselves inside a list. A "["
// without its "]" is an ordinary character; "[]" stands for no character at all.
bool jetLikeMatch(QStringView value, QStringView pattern);

// The same pattern for SQLite's own LIKE with "\" as its ESCAPE character, when LIKE
// gives the same answer: the pattern uses only "*", "?" and plain ASCII characters
// ("%", "_" and "\" are escaped). nullopt for patterns with "#" or lists, and for
// patterns with characters beyond ASCII, whose case SQLite's LIKE does not fold.
std::optional<QString> jetPatternToSqlLike(QStringView pattern);

// Registers vt_like on a connection as a deterministic function. Returns SQLite's result code.
int registerJetLike(sqlite3* connection);

}  // namespace vt::db
