#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace vt::db {

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

enum class ExprKind {
    Column,   // a column of the catalog, by its catalog spelling (name)
    Text,     // a string literal (value holds a QString)
    Number,   // a numeric literal (value holds a qlonglong or a double)
    Null,     // the literal null
    Compare,  // left op right
    Like,     // left [not] like right, right being the pattern
    IsNull,   // left is [not] null
    And,      // left and right
    Or,       // left or right
    Not,      // not left
};

enum class CompareOp { Equal, Less, Greater, NotEqual, LessOrEqual, GreaterOrEqual };

// One node of a condition, as written in a record source or a report selection
// formula. Both parsers build this tree; the compiler turns it into SQLite.
// Nodes are immutable once built and may be shared.
struct Expr {
    Expr() = default;
    Expr(const Expr&) = default;
    Expr& operator=(const Expr&) = default;
    // Takes the subtree apart with a loop: a chain of many thousand terms, as a parser
    // builds it, would otherwise end in as many nested destructor calls.
    ~Expr();

    ExprKind kind = ExprKind::Null;
    int position = 0;  // 1-based position in the source text: the token of a leaf, the
                       // operator or keyword of an inner node
    QString name;      // Column: the catalog's spelling
    QVariant value;    // Text, Number: the literal's value
    CompareOp op = CompareOp::Equal;  // Compare
    bool negated = false;             // Like: "not like"; IsNull: "is not null"
    ExprPtr left;                     // every inner node
    ExprPtr right;                    // Compare, Like, And, Or

    static ExprPtr column(QString columnName, int position);
    static ExprPtr text(QString literal, int position);
    static ExprPtr number(QVariant literal, int position);
    static ExprPtr null(int position);
    static ExprPtr compare(CompareOp compareOp, ExprPtr lhs, ExprPtr rhs, int position);
    static ExprPtr like(ExprPtr subject, ExprPtr pattern, bool isNegated, int position);
    static ExprPtr isNull(ExprPtr subject, bool isNegated, int position);
    static ExprPtr both(ExprPtr lhs, ExprPtr rhs, int position);    // and
    static ExprPtr either(ExprPtr lhs, ExprPtr rhs, int position);  // or
    static ExprPtr negation(ExprPtr operand, int position);         // not

    // True for nodes that give true or false (comparisons, like, is null, and, or,
    // not); false for values (columns, literals).
    bool isCondition() const;
};

// The operator as SQL and the query language both spell it: "=", "<", ">", "<>", "<=", ">=".
QString compareOpText(CompareOp op);
// The operator `text` spells, if it spells one.
std::optional<CompareOp> compareOpNamed(const QString& text);

}  // namespace vt::db
