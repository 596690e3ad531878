// vintrove-cli find: the search dialog's query table from the command line. The criteria
// become the record source the dialog would show, and the bottles it selects are printed
// as "query" prints them.

#include <QStringList>
#include <cstdio>
#include <optional>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "find/QueryTable.h"

namespace vt::cli {

namespace {

using find::Comparison;
using find::Criterion;

// Reads the arguments after "find" into search criteria, asks find::planSearch for a record
// source, and prints that source with --show-query or runs it through printRecordSource.
// RequestReader walks the list once. --show-query and --show-key set flags, and each criterion
// option takes its text, after an operator for vintage, mature and rating. The one word without
// "--" is the folder. The plan's outcome then picks a refusal or the query.
const char kFindUsage[] =
    "usage: vintrove-cli find FOLDER [--winery TEXT] [--type TEXT] [--cellar TEXT]\n"
    "                    [--vintage OP TEXT] [--mature OP TEXT] [--rating OP TEXT]\n"
    "                    [--show-query] [--show-key]\n"
    "OP is one of = < > <> <= >=. An empty TEXT counts as not given, as an empty box does.\n"
    "--show-key prints each bottle's ID first, the ID that drink takes.\n";

// takesOperator is set for vintage, mature and rating, whose text follows an OP.
struct Option {
    const char* name;
    Criterion criterion;
    bool takesOperator;
};

const Option kOptions[] = {
    {"--winery", Criterion::Winery, false}, {"--type", Criterion::Type, false},
    {"--cellar", Criterion::Cellar, false}, {"--vintage", Criterion::Vintage, true},
    {"--mature", Criterion::Mature, true},  {"--rating", Criterion::Rating, true},
};

const Option* optionNamed(const QString& name) {
    for (const Option& option : kOptions) {
        if (name == QLatin1String(option.name)) return &option;
    }
    return nullptr;
}

// Lets readCriterion refuse another option as a criterion's text, so "--winery --show-key" reports
// a missing text.
bool isOptionName(const QString& argument) {
    return optionNamed(argument) || argument == QLatin1String("--show-query") ||
           argument == QLatin1String("--show-key");
}

// Only called for options with takesOperator, so every criterion that reaches the last line is
// Rating.
Comparison& comparisonOf(find::SearchCriteria& criteria, Criterion criterion) {
    if (criterion == Criterion::Vintage) return criteria.vintage;
    if (criterion == Criterion::Mature) return criteria.mature;
    return criteria.rating;
}

struct Request {
    QString folder;
    find::SearchCriteria criteria;
    bool showQuery = false;
    KeyColumn key = KeyColumn::Hidden;
};

// Reads the arguments after "find"; on a mistake, the message that says what is wrong.
class RequestReader {
public:
    explicit RequestReader(const QStringList& arguments) : arguments_(arguments) {}

    std::optional<Request> read() {
        bool folderGiven = false;
        while (at_ < arguments_.size() && !error_) {
            const QString argument = arguments_[at_++];
            if (argument == QLatin1String("--show-query")) {
                request_.showQuery = true;
            } else if (argument == QLatin1String("--show-key")) {
                request_.key = KeyColumn::Shown;
            } else if (const Option* option = optionNamed(argument)) {
                readCriterion(*option);
            } else if (argument.startsWith(QLatin1String("--"))) {
                error_ = QStringLiteral("unknown option %1").arg(argument);
            } else if (folderGiven) {
                error_ = QStringLiteral("one FOLDER only, not also \"%1\"").arg(argument);
            } else {
                request_.folder = exactFolder(argument);
                folderGiven = true;
            }
        }
        if (!error_ && !folderGiven) error_ = QStringLiteral("FOLDER is missing");
        if (error_) return std::nullopt;
        return request_;
    }

    const QString& error() const { return *error_; }

private:
    // The name is marked seen before its value is checked; any failure below ends reading anyway.
    void readCriterion(const Option& option) {
        const QString name = QLatin1String(option.name);
        if (seen_.contains(name)) {
            error_ = QStringLiteral("%1 is given twice").arg(name);
            return;
        }
        seen_ << name;
        if (option.takesOperator) {
            // "--vintage >= 2015" takes ">=" here and "2015" below. The operator is not checked
            // with isOptionName, so whatever word follows goes to comparisonOfOperator.
            const QString symbol = next();
            if (!find::comparisonOfOperator(symbol,
                                            comparisonOf(request_.criteria, option.criterion))) {
                error_ = QStringLiteral("%1 needs an operator (= < > <> <= >=) before its text")
                             .arg(name);
                return;
            }
        }
        // isOptionName knows only find's own options, so an unknown "--x" in this place is taken
        // as the text.
        if (at_ >= arguments_.size() || isOptionName(arguments_[at_])) {
            error_ = QStringLiteral("%1 needs a text").arg(name);
            return;
        }
        request_.criteria.text(option.criterion) = next();
    }

    // Gives an empty string once the list is used up, without moving past its end.
    QString next() { return at_ < arguments_.size() ? arguments_[at_++] : QString(); }

    const QStringList& arguments_;
    qsizetype at_ = 0;
    Request request_;
    QStringList seen_;
    std::optional<QString> error_;
};

// The criteria sets the dialog has queries for, joined with "; ", for the SetNotHeld refusal.
QString heldSetsText() {
    QStringList sets;
    for (find::CriteriaSet set : find::heldSets()) sets << find::describeSet(set);
    return sets.join(QStringLiteral("; "));
}

// Maps the criterion planSearch refused back to its option name; no match gives an empty name.
QString optionOf(Criterion criterion) {
    for (const Option& option : kOptions) {
        if (option.criterion == criterion) return QLatin1String(option.name);
    }
    return {};
}

}  // namespace

int findCommand(const QStringList& arguments) {
    RequestReader reader(arguments);
    const std::optional<Request> request = reader.read();
    if (!request) return refuseWithUsage(reader.error(), kFindUsage);

    const find::SearchPlan plan = find::planSearch(request->criteria);
    // Only NewRecordSource falls through to the query; each other outcome refuses.
    switch (plan.outcome) {
        case find::SearchPlan::Outcome::NoCriterion:
            return refuseWithUsage(
                QStringLiteral(
                    "no search criterion given: give at least one of --winery, --type, --cellar, "
                    "--vintage, --mature and --rating"),
                kFindUsage);
        case find::SearchPlan::Outcome::SetNotHeld:
            return refuse(QStringLiteral("the search dialog has no query for %1 together; it "
                                         "searches by %2")
                              .arg(find::describeSet(find::givenCriteria(request->criteria)),
                                   heldSetsText()));
        case find::SearchPlan::Outcome::Refused:
            return refuse(QStringLiteral("%1: %2").arg(optionOf(plan.box), plan.message));
        case find::SearchPlan::Outcome::NewRecordSource:
            break;
    }
    // --show-query prints the record source without opening the folder, though the reader still
    // requires a FOLDER.
    if (request->showQuery) {
        writeOut(plan.recordSource.toUtf8() + '\n');
        return kDone;
    }
    return printRecordSource(request->folder, plan.recordSource, request->key);
}

}  // namespace vt::cli
