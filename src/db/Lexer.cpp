/*
 * Splits query text into tokens (words, numbers, quoted texts, bracketed names and a fixed set of
 * symbols), each with its source text and a position counted from 1, and closes the list with an
 * end token one past the text. Scanner walks the text once with at_ as its cursor; each reader
 * moves at_ past its token, and the first failure stores an Error and ends the run. Keywords are
 * recognised without regard to case. Error messages build on syntaxError and limitError, and
 * visibleText shows unprintable characters as code points, cut to kLongestQuote.
 */
#include "db/Lexer.h"

#include <array>
#include <optional>

#include "db/Query.h"

namespace vt::db {

namespace {

// A word in this list is never a name, whatever its case.
constexpr std::array kKeywords = {u"select", u"from", u"where", u"order", u"by", u"asc", u"desc",
                                  u"and",    u"or",   u"not",   u"like",  u"is", u"null"};

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_';
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}
// ASCII digits only: a digit of another script starts no number, though isWordPart accepts it
// inside a word.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

class Scanner {
public:
    explicit Scanner(const QString& text) : text_(text) {}

    Result<std::vector<Token>> run() {
        // The error points at the first character past the limit.
        if (text_.size() > limits::kLongestText) {
            return limitError(QStringLiteral("is too long"), limits::kLongestText + 1,
                              QStringLiteral("%1 characters").arg(limits::kLongestText));
        }
        std::vector<Token> tokens;
        while (skipBlanks()) {
            auto token = next();
            // next() gives none only after fail() has set error_.
            if (!token) return *error_;
            tokens.push_back(std::move(*token));
        }
        Token end;
        // An error at the end of the text thus points just after its last character.
        end.position = static_cast<int>(text_.size()) + 1;
        tokens.push_back(end);
        return tokens;
    }

private:
    // Moves past blanks and line breaks; false at the end of the text.
    bool skipBlanks() {
        while (at_ < text_.size() && text_[at_].isSpace()) ++at_;
        return at_ < text_.size();
    }

    std::optional<Token> next() {
        const QChar c = text_[at_];
        if (isWordStart(c)) return word();
        if (isDigit(c)) return number();
        if (c == u'"' || c == u'\'') return quoted(c);
        if (c == u'[') return bracketName();
        return symbol();
    }

    Token make(TokenKind kind, qsizetype start) const {
        Token token;
        token.kind = kind;
        // Example: a token starting at index 0 stands at position 1.
        token.position = static_cast<int>(start) + 1;
        token.source = text_.mid(start, at_ - start);
        return token;
    }

    Token word() {
        const qsizetype start = at_;
        while (at_ < text_.size() && isWordPart(text_[at_])) ++at_;
        Token token = make(TokenKind::Word, start);
        // A word's text is its source as typed; keywords are told apart later, by isKeyword.
        token.text = token.source;
        return token;
    }

    Token number() {
        const qsizetype start = at_;
        skipDigits();
        bool decimal = false;
        // A dot belongs to the number only when a digit follows: "1.5" is one number, while "1."
        // is the number 1 and then the symbol ".".
        if (at_ + 1 < text_.size() && text_[at_] == u'.' && isDigit(text_[at_ + 1])) {
            decimal = true;
            ++at_;
            skipDigits();
        }
        Token token = make(TokenKind::Number, start);
        bool fits = false;
        // Example: "42" fits and stays the integer 42; "99999999999999999999" overflows qlonglong
        // and becomes a double, as does any decimal such as "1.5".
        const qlonglong whole = decimal ? 0 : token.source.toLongLong(&fits);
        token.number = fits ? QVariant(whole) : QVariant(token.source.toDouble());
        return token;
    }

    void skipDigits() {
        while (at_ < text_.size() && isDigit(text_[at_])) ++at_;
    }

    // A literal between quotes; the quote doubled stands for itself.
    std::optional<Token> quoted(QChar quote) {
        // The position is that of the opening quote, which the cursor then passes.
        const qsizetype start = at_++;
        QString value;
        for (;;) {
            if (at_ >= text_.size()) {
                return fail(
                    start,
                    QStringLiteral("the quote %1 opens a text that is never closed").arg(quote));
            }
            if (text_[at_] == quote) {
                // Example: 'it''s' gives the text it's.
                if (at_ + 1 < text_.size() && text_[at_ + 1] == quote) {
                    value += quote;
                    at_ += 2;
                    continue;
                }
                ++at_;
                break;
            }
            value += text_[at_++];
        }
        Token token = make(TokenKind::Text, start);
        token.text = value;
        return token;
    }

    std::optional<Token> bracketName() {
        const qsizetype start = at_;
        // Brackets neither nest nor escape: the name ends at the first "]".
        const qsizetype close = text_.indexOf(u']', start + 1);
        if (close < 0) {
            return fail(start, QStringLiteral("the bracket [ opens a name that is never closed"));
        }
        at_ = close + 1;
        Token token = make(TokenKind::BracketName, start);
        token.text = text_.mid(start + 1, close - start - 1);
        return token;
    }

    std::optional<Token> symbol() {
        const qsizetype start = at_;
        const QChar c = text_[at_++];
        const QChar following = at_ < text_.size() ? text_[at_] : QChar();
        // The two-character symbols are "<>", "<=" and ">="; any other pair reads as two symbols.
        if (c == u'<' && (following == u'>' || following == u'=')) {
            ++at_;
        } else if (c == u'>' && following == u'=') {
            ++at_;
        } else if (!QStringView(u"=<>(),.*;+-").contains(c)) {
            // The whole character, also where it takes two UTF-16 units
            const qsizetype width = c.isHighSurrogate() && following.isLowSurrogate() ? 2 : 1;
            return fail(start, QStringLiteral("the character \"%1\" is not understood")
                                   .arg(visibleText(QStringView(text_).mid(start, width))));
        }
        // The token's source is the symbol itself, which isSymbol compares exactly.
        return make(TokenKind::Symbol, start);
    }

    std::optional<Token> fail(qsizetype start, const QString& detail) {
        error_ = syntaxError(static_cast<int>(start) + 1, detail);
        return std::nullopt;
    }

    const QString& text_;
    qsizetype at_ = 0;
    std::optional<Error> error_;
};

}  // namespace

bool Token::isWord(QStringView word) const {
    // For a word, text equals source, so the comparison ignores only case.
    return kind == TokenKind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(QStringView symbol) const {
    return kind == TokenKind::Symbol && source == symbol;
}

bool Token::isName() const {
    // A bracketed name stays a name even when it spells a keyword, such as [order].
    return kind == TokenKind::BracketName || (kind == TokenKind::Word && !isKeyword(text));
}

bool isKeyword(QStringView word) {
    for (const char16_t* keyword : kKeywords) {
        if (word.compare(QStringView(keyword), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

Result<std::vector<Token>> tokenize(const QString& text) {
    return Scanner(text).run();
}

Error syntaxError(int position, const QString& detail) {
    return {ErrSyntax, QStringLiteral("Syntax error at position %1: %2").arg(position).arg(detail)};
}

Error limitError(const QString& what, int position, const QString& most) {
    return {ErrSyntax, QStringLiteral("The query text %1 at position %2: at most %3")
                           .arg(what)
                           .arg(position)
                           .arg(most)};
}

namespace {
// Line and paragraph separators print, but break a line where none was typed.
bool showsAsItself(char32_t c) {
    return QChar::isPrint(c) && QChar::category(c) != QChar::Separator_Line &&
           QChar::category(c) != QChar::Separator_Paragraph;
}
}  // namespace

QString visibleText(QStringView text) {
    QString shown;
    for (qsizetype at = 0; at < text.size();) {
        // A lone surrogate is taken as one unit and, not being printable, is shown by its code.
        const bool pair =
            text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : char32_t(text[at].unicode());
        const QString piece =
            showsAsItself(c)
                ? text.mid(at, width).toString()
                : QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        // The text stops before a piece that would pass kLongestQuote, so neither a pair nor a
        // code is cut.
        if (shown.size() + piece.size() > kLongestQuote) return shown + u'…';
        shown += piece;
        at += width;
    }
    return shown;
}

}  // namespace vt::db
