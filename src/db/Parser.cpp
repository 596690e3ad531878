/*
 * Parses query text, through tokenize(), into a RecordSource or into a lone condition, checking
 * each table, stored query and column name against a Catalog. A Parser walks the tokens with a
 * single index at_. Precedence runs from "or" down through "and", "not" and a predicate (a
 * comparison, like or "is null") to a value, and a parenthesized value starts again at "or". The
 * first error is stored in error_, and every parse function then returns null or nullopt, which
 * its caller passes up. Counters enforce the nesting, condition and order-term limits while
 * parsing.
 */
#include "db/Parser.h"

#include <optional>
#include <utility>
#include <vector>

#include "db/Lexer.h"
#include "db/Query.h"

namespace vt::db {

namespace {

const QString kComparison = QStringLiteral("a comparison such as \"=\" or \"like\"");

// Only Symbol tokens can be comparison operators; a "like" is a Word and is handled separately in
// predicate().
std::optional<CompareOp> compareOpOf(const Token& token) {
    if (token.kind != TokenKind::Symbol) return std::nullopt;
    return compareOpNamed(token.source);
}

// How a token is named in a message: a literal as typed (its quotes show what it is),
// anything else in double quotes.
QString describe(const Token& token) {
    if (token.kind == TokenKind::End) return QStringLiteral("end of text");
    if (token.kind == TokenKind::Text) return visibleText(token.source);
    return QStringLiteral("\"%1\"").arg(visibleText(token.source));
}

// Quotes token.text, so a bracketed name appears without its brackets.
Error unknownName(const QString& what, const Token& token) {
    return {ErrUnknownName, QStringLiteral("Unknown %1 \"%2\" at position %3")
                                .arg(what, visibleText(token.text))
                                .arg(token.position)};
}

// Recursive descent over the tokens. Each parse function returns null after it has
// recorded the first error; callers pass the null on. Recursion goes one level deeper
// only at "(" and "not", which the nesting limit bounds; chains of "and" and "or" are
// loops.
class Parser {
public:
    Parser(std::vector<Token> tokens, const Catalog& catalog)
        : tokens_(std::move(tokens)), catalog_(catalog) {}

    std::optional<RecordSource> recordSource() {
        if (current().isWord(u"select")) return select();
        if (current().isName()) return namedSource();
        fail(QStringLiteral("\"select\" or the name of a table or stored query"));
        return std::nullopt;
    }

    // A condition that parsed but left tokens behind is discarded, because the error is then set.
    ExprPtr wholeCondition() {
        ExprPtr condition = conditionClause();
        if (condition && !atEnd()) fail(QStringLiteral("\"and\", \"or\" or end of text"));
        return error_ ? nullptr : condition;
    }

    // Only valid after a parse function has returned null or nullopt, which happens only once
    // error_ holds a value.
    const Error& error() const { return *error_; }

private:
    // at_ never moves past the End token that tokenize() puts last, because End matches no word,
    // name or symbol that would be consumed.
    const Token& current() const { return tokens_[at_]; }
    const Token& previous() const { return tokens_[at_ - 1]; }
    const Token& advance() { return tokens_[at_++]; }

    bool accept(QStringView word) {
        if (!current().isWord(word)) return false;
        ++at_;
        return true;
    }

    bool acceptSymbol(QStringView symbol) {
        if (!current().isSymbol(symbol)) return false;
        ++at_;
        return true;
    }

    // True at the end of the text, after an optional closing ";".
    bool atEnd() {
        // Text after a ";" is an error. Returning true stops the caller from adding a message of
        // its own, which fail() would ignore anyway.
        if (acceptSymbol(u";") && current().kind != TokenKind::End) {
            fail(QStringLiteral("end of text"));
            return true;  // the error is recorded; stop here
        }
        return current().kind == TokenKind::End;
    }

    // Records "expected <what> after <the token before> but found <this token>".
    void fail(const QString& what, const QString& after = {}) {
        // Only the first error is kept; later messages would describe tokens that were misread
        // after it.
        if (error_) return;
        QString detail = QStringLiteral("expected ") + what;
        // An explicit context wins. For example, after = "order by" gives: expected a column name
        // after "order by" but found end of text.
        const QString context = !after.isEmpty() ? QStringLiteral("\"%1\"").arg(after)
                                                 : (at_ > 0 ? describe(previous()) : QString());
        if (!context.isEmpty()) detail += QStringLiteral(" after ") + context;
        detail += QStringLiteral(" but found ") + describe(current());
        error_ = syntaxError(current().position, detail);
    }

    void failWith(Error error) {
        if (!error_) error_ = std::move(error);
    }

    // A table or stored query named alone stands for all of its rows.
    std::optional<RecordSource> namedSource() {
        const Token& name = advance();
        RecordSource source;
        // The catalog's table matches without regard to case. Any other name must be a stored
        // query, whose text is kept as the source.
        if (name.text.compare(catalog_.table, Qt::CaseInsensitive) != 0) {
            source.storedQuery = catalog_.storedQuery(name.text);
            if (source.storedQuery.isEmpty()) {
                failWith(unknownName(QStringLiteral("table or query"), name));
                return std::nullopt;
            }
        }
        if (!atEnd()) fail(QStringLiteral("end of text"));
        if (error_) return std::nullopt;
        return source;
    }

    std::optional<RecordSource> select() {
        // Skips the "select" that recordSource() has already matched.
        ++at_;
        if (!acceptSymbol(u"*")) fail(QStringLiteral("\"*\""));
        if (!error_ && !accept(u"from")) fail(QStringLiteral("\"from\""));
        if (!error_) tableName();
        RecordSource source;
        if (!error_ && accept(u"where")) source.where = conditionClause();
        // Tested rather than accepted, so that orderClause() can read the "order" token and quote
        // it as typed.
        if (!error_ && current().isWord(u"order")) source.order = orderClause();
        if (!error_ && !atEnd()) fail(whatMayFollow(source));
        if (error_) return std::nullopt;
        return source;
    }

    // What could have stood where a select ended too early.
    QString whatMayFollow(const RecordSource& source) const {
        if (!source.order.empty()) {
            // When the last token was a column name, a direction may still follow; after "asc" or
            // "desc" only "," or the end can.
            return previous().isName() ? QStringLiteral("\"asc\", \"desc\", \",\" or end of text")
                                       : QStringLiteral("\",\" or end of text");
        }
        if (source.where) return QStringLiteral("\"and\", \"or\", \"order by\" or end of text");
        return QStringLiteral("\"where\", \"order by\" or end of text");
    }

    void tableName() {
        if (!current().isName()) {
            fail(QStringLiteral("a table name"));
            return;
        }
        const Token& name = advance();
        if (name.text.compare(catalog_.table, Qt::CaseInsensitive) != 0) {
            failWith(unknownName(QStringLiteral("table"), name));
        }
    }

    // A where clause: it must be a condition, not a lone value.
    ExprPtr conditionClause() {
        ExprPtr condition = orExpression();
        return requireCondition(condition);
    }

    ExprPtr requireCondition(ExprPtr expr) {
        if (expr && !expr->isCondition()) {
            fail(kComparison);
            return nullptr;
        }
        return expr;
    }

    ExprPtr orExpression() { return chain(u"or", &Parser::andExpression, &Expr::either); }

    ExprPtr andExpression() { return chain(u"and", &Parser::notExpression, &Expr::both); }

    // operand {keyword operand}, left to right; each operand must be a condition.
    ExprPtr chain(QStringView keyword, ExprPtr (Parser::*operand)(),
                  ExprPtr (*combine)(ExprPtr, ExprPtr, int)) {
        ExprPtr left = (this->*operand)();
        // A loop instead of recursion, so a long chain of "and"s or "or"s does not deepen the
        // stack.
        while (left && current().isWord(keyword)) {
            // The left operand is checked only once a keyword follows, so that a lone value can
            // still return to predicate() from inside parentheses, as in "(a) = 1".
            if (!requireCondition(left)) return nullptr;
            const int position = advance().position;
            ExprPtr right = requireCondition((this->*operand)());
            if (!right) return nullptr;
            // The combined node takes the keyword's position.
            left = combine(std::move(left), std::move(right), position);
        }
        return left;
    }

    ExprPtr notExpression() {
        if (!current().isWord(u"not")) return predicate();
        const int position = advance().position;
        if (!enterNesting(position)) return nullptr;
        // Recursion, so "not not x" nests two levels; the operand must itself be a condition.
        ExprPtr operand = requireCondition(notExpression());
        --depth_;
        return operand ? Expr::negation(std::move(operand), position) : nullptr;
    }

    // Every "(" and "not" nests what follows one level deeper; the limit keeps both this
    // parser's recursion and the compiled statement within bounds.
    bool enterNesting(int position) {
        // depth_ is incremented even when the limit is exceeded, but the recorded error ends the
        // parse at once.
        if (++depth_ <= limits::kDeepestNesting) return true;
        failWith(limitError(QStringLiteral("is nested too deeply"), position,
                            QStringLiteral("%1 parentheses and \"not\"s open at once")
                                .arg(limits::kDeepestNesting)));
        return false;
    }

    bool countCondition(int position) {
        if (++conditions_ <= limits::kMostConditions) return true;
        failWith(limitError(QStringLiteral("has too many conditions"), position,
                            QString::number(limits::kMostConditions)));
        return false;
    }

    // A value, optionally followed by a comparison, like or is null.
    ExprPtr predicate() {
        ExprPtr left = value();
        if (!left) return nullptr;
        if (auto op = compareOpOf(current())) {
            const Token& opToken = advance();
            if (!countCondition(opToken.position)) return nullptr;
            ExprPtr right = value();
            if (!requireValues(opToken, left, right)) return nullptr;
            return Expr::compare(*op, std::move(left), std::move(right), opToken.position);
        }
        // A lookahead is needed to tell "a not like b" from a following keyword. tokens_[at_ + 1]
        // exists because the current token is a word, not End.
        const bool notLike = current().isWord(u"not") && tokens_[at_ + 1].isWord(u"like");
        if (notLike || current().isWord(u"like")) {
            const Token& likeToken = advance();
            if (!countCondition(likeToken.position)) return nullptr;
            // Skips "like"; advance() above consumed the "not".
            if (notLike) ++at_;
            ExprPtr pattern = value();
            if (!requireValues(likeToken, left, pattern)) return nullptr;
            return Expr::like(std::move(left), std::move(pattern), notLike, likeToken.position);
        }
        if (current().isWord(u"is")) return isNull(std::move(left));
        return left;
    }

    ExprPtr isNull(ExprPtr subject) {
        const Token& isToken = advance();
        if (!countCondition(isToken.position)) return nullptr;
        const bool negated = accept(u"not");
        if (!accept(u"null")) {
            fail(negated ? QStringLiteral("\"null\"") : QStringLiteral("\"null\" or \"not null\""));
            return nullptr;
        }
        // Checked after the "null" is read, so "(a = 1) is null" is reported at "is" as a
        // misplaced condition.
        if (subject->isCondition()) {
            failWith(
                syntaxError(isToken.position,
                            QStringLiteral("\"is\" needs a value before it, not a condition")));
            return nullptr;
        }
        return Expr::isNull(std::move(subject), negated, isToken.position);
    }

    bool requireValues(const Token& op, const ExprPtr& left, const ExprPtr& right) {
        if (!left || !right) return false;
        if (left->isCondition() || right->isCondition()) {
            failWith(syntaxError(op.position, QStringLiteral("\"%1\" needs a value on each side, "
                                                             "not a condition")
                                                  .arg(op.source)));
            return false;
        }
        return true;
    }

    ExprPtr value() {
        const Token& token = current();
        switch (token.kind) {
            case TokenKind::Text:
                ++at_;
                return Expr::text(token.text, token.position);
            case TokenKind::Number:
                ++at_;
                return Expr::number(token.number, token.position);
            case TokenKind::Symbol:
                return symbolValue();
            case TokenKind::Word:
                // "null" is a value. Any other word falls through, and only a name that is not a
                // keyword becomes a column.
                if (accept(u"null")) return Expr::null(token.position);
                [[fallthrough]];
            default:
                // Also reached for BracketName and End tokens; End fails with "a value".
                if (token.isName()) return columnReference();
                fail(QStringLiteral("a value"));
                return nullptr;
        }
    }

    // A condition or value in parentheses, or a number with a sign.
    ExprPtr symbolValue() {
        if (current().isSymbol(u"(")) {
            // A "(" counts toward the nesting limit just as "not" does, and depth_ drops again
            // once the inner part is parsed.
            if (!enterNesting(advance().position)) return nullptr;
            ExprPtr inner = parenthesized();
            --depth_;
            return inner;
        }
        if (current().isSymbol(u"-") || current().isSymbol(u"+")) return signedNumber();
        fail(QStringLiteral("a value"));
        return nullptr;
    }

    ExprPtr parenthesized() {
        ExprPtr inner = orExpression();
        // For example, "(a = 1" with nothing after it expects "and", "or" or ")", while "(a"
        // expects only ")".
        if (inner && !acceptSymbol(u")")) {
            fail(inner->isCondition() ? QStringLiteral("\"and\", \"or\" or \")\"")
                                      : QStringLiteral("\")\""));
            return nullptr;
        }
        return inner;
    }

    ExprPtr signedNumber() {
        const Token& sign = advance();
        if (current().kind != TokenKind::Number) {
            fail(QStringLiteral("a number"));
            return nullptr;
        }
        // The sign is its own token, so "- 5" with a blank between parses the same as "-5". The
        // node takes the sign's position.
        QVariant number = advance().number;
        if (sign.source == u"-") number = negate(number);
        return Expr::number(number, sign.position);
    }

    static QVariant negate(const QVariant& number) {
        if (number.typeId() == QMetaType::LongLong) return QVariant(-number.toLongLong());
        return QVariant(-number.toDouble());
    }

    // [table.]column, either part bare or in brackets; the table must be the catalog's.
    ExprPtr columnReference() {
        const Token& first = advance();
        const Token* name = &first;
        if (acceptSymbol(u".")) {
            // A qualifier is accepted only when it names the catalog's table; the column after the
            // dot is looked up in the catalog like a bare one.
            if (first.text.compare(catalog_.table, Qt::CaseInsensitive) != 0) {
                failWith(unknownName(QStringLiteral("table"), first));
                return nullptr;
            }
            if (!current().isName()) {
                fail(QStringLiteral("a column name"));
                return nullptr;
            }
            name = &advance();
        }
        // The catalog's name for the column, not the text as typed, goes into the expression; an
        // empty result means the column is unknown.
        const QString column = catalog_.column(name->text);
        if (column.isEmpty()) {
            failWith(unknownName(QStringLiteral("column"), *name));
            return nullptr;
        }
        return Expr::column(column, first.position);
    }

    std::vector<OrderTerm> orderClause() {
        const Token& order = advance();
        if (!current().isWord(u"by")) {
            fail(QStringLiteral("\"by\""));
            return {};
        }
        // Keeps "order" and "by" as typed, so that a missing first column is reported after them.
        const QString orderBy = order.source + u' ' + advance().source;
        std::vector<OrderTerm> terms;
        do {
            // Only the first term gives this explicit context; later ones fall back to the token
            // before, the ",".
            const QString after = terms.empty() ? orderBy : QString();
            if (!current().isName()) {
                fail(QStringLiteral("a column name"), after);
                return {};
            }
            // Checked before the term is read, so the limit error points at the first term beyond
            // the limit.
            if (terms.size() == std::size_t(limits::kMostOrderTerms)) {
                failWith(limitError(QStringLiteral("has too many order terms"), current().position,
                                    QString::number(limits::kMostOrderTerms)));
                return {};
            }
            ExprPtr column = columnReference();
            if (!column) return {};
            // With no direction word the term sorts ascending.
            const bool descending = accept(u"desc");
            if (!descending) accept(u"asc");
            terms.push_back({column->name, descending});
        } while (acceptSymbol(u","));
        return terms;
    }

    std::vector<Token> tokens_;
    const Catalog& catalog_;
    // Index of the current token in tokens_.
    std::size_t at_ = 0;
    int depth_ = 0;       // parentheses and "not"s open at the current token
    int conditions_ = 0;  // comparisons, likes and "is null"s so far
    std::optional<Error> error_;
};

}  // namespace

// A tokenizer error is returned before any parsing. Otherwise a failed parse returns the first
// error the Parser recorded.
Result<RecordSource> parseRecordSource(const QString& text, const Catalog& catalog) {
    auto tokens = tokenize(text);
    if (!tokens) return tokens.error();
    Parser parser(std::move(tokens).value(), catalog);
    std::optional<RecordSource> source = parser.recordSource();
    if (!source) return parser.error();
    return std::move(*source);
}

// The text must be a whole condition, a comparison or a combination of them, with nothing after it
// but an optional ";".
Result<ExprPtr> parseCondition(const QString& text, const Catalog& catalog) {
    auto tokens = tokenize(text);
    if (!tokens) return tokens.error();
    Parser parser(std::move(tokens).value(), catalog);
    ExprPtr condition = parser.wholeCondition();
    if (!condition) return parser.error();
    return condition;
}

}  // namespace vt::db
