/*
 * Builds the nodes of a condition tree, takes deep trees apart without recursion, and maps
 * comparison operators to and from their spellings through one shared table. Every factory starts
 * from node(), which sets kind and position, and inner nodes then take ownership of their operands
 * by move. Nodes are handed out as shared pointers to const, but each is created as a non-const
 * Expr by make_shared; the destructor relies on this when it empties the children of a node it
 * alone holds.
 */
#include "db/Expr.h"

#include <utility>
#include <vector>

namespace vt::db {

namespace {
// Each factory goes through here, so every node starts as a non-const object, which keeps the
// destructor's const_cast defined.
std::shared_ptr<Expr> node(ExprKind kind, int position) {
    auto result = std::make_shared<Expr>();
    result->kind = kind;
    result->position = position;
    return result;
}

// IsNull and Not pass nullptr for right, so their single operand always sits in left.
std::shared_ptr<Expr> inner(ExprKind kind, ExprPtr left, ExprPtr right, int position) {
    auto result = node(kind, position);
    result->left = std::move(left);
    result->right = std::move(right);
    return result;
}
}  // namespace

ExprPtr Expr::column(QString columnName, int position) {
    auto result = node(ExprKind::Column, position);
    result->name = std::move(columnName);
    return result;
}

ExprPtr Expr::text(QString literal, int position) {
    auto result = node(ExprKind::Text, position);
    result->value = std::move(literal);
    return result;
}

ExprPtr Expr::number(QVariant literal, int position) {
    auto result = node(ExprKind::Number, position);
    result->value = std::move(literal);
    return result;
}

ExprPtr Expr::null(int position) {
    return node(ExprKind::Null, position);
}

ExprPtr Expr::compare(CompareOp compareOp, ExprPtr lhs, ExprPtr rhs, int position) {
    auto result = inner(ExprKind::Compare, std::move(lhs), std::move(rhs), position);
    result->op = compareOp;
    return result;
}

ExprPtr Expr::like(ExprPtr subject, ExprPtr pattern, bool isNegated, int position) {
    auto result = inner(ExprKind::Like, std::move(subject), std::move(pattern), position);
    result->negated = isNegated;
    return result;
}

ExprPtr Expr::isNull(ExprPtr subject, bool isNegated, int position) {
    auto result = inner(ExprKind::IsNull, std::move(subject), nullptr, position);
    result->negated = isNegated;
    return result;
}

ExprPtr Expr::both(ExprPtr lhs, ExprPtr rhs, int position) {
    return inner(ExprKind::And, std::move(lhs), std::move(rhs), position);
}

ExprPtr Expr::either(ExprPtr lhs, ExprPtr rhs, int position) {
    return inner(ExprKind::Or, std::move(lhs), std::move(rhs), position);
}

ExprPtr Expr::negation(ExprPtr operand, int position) {
    return inner(ExprKind::Not, std::move(operand), nullptr, position);
}

// For a chain of And nodes, each popped node has a use count of 1, so its children move onto the
// stack. It is then destroyed at the end of the iteration with both children already empty, and
// the call depth stays at one however long the chain is.
Expr::~Expr() {
    std::vector<ExprPtr> orphans;
    auto adopt = [&orphans](ExprPtr& child) {
        if (child) orphans.push_back(std::move(child));
    };
    adopt(left);
    adopt(right);
    while (!orphans.empty()) {
        // Moved out before pop_back so that the node outlives the adopt calls below and dies only
        // at the end of this iteration.
        ExprPtr node = std::move(orphans.back());
        orphans.pop_back();
        // A node shared elsewhere keeps its children; a node held only here gives them up
        // before it goes, so its own destructor finds nothing left to free. Every node is
        // made non-const by the factories below, and the program has one thread.
        if (node.use_count() == 1) {
            auto& last = const_cast<Expr&>(*node);
            adopt(last.left);
            adopt(last.right);
        }
    }
}

// The default branch counts every inner kind as a condition, so a new leaf kind must be listed
// among the four above.
bool Expr::isCondition() const {
    switch (kind) {
        case ExprKind::Column:
        case ExprKind::Text:
        case ExprKind::Number:
        case ExprKind::Null:
            return false;
        default:
            return true;
    }
}

namespace {

// Read both ways: to write a comparison into SQL and to know one in a parsed text.
struct CompareOpSpelling {
    CompareOp op;
    const char* text;
};

// Each operator appears once, and lookups compare whole strings, so "<" never shadows "<>" or
// "<=".
constexpr CompareOpSpelling kCompareOpSpellings[] = {
    {CompareOp::Equal, "="},     {CompareOp::Less, "<"},         {CompareOp::Greater, ">"},
    {CompareOp::NotEqual, "<>"}, {CompareOp::LessOrEqual, "<="}, {CompareOp::GreaterOrEqual, ">="},
};

}  // namespace

QString compareOpText(CompareOp op) {
    for (const CompareOpSpelling& spelling : kCompareOpSpellings) {
        if (spelling.op == op) return QLatin1String(spelling.text);
    }
    // Only reached for a value outside the table, because all six enumerators are listed.
    return {};
}

// Only an exact, whole-text spelling is recognised, so "!=", "==" or text with spaces gives
// nullopt.
std::optional<CompareOp> compareOpNamed(const QString& text) {
    for (const CompareOpSpelling& spelling : kCompareOpSpellings) {
        if (text == QLatin1String(spelling.text)) return spelling.op;
    }
    return std::nullopt;
}

}  // namespace vt::db
