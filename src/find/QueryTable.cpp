/*
 * Builds the search's record source from a fixed table of hand-written query rows, one row per set
 * of filled-in criteria. planSearch first works out which boxes hold text and finds the row whose
 * value pieces read exactly those boxes. buildRow then joins the row's pieces with the typed texts
 * and the chosen operators, noting where each text lands. The result is checked twice before it is
 * offered: any value that stands outside quotes must be a lone number, and the whole text must
 * parse against the cellar catalog. A failure is turned into a refusal that names the box to
 * correct.
 */
#include "find/QueryTable.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "data/Cellar.h"
#include "db/Lexer.h"
#include "db/Query.h"

namespace vt::find {

namespace {

// One piece of a query text: literal text, the quote character, the text of a box, or
// the operator of a box's comparison list. Nothing stands between the pieces.
struct Piece {
    enum class Kind { Literal, Quote, Value, Operator };
    Kind kind;
    const char* literal = "";
    Criterion criterion = Criterion::Winery;

    // Left implicit so that a string literal written in a table row becomes a Literal piece by
    // itself.
    Piece(const char* text) : kind(Kind::Literal), literal(text) {}  // NOLINT: table syntax
    constexpr Piece(Kind pieceKind, Criterion of) : kind(pieceKind), criterion(of) {}
};

// Only the kind matters for Q: buildRow ignores the criterion of a quote piece.
const Piece Q(Piece::Kind::Quote, Criterion::Winery);
const Piece W(Piece::Kind::Value, Criterion::Winery);
const Piece T(Piece::Kind::Value, Criterion::Type);
const Piece C(Piece::Kind::Value, Criterion::Cellar);
const Piece V(Piece::Kind::Value, Criterion::Vintage);
const Piece M(Piece::Kind::Value, Criterion::Mature);
const Piece R(Piece::Kind::Value, Criterion::Rating);
const Piece opV(Piece::Kind::Operator, Criterion::Vintage);
const Piece opM(Piece::Kind::Operator, Criterion::Mature);
const Piece opR(Piece::Kind::Operator, Criterion::Rating);

using Row = std::vector<Piece>;

// The table as the program has always had it, blanks and all: each row's set of criteria
// is the set of boxes its pieces read.
const std::vector<Row>& queryTable() {
    // clang-format off
    static const std::vector<Row> table = {
        // One criterion.
        {"select * from cabernet where winery like ", Q, W, "*", Q, "order by winery"},
        {"select * from cabernet where type like ", Q, T, "*", Q, "order by winery asc"},
        {"select * from cabernet where cellar like ", Q, C, "*", Q, "order by cellar asc"},
        {"select * from cabernet where year", opV, Q, V, Q, " order by winery asc"},
        {"select * from cabernet where mature ", opM, Q, M, Q, " order by mature"},
        {"SELECT * FROM cabernet where rating ", opR, R, " ", "ORDER BY rating desc"},
        // Two criteria.
        {"select * from cabernet where winery like ", Q, W, "*", Q, " and",
         " type like ", Q, T, "*", Q, "order by winery"},
        {"select * from cabernet where winery like ", Q, W, "*", Q, " and",
         " cellar like ", Q, C, "*", Q, "order by winery asc, cellar asc"},
        {"select * from cabernet where winery like ", Q, W, "*", Q, " and",
         " year ", opV, Q, V, Q, "order by type"},
        {"select * from cabernet where winery like ", Q, W, "*", Q, " and",
         " mature ", opM, Q, M, Q, "order by winery asc, mature asc"},
        {"select * from cabernet where winery like ", Q, W, "*", Q,
         " and rating ", opR, R, " ", "order by type"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " and",
         " cellar like ", Q, C, "*", Q, "order by type asc, cellar asc"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " and",
         " year", opV, Q, V, Q, " order by winery"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " and",
         " mature ", opM, Q, M, Q, "order by type asc, mature asc"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " and",
         " rating ", opR, R, " ", "order by winery"},
        {"select * from cabernet where cellar like ", Q, C, "*", Q,
         " and year ", opV, Q, V, Q, "order by cellar asc, year asc"},
        {"select * from cabernet where cellar like ", Q, C, "*", Q,
         " and mature ", opM, Q, M, Q, "order by cellar asc, mature desc"},
        {"select * from cabernet where year", opV, Q, V, Q,
         " and mature ", opM, Q, M, Q, " order by winery asc"},
        {"select * from cabernet where year", opV, Q, V, Q,
         " and rating", opR, R, " ", "order by rating desc"},
        {"select * from cabernet where mature ", opM, Q, M, Q, " and",
         " rating ", opR, R, " ", "order by mature asc, rating desc"},
        // Three criteria.
        {"SELECT * FROM cabernet where winery like ", Q, W, "*", Q, "and", " ",
         "type like ", Q, T, "*", Q, " ", "and", " ",
         "year", opV, V, " ", "ORDER BY winery"},
        {"select * from cabernet where winery like ", Q, W, "*", Q, " and",
         " type like ", Q, T, "*", Q, " and",
         " mature ", opM, Q, M, Q, "order by winery asc,type asc, mature asc"},
        {"select * from cabernet where winery like  ", Q, W, "*", Q,
         " and type like ", Q, T, "*", Q, " ",
         "and rating ", opR, R, " ", "order by winery asc,type asc,year asc,rating desc"},
        {"select * from cabernet where winery like  ", Q, W, "*", Q,
         " and year", opV, Q, V, Q,
         " and rating ", opR, R, " ", "order by winery"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " ",
         " and year", opV, Q, V, Q,
         "and mature ", opM, Q, M, Q},
        {"select * from cabernet where type like ", Q, T, "*", Q, " ",
         " and year", opV, Q, V, Q,
         "and rating ", opR, R, " ", "order by winery"},
        {"select * from cabernet where type like ", Q, T, "*", Q, " ",
         "and mature ", opM, Q, M, Q,
         " and rating ", opR, R, " "},
        // Four criteria.
        {"select * from cabernet where winery like", Q, W, "*", Q,
         " and type like ", Q, T, "*", Q, " ",
         " and cellar like ", Q, C, "*", Q,
         " and year", opV, Q, V, Q},
        {"select * from cabernet where winery like  ", Q, W, "*", Q,
         " and type like ", Q, T, "*", Q, " ",
         " and year", opV, Q, V, Q,
         "and rating ", opR, R, " ", "order by winery asc,type asc,year asc,rating desc"},
    };
    // clang-format on
    return table;
}

// The set is made from Value pieces only. Operator pieces do not count, so a row with W and T
// values gives 0b000011 = 3.
CriteriaSet setOfRow(const Row& row) {
    CriteriaSet set = 0;
    for (const Piece& piece : row) {
        if (piece.kind == Piece::Kind::Value) set |= bitOf(piece.criterion);
    }
    return set;
}

// Sets are compared exactly, so a given set the table lacks (such as cellar and rating) returns
// null and becomes SetNotHeld. When two rows share a set, the first one in the table wins.
const Row* rowForSet(CriteriaSet set) {
    for (const Row& row : queryTable()) {
        if (setOfRow(row) == set) return &row;
    }
    return nullptr;
}

const char* const kCriterionWords[kCriterionCount] = {"winery",  "type",          "cellar location",
                                                      "vintage", "maturity year", "rating"};
const char* const kBoxNames[kCriterionCount] = {"Winery",  "Type",          "Cellar Location",
                                                "Vintage", "Maturity Year", "Rating"};
// Only the three numeric criteria have an example, since only their values can stand bare and
// reach notANumberMessage.
const char* const kNumberExamples[kCriterionCount] = {"", "", "", "1992", "2000", "90"};
// The operators of the comparison lists, by position.
const char* const kOperators[] = {"=", "<", ">", "<>", "<=", ">="};

// A value that stands bare in a query must be one number, with or without a sign, as the
// query language reads numbers: anything else would be read as more of the query.
bool isBareNumber(const QString& text) {
    // The query language's own lexer does the reading here, so "1992", "-5" and "+90" pass. "1992
    // or 1" fails because a second token follows the number.
    const db::Result<std::vector<db::Token>> tokens = db::tokenize(text);
    if (!tokens) return false;
    std::size_t at = 0;
    // A leading sign is skipped, so the number must be the next token and the end of input must
    // follow it at once.
    if (tokens->at(at).isSymbol(u"-") || tokens->at(at).isSymbol(u"+")) ++at;
    return tokens->at(at).kind == db::TokenKind::Number &&
           tokens->at(at + 1).kind == db::TokenKind::End;
}

QString notANumberMessage(Criterion criterion) {
    return QStringLiteral(
               "The %1 box must hold a number, such as %2, for this search. Please correct it "
               "and try again.")
        .arg(boxName(criterion), QLatin1String(kNumberExamples[int(criterion)]));
}

QString unreadableMessage(Criterion criterion) {
    return QStringLiteral(
               "The text in the %1 box cannot be searched for. Please change it and try again.")
        .arg(boxName(criterion));
}

// Where one box's text stands in the built query: [start, end) in characters.
struct ValueSpan {
    Criterion criterion;
    qsizetype start;
    qsizetype end;
};

struct BuiltQuery {
    QString text;
    std::vector<ValueSpan> spans;
    std::optional<Criterion> bareNonNumber;
};

// insideQuotes flips on each Quote piece, so a Value between a pair of Q pieces counts as quoted.
// Every other Value stands bare in the text.
BuiltQuery buildRow(const Row& row, const SearchCriteria& criteria) {
    BuiltQuery built;
    bool insideQuotes = false;
    for (const Piece& piece : row) {
        switch (piece.kind) {
            case Piece::Kind::Literal:
                built.text += QLatin1String(piece.literal);
                break;
            case Piece::Kind::Quote:
                built.text += QLatin1Char('"');
                insideQuotes = !insideQuotes;
                break;
            case Piece::Kind::Operator:
                built.text += comparisonOperator(criteria.comparison(piece.criterion));
                break;
            case Piece::Kind::Value: {
                QString value = criteria.text(piece.criterion);
                if (insideQuotes) {
                    // Doubling keeps a typed quote inside the literal: ab"c becomes ab""c, and the
                    // string stays open until the row's own closing Q.
                    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                } else if (!isBareNumber(value) && !built.bareNonNumber) {
                    // Only the first bare value that is not a number is kept, so the refusal names
                    // that box even when a later bare box is also wrong.
                    built.bareNonNumber = piece.criterion;
                }
                // The span covers the text after quotes are doubled, in characters of the built
                // query. boxAt can therefore compare a parser position with it directly.
                const qsizetype start = built.text.size();
                built.text += value;
                built.spans.push_back({piece.criterion, start, built.text.size()});
                break;
            }
        }
    }
    return built;
}

// The box whose text holds the 1-based position of a parse error, if any does.
std::optional<Criterion> boxAt(const BuiltQuery& built, const QString& message) {
    static const QRegularExpression positionPattern(QStringLiteral("position (\\d+)"));
    const QRegularExpressionMatch match = positionPattern.match(message);
    if (!match.hasMatch()) return std::nullopt;
    // A 1-based position becomes a 0-based index. For "position 12", at is 11, and a span of [10,
    // 15) matches.
    const qsizetype at = match.captured(1).toLongLong() - 1;
    for (const ValueSpan& span : built.spans) {
        // The end is tested inclusively, so a position just past a box's text is still laid to
        // that box.
        if (span.start <= at && at <= span.end) return span.criterion;
    }
    return std::nullopt;
}

SearchPlan refused(Criterion box, QString message) {
    SearchPlan plan;
    plan.outcome = SearchPlan::Outcome::Refused;
    plan.box = box;
    plan.message = std::move(message);
    return plan;
}

}  // namespace

const QStringList& comparisonPhrases() {
    static const QStringList phrases = {
        QStringLiteral("Equal to"),
        QStringLiteral("Less than"),
        QStringLiteral("Greater than"),
        QStringLiteral("Not equal to"),
        QStringLiteral("Less than or equal to"),
        QStringLiteral("Greater than or equal to"),
    };
    return phrases;
}

QString comparisonOperator(Comparison comparison) {
    // kOperators is indexed by the Comparison's position. Its order must therefore match the enum
    // and comparisonPhrases item for item.
    return QLatin1String(kOperators[int(comparison)]);
}

bool comparisonOfOperator(const QString& symbol, Comparison& comparison) {
    // The symbol must equal an operator exactly: "<=" gives LessThanOrEqualTo, while " <=" or "=<"
    // gives false and leaves comparison untouched.
    for (int i = 0; i < int(std::size(kOperators)); ++i) {
        if (symbol == QLatin1String(kOperators[i])) {
            comparison = Comparison(i);
            return true;
        }
    }
    return false;
}

Comparison SearchCriteria::comparison(Criterion criterion) const {
    switch (criterion) {
        case Criterion::Vintage:
            return vintage;
        case Criterion::Mature:
            return mature;
        case Criterion::Rating:
            return rating;
        // The text criteria have no list. No row reads an operator for them, so this value never
        // enters a query.
        default:
            return Comparison::EqualTo;
    }
}

CriteriaSet givenCriteria(const SearchCriteria& criteria) {
    CriteriaSet set = 0;
    for (int i = 0; i < kCriterionCount; ++i) {
        // Only emptiness is tested, so a box holding a lone space still counts as given and
        // selects its rows.
        if (!criteria.texts[std::size_t(i)].isEmpty()) set |= bitOf(Criterion(i));
    }
    return set;
}

std::vector<CriteriaSet> heldSets() {
    std::vector<CriteriaSet> sets;
    // Each row contributes one set, in table order, so the list runs parallel to the table.
    for (const Row& row : queryTable()) sets.push_back(setOfRow(row));
    return sets;
}

QString describeSet(CriteriaSet set) {
    QStringList words;
    for (int i = 0; i < kCriterionCount; ++i) {
        if (set & bitOf(Criterion(i))) words << QLatin1String(kCriterionWords[i]);
    }
    // An empty set gives an empty string and one word stands alone. With three words, {winery,
    // type, rating} becomes "winery, type and rating".
    if (words.size() < 2) return words.join(QString());
    const QString last = words.takeLast();
    return words.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString boxName(Criterion criterion) {
    return QLatin1String(kBoxNames[int(criterion)]);
}

SearchPlan planSearch(const SearchCriteria& criteria) {
    const CriteriaSet given = givenCriteria(criteria);
    SearchPlan plan;
    // With no box filled, the default plan (NoCriterion) is returned without consulting the table.
    if (given == 0) return plan;
    const Row* row = rowForSet(given);
    if (!row) {
        plan.outcome = SearchPlan::Outcome::SetNotHeld;
        return plan;
    }
    const BuiltQuery built = buildRow(*row, criteria);
    // The number check runs before parsing, so a wrong bare value gets the clearer message with an
    // example instead of the parser's.
    if (built.bareNonNumber) {
        return refused(*built.bareNonNumber, notANumberMessage(*built.bareNonNumber));
    }
    // Parsing checks the built text against the cellar catalog, so only a text the data layer can
    // read is returned as NewRecordSource.
    const db::Result<db::RecordSource> parsed =
        db::parseRecordSource(built.text, data::cellarCatalog());
    if (!parsed) {
        // Only a box's text can make a row of the table unreadable; the longest is the
        // likeliest culprit when the error points between the boxes.
        const auto longest = std::max_element(built.spans.begin(), built.spans.end(),
                                              [](const ValueSpan& a, const ValueSpan& b) {
                                                  // spans cannot be empty here: the row's set equals a
                                                  // non-empty given set, so the row holds at least one
                                                  // Value piece.
                                                  return a.end - a.start < b.end - b.start;
                                              });
        // When the error message names no position, or the position falls outside every box, the
        // longest box's text takes the blame.
        const Criterion culprit = boxAt(built, parsed.error().message).value_or(longest->criterion);
        return refused(culprit, unreadableMessage(culprit));
    }
    plan.outcome = SearchPlan::Outcome::NewRecordSource;
    // The stored text is exactly the built query, with the typed wildcards and doubled quotes in
    // it.
    plan.recordSource = built.text;
    return plan;
}

}  // namespace vt::find
