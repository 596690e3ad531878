#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <vector>

#include "db/Error.h"

namespace vt::db {

enum class TokenKind {
    Word,         // a keyword or a bare name: letters, digits and "_", not starting with a digit
    BracketName,  // a name in brackets, [Winery]
    Text,         // a string literal in double or single quotes
    Number,       // digits, with an optional decimal part
    Symbol,       // = < > <> <= >= ( ) , . * ; + -
    End,          // after the last token
};

struct Token {
    TokenKind kind = TokenKind::End;
    int position = 0;  // 1-based character position of the first character
    QString source;    // the characters as typed
    QString text;      // Word: the word; BracketName: the name inside; Text: the value
    QVariant number;   // Number: a qlonglong, or a double when it has a decimal part or is huge

    bool isWord(QStringView word) const;  // without regard to case
    bool isSymbol(QStringView symbol) const;
    bool isName() const;  // a word that is no keyword, or a bracketed name
};

// True for the words of the query language that can never name a column or table.
bool isKeyword(QStringView word);

// Splits a query text into tokens; the last one is End. Tokens may touch without
// blanks ("like"Beau*"order"). Fails on a text longer than limits::kLongestText, a
// character the language does not use, an unclosed quote and an unclosed bracket.
Result<std::vector<Token>> tokenize(const QString& text);

// "Syntax error at position <position>: <detail>"
Error syntaxError(int position, const QString& detail);

// "The query text <what> at position <position>: at most <most>", for a text beyond
// one of the limits of the query language.
Error limitError(const QString& what, int position, const QString& most);

// Typed text as a message may quote it: control, format and other invisible characters
// as <U+001B>, so that nothing typed can move a terminal's cursor, recolour it or reorder
// the message around it; shortened to at most kLongestQuote characters and "…".
inline constexpr int kLongestQuote = 40;
QString visibleText(QStringView text);

}  // namespace vt::db
