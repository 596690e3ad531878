/*
 * Turns a report's selection formula into a query expression tree in two passes. A Lexer cuts the
 * text into tokens and resolves each braced field against the catalog as it goes; a Parser then
 * builds the tree from that token list by recursive descent. The lexer ends its list with one End
 * token, so the parser can read the current token without bounds checks and can report "the end of
 * the formula". Both passes stop at the first problem and return it as a db::Error that carries
 * the 1-based position. parseSortField reuses the lexer to read one signed field.
 */
#include "reportengine/Formula.h"

#include <optional>
#include <vector>

#include "data/Cellar.h"
#include "db/Lexer.h"
#include "db/Query.h"

namespace vt::reportengine {

namespace {

// Word covers both keywords (And, Or, Not, like) and any other run of letters; the parser tells
// them apart by comparing the text without regard to case.
enum class TokenKind { Field, Text, Number, Word, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int position = 0;  // 1-based
    QString text;      // Field: the column; Text: the value; Word, Symbol: as typed
    // Set only for Number tokens: a qlonglong when the digits are whole and fit, else a double.
    QVariant number;
};

// Every syntax fault of the lexer and the parser goes through here, so all messages share one form
// and carry db::ErrSyntax; only an unknown field uses db::ErrUnknownName instead.
db::Error formulaError(int position, const QString& detail) {
    return {
        db::ErrSyntax,
        QStringLiteral("The formula cannot be read at position %1: %2.").arg(position).arg(detail)};
}

class Lexer {
public:
    // Holds references only, so the text and the catalog must outlive the lexer; each caller
    // builds it and calls tokens() within one expression.
    Lexer(const QString& text, const db::Catalog& catalog) : text_(text), catalog_(catalog) {}

    db::Result<std::vector<Token>> tokens() {
        std::vector<Token> tokens;
        for (;;) {
            while (at_ < text_.size() && text_[at_].isSpace()) ++at_;
            if (at_ >= text_.size()) break;
            db::Result<Token> token = next();
            if (!token) return token.error();
            tokens.push_back(*token);
        }
        // The End token stands one past the last character: a 5-character formula gets End at
        // position 6, which messages show as the place where more was expected.
        tokens.push_back({TokenKind::End, int(text_.size()) + 1, {}, {}});
        return tokens;
    }

private:
    int position() const { return int(at_) + 1; }
    // Past the end this gives a null QChar, which no test below takes as a digit, letter, sign or
    // symbol, so the scanning loops stop there without their own bounds checks.
    QChar peek(qsizetype ahead = 0) const {
        return at_ + ahead < text_.size() ? text_[at_ + ahead] : QChar();
    }
    static bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    // A comma counts as a decimal point, so "9,5" reads as 9.5; number() rewrites it as '.' before
    // converting.
    static bool isDecimalPoint(QChar c) { return c == u'.' || c == u','; }

    // A sign starts a number only when a digit, or a point and then a digit, follows it: "-5" and
    // "-.5" are numbers, while a lone "-" falls through to symbol(), which rejects it.
    bool startsNumber() const {
        qsizetype ahead = (peek() == u'+' || peek() == u'-') ? 1 : 0;
        if (isDigit(peek(ahead))) return true;
        return isDecimalPoint(peek(ahead)) && isDigit(peek(ahead + 1));
    }

    // Order matters: signs and digits are tried as a number before letters are tried as a word,
    // and anything unmatched reaches symbol(), which returns the error for characters with no
    // meaning.
    db::Result<Token> next() {
        const QChar c = peek();
        if (c == u'{') return field();
        if (c == u'"') return text();
        if (startsNumber()) return number();
        if (c.isLetter()) return word();
        return symbol();
    }

    // Reads {table.column}. The table part must equal the catalog's table without regard to case,
    // and the column part is looked up with catalog_.column; the token keeps the spelling that
    // lookup returns. Without a dot, both parts are empty. A mismatch returns ErrUnknownName and
    // names the whole braced text.
    db::Result<Token> field() {
        const int start = position();
        // The first closing brace ends the field, so a brace cannot appear inside a field
        // reference.
        const qsizetype close = text_.indexOf(u'}', at_);
        if (close < 0) return formulaError(start, QStringLiteral("the field has no closing \"}\""));
        const QString inside = text_.mid(at_ + 1, close - at_ - 1).trimmed();
        const QString reference = text_.mid(at_, close - at_ + 1);
        at_ = close + 1;
        const qsizetype dot = inside.indexOf(u'.');
        const QString table = dot < 0 ? QString() : inside.left(dot).trimmed();
        const QString column = catalog_.column(dot < 0 ? QString() : inside.mid(dot + 1).trimmed());
        if (table.compare(catalog_.table, Qt::CaseInsensitive) != 0 || column.isEmpty()) {
            return db::Error{db::ErrUnknownName,
                             QStringLiteral("The formula names a field the cellar does not have "
                                            "at position %1: %2.")
                                 .arg(start)
                                 .arg(db::visibleText(reference))};
        }
        return Token{TokenKind::Field, start, column, {}};
    }

    // A doubled quote stands for one quote: for "a""b" the loop skips the first quote of the pair
    // and appends the second, giving a"b. A single quote ends the text, and the step after the
    // loop moves past it.
    db::Result<Token> text() {
        const int start = position();
        QString value;
        ++at_;
        for (;;) {
            if (at_ >= text_.size()) {
                return formulaError(start, QStringLiteral("the text in quotes is not closed"));
            }
            if (text_[at_] == u'"') {
                if (peek(1) != u'"') break;
                ++at_;
            }
            value += text_[at_++];
        }
        ++at_;
        return Token{TokenKind::Text, start, value, {}};
    }

    db::Result<Token> number() {
        const int start = position();
        QString digits;
        if (peek() == u'+' || peek() == u'-') digits += text_[at_++];
        bool pointSeen = false;
        // Collects digits with at most one decimal point. A second point stops the loop and is
        // then rejected below.
        while (isDigit(peek()) || (!pointSeen && isDecimalPoint(peek()))) {
            pointSeen = pointSeen || isDecimalPoint(peek());
            digits += isDecimalPoint(peek()) ? u'.' : text_[at_];
            ++at_;
        }
        // A letter right after the digits begins the next word: the report dialog writes
        // its criteria without blanks, so "90Or" is the number 90 and the word Or.
        const bool runsOn = (peek().isNumber() && !peek().isLetter()) || peek() == u'_';
        // The number is unreadable when a number character that is not a letter, an underscore or
        // a further point follows it, as in "90_" or "9.5.1"; the message quotes the text up to
        // and including that character.
        if (runsOn || isDecimalPoint(peek())) {
            return formulaError(start,
                                QStringLiteral("\"%1\" is not a number")
                                    .arg(db::visibleText(text_.mid(start - 1, at_ - start + 2))));
        }
        // "9." becomes "9", and "+9" becomes "9"; a leading minus is kept for the conversion.
        if (digits.endsWith(u'.')) digits.chop(1);
        if (digits.startsWith(u'+')) digits.remove(0, 1);
        bool whole = false;
        // Without a point the digits are tried as a 64-bit integer. When they overflow, whole
        // stays false and the value falls back to a double. With a point the value is always a
        // double, so "9." gives 9.0 and not the integer 9.
        const qlonglong integer = pointSeen ? 0 : digits.toLongLong(&whole);
        QVariant value = whole ? QVariant(integer) : QVariant(digits.toDouble());
        return Token{TokenKind::Number, start, digits, value};
    }

    // Any run that starts with a letter and goes on with letters, digits or underscores; the
    // parser rejects the words it does not expect.
    db::Result<Token> word() {
        const int start = position();
        QString letters;
        while (peek().isLetterOrNumber() || peek() == u'_') letters += text_[at_++];
        return Token{TokenKind::Word, start, letters, {}};
    }

    db::Result<Token> symbol() {
        const int start = position();
        // Two-character operators are tried first, so that "<=" is not read as "<" followed by
        // "=".
        for (const char* two : {"<>", "<=", ">="}) {
            if (QStringView(text_).mid(at_, 2) == QLatin1String(two)) {
                at_ += 2;
                return Token{TokenKind::Symbol, start, QLatin1String(two), {}};
            }
        }
        const QChar c = peek();
        if (QStringLiteral("=<>()").contains(c)) {
            ++at_;
            return Token{TokenKind::Symbol, start, QString(c), {}};
        }
        // An apostrophe gets its own hint because it is the likeliest mistake for a quote.
        if (c == u'\'') {
            return formulaError(start, QStringLiteral("texts are written in double quotes"));
        }
        return formulaError(
            start, QStringLiteral("\"%1\" has no meaning here").arg(db::visibleText(QString(c))));
    }

    const QString& text_;
    const db::Catalog& catalog_;
    qsizetype at_ = 0;
};

// Only Symbol tokens can name a comparison; their text is looked up with db::compareOpNamed, and
// an empty result means the token is no comparison.
std::optional<db::CompareOp> compareOpOf(const Token& token) {
    if (token.kind != TokenKind::Symbol) return std::nullopt;
    return db::compareOpNamed(token.text);
}

// Words, Symbols and Numbers fall to the default and are shown as their text in quotes; for a
// Number that is the digits after the sign and point were normalised.
QString describe(const Token& token) {
    switch (token.kind) {
        case TokenKind::End:
            return QStringLiteral("the end of the formula");
        case TokenKind::Text:
            return QStringLiteral("the text \"%1\"").arg(db::visibleText(token.text));
        case TokenKind::Field:
            return QStringLiteral("the field %1").arg(db::visibleText(token.text));
        default:
            return QStringLiteral("\"%1\"").arg(db::visibleText(token.text));
    }
}

// Recursive descent: Or binds loosest, then And, then Not, then one comparison.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // After the whole condition only the End token may remain, so a second comparison without And
    // or Or before it is reported here.
    db::Result<db::ExprPtr> formula() {
        db::Result<db::ExprPtr> condition = either();
        if (!condition) return condition;
        if (current().kind != TokenKind::End) return expected("\"And\", \"Or\" or the end");
        return condition;
    }

private:
    // at_ never moves past the End token, because every advance follows a check that the current
    // token is something other than End.
    const Token& current() const { return tokens_[at_]; }
    bool isWord(const char* word) const {
        return current().kind == TokenKind::Word &&
               current().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char* symbol) const {
        return current().kind == TokenKind::Symbol && current().text == QLatin1String(symbol);
    }

    db::Error expected(const char* what) const {
        return formulaError(current().position, QStringLiteral("%1 was expected, not %2")
                                                    .arg(QLatin1String(what), describe(current())));
    }

    // Or is read from And-joined parts, and And from negations, which gives Or the loosest
    // binding.
    db::Result<db::ExprPtr> either() { return joined("or", &Parser::both, &db::Expr::either); }

    db::Result<db::ExprPtr> both() { return joined("and", &Parser::negation, &db::Expr::both); }

    // Operands read by `read` and joined by `word` ("or", "and"), from the left.
    db::Result<db::ExprPtr> joined(const char* word, db::Result<db::ExprPtr> (Parser::*read)(),
                                   db::ExprPtr (*join)(db::ExprPtr, db::ExprPtr, int)) {
        // Joins from the left: "a Or b Or c" becomes either(either(a, b), c), and each node
        // carries the position of its own keyword. The loop also stops once the left side has
        // failed, and that error is returned.
        db::Result<db::ExprPtr> left = (this->*read)();
        while (left && isWord(word)) {
            const int position = tokens_[at_++].position;
            db::Result<db::ExprPtr> right = (this->*read)();
            if (!right) return right;
            left = join(*left, *right, position);
        }
        return left;
    }

    // Parentheses and "Not"s open at once are bounded as in the query language, so that no
    // formula can run the parser's stack out or make SQL that SQLite refuses to parse.
    std::optional<db::Error> deeper(int position) {
        // Counts one more open level. Callers take it back once the inner part has returned, so
        // depth_ counts only the levels still open.
        if (++depth_ <= db::limits::kDeepestNesting) return std::nullopt;
        return formulaError(position, QStringLiteral("it is nested too deeply: at most %1 "
                                                     "parentheses and \"Not\"s open at once")
                                          .arg(db::limits::kDeepestNesting));
    }

    db::Result<db::ExprPtr> negation() {
        if (!isWord("not")) return primary();
        const int position = tokens_[at_++].position;
        if (std::optional<db::Error> tooDeep = deeper(position)) return *tooDeep;
        // Each further Not recurses, so "Not Not a" opens two levels.
        db::Result<db::ExprPtr> operand = negation();
        --depth_;
        if (!operand) return operand;
        return db::Expr::negation(*operand, position);
    }

    db::Result<db::ExprPtr> primary() {
        if (!isSymbol("(")) return comparison();
        // The depth is checked at the parenthesis itself, so the error points at the "(" that went
        // one level too far.
        if (std::optional<db::Error> tooDeep = deeper(current().position)) return *tooDeep;
        ++at_;
        db::Result<db::ExprPtr> inner = either();
        --depth_;
        if (!inner) return inner;
        if (!isSymbol(")")) return expected("\")\"");
        ++at_;
        return inner;
    }

    db::Result<db::ExprPtr> comparison() {
        // Unlike depth_, this counts every comparison in the whole formula, open or closed.
        if (++conditions_ > db::limits::kMostConditions) {
            return formulaError(current().position,
                                QStringLiteral("it has too many comparisons: at most %1")
                                    .arg(db::limits::kMostConditions));
        }
        db::Result<db::ExprPtr> left = operand();
        if (!left) return left;
        const Token& op = current();
        if (op.kind == TokenKind::Word && op.text.compare(u"like", Qt::CaseInsensitive) == 0) {
            ++at_;
            // The pattern is read only after a Text token is known to be current, so the operand()
            // call below always yields an expression.
            if (current().kind != TokenKind::Text) return expected("a text in quotes after like");
            db::Result<db::ExprPtr> pattern = operand();
            return db::Expr::like(*left, *pattern, false, op.position);
        }
        const std::optional<db::CompareOp> compare = compareOpOf(op);
        if (!compare) return expected("a comparison such as \"=\" or like");
        ++at_;
        db::Result<db::ExprPtr> right = operand();
        if (!right) return right;
        return db::Expr::compare(*compare, *left, *right, op.position);
    }

    // The token is taken by reference before at_ moves; tokens_ is never changed while parsing, so
    // the reference stays valid.
    db::Result<db::ExprPtr> operand() {
        const Token& token = tokens_[at_];
        switch (token.kind) {
            case TokenKind::Field:
                ++at_;
                return db::Expr::column(token.text, token.position);
            case TokenKind::Text:
                ++at_;
                return db::Expr::text(token.text, token.position);
            case TokenKind::Number:
                ++at_;
                return db::Expr::number(token.number, token.position);
            default:
                return expected("a field, a text in quotes or a number");
        }
    }

    std::vector<Token> tokens_;
    size_t at_ = 0;
    int depth_ = 0;       // parentheses and "Not"s open
    int conditions_ = 0;  // comparisons read so far
};

}  // namespace

// Blank text gives a null ExprPtr, which selects every bottle. The length is checked before
// lexing, so overlong text never reaches the lexer.
db::Result<db::ExprPtr> parseSelectionFormula(const QString& text, const db::Catalog& catalog) {
    if (text.trimmed().isEmpty()) return db::ExprPtr();
    if (text.size() > db::limits::kLongestText) {
        return db::Error{db::ErrSyntax, QStringLiteral("The formula is too long: at most %1 "
                                                       "characters.")
                                            .arg(db::limits::kLongestText)};
    }
    db::Result<std::vector<Token>> tokens = Lexer(text, catalog).tokens();
    if (!tokens) return tokens.error();
    return Parser(std::move(tokens).value()).formula();
}

// The sign is the first non-blank character, and the rest must lex to one Field token plus the End
// token, hence the size of 2. "- {cabernet.Year}" is read as descending, since blanks after the
// sign are skipped, while "+Year" fails because it lexes to a Word.
db::Result<SortField> parseSortField(const QString& text, const db::Catalog& catalog) {
    const QString trimmed = text.trimmed();
    const QChar sign = trimmed.isEmpty() ? QChar() : trimmed[0];
    if (sign != u'+' && sign != u'-') {
        return db::Error{db::ErrSyntax,
                         QStringLiteral("The sort field \"%1\" cannot be read: it begins with + "
                                        "or - and names a field such as {cabernet.Winery}.")
                             .arg(db::visibleText(text))};
    }
    db::Result<std::vector<Token>> tokens = Lexer(trimmed.mid(1), catalog).tokens();
    if (!tokens) return tokens.error();
    if (tokens->size() != 2 || tokens->front().kind != TokenKind::Field) {
        return db::Error{db::ErrSyntax,
                         QStringLiteral("The sort field \"%1\" cannot be read: after its + or - "
                                        "it names one field such as {cabernet.Winery}.")
                             .arg(db::visibleText(text))};
    }
    return SortField{tokens->front().text, sign == u'-'};
}

}  // namespace vt::reportengine
