#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

// The search's query table: each set of filled-in criteria that the search knows has its
// own hand-written record source, with its own spacing and order. Shared by the search
// dialog and vintrove-cli, so it holds no widget.
namespace vt::find {

// The six criteria, one per box of the search dialog.
enum class Criterion : std::uint8_t { Winery, Type, Cellar, Vintage, Mature, Rating };
inline constexpr int kCriterionCount = 6;

// The comparison lists' positions; each stands for one operator.
enum class Comparison : std::uint8_t {
    EqualTo,
    LessThan,
    GreaterThan,
    NotEqualTo,
    LessThanOrEqualTo,
    GreaterThanOrEqualTo
};

// "Equal to" ... "Greater than or equal to", in the lists' order.
const QStringList& comparisonPhrases();
// "=", "<", ">", "<>", "<=", ">=".
QString comparisonOperator(Comparison comparison);
// The comparison written with that operator; false when the text is none of the six.
bool comparisonOfOperator(const QString& symbol, Comparison& comparison);

// What the user filled in: the texts exactly as typed, and the three comparisons.
struct SearchCriteria {
    std::array<QString, kCriterionCount> texts;
    Comparison vintage = Comparison::EqualTo;
    Comparison mature = Comparison::EqualTo;
    Comparison rating = Comparison::EqualTo;

    QString& text(Criterion criterion) { return texts[std::size_t(criterion)]; }
    const QString& text(Criterion criterion) const { return texts[std::size_t(criterion)]; }
    Comparison comparison(Criterion criterion) const;
};

// A set of criteria, one bit per criterion.
using CriteriaSet = std::uint8_t;
constexpr CriteriaSet bitOf(Criterion criterion) {
    return CriteriaSet(1u << unsigned(criterion));
}

// A criterion is given when its box holds anything at all, a blank included.
CriteriaSet givenCriteria(const SearchCriteria& criteria);

// The sets the table holds, in the table's order.
std::vector<CriteriaSet> heldSets();
// "winery and type": how a set is named to the user.
QString describeSet(CriteriaSet set);

// What a search comes to.
struct SearchPlan {
    enum class Outcome {
        NoCriterion,      // every box empty: the view is only refreshed
        SetNotHeld,       // a set the table does not hold: the view is only refreshed
        NewRecordSource,  // recordSource is the view to show
        Refused,          // a box holds what the query cannot take: the view stays
    };
    Outcome outcome = Outcome::NoCriterion;
    QString recordSource;
    Criterion box = Criterion::Winery;  // Refused: the box to mend
    QString message;                    // Refused: what to tell the user
};

// Looks the given criteria up in the table and builds the row's record source. Text that
// goes between quotes has its quotes doubled, so it stays one literal; a value that
// stands bare in the query (the rating, and the vintage of one row) must be a plain
// number, and the whole text must read in the query language, or the search is refused
// naming the box. Wildcards typed into a box stay wildcards.
SearchPlan planSearch(const SearchCriteria& criteria);

// The caption of the criterion's box as the dialog shows it, trimmed: "Winery", "Type",
// "Cellar Location", "Vintage", "Maturity Year", "Rating".
QString boxName(Criterion criterion);

}  // namespace vt::find
