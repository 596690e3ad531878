#include "charts/ChartFigures.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

#include "data/BottleDetails.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/Money.h"
#include "data/SpreadsheetText.h"
#include "data/TableShape.h"

namespace vt::charts {
namespace {

// Records whose Stock is a positive number hold bottles on hand; an empty Stock, zero, a
// negative count or text that slipped past the entry rules holds none.
const QString kOnHand = QStringLiteral("typeof(Stock) IN ('integer', 'real') AND Stock > 0");
const QString kFourDigits = QStringLiteral("GLOB '[0-9][0-9][0-9][0-9]'");

// One group of the grouped statement.
struct Group {
    QString key;  // "" for NULL
    double bottles = 0;
    qint64 records = 0;
    qint64 allRecords = 0;
    qint64 costCents = 0;
    qint64 valueCents = 0;
    std::optional<data::TakeOutReason> reason;  // the drunk chart's
    QString drinkBy;                            // the maturity chart's, "" when not set
};

QString yearText(int year) {
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

bool isWhole(double number) {
    return std::abs(number - std::round(number)) < 1e-9 && std::abs(number) < 9e15;
}

qint64 cents(double amount) {
    return std::llround(amount * 100.0);
}

// As the export writes a field: a text a spreadsheet would run as a formula guarded, quoted
// where it must be.
QString csvField(const QString& text) {
    const QString guarded = data::guardedForSpreadsheet(text);
    if (!guarded.contains(QLatin1Char(',')) && !guarded.contains(QLatin1Char('"')) &&
        !guarded.contains(QLatin1Char('\n')) && !guarded.contains(QLatin1Char('\r'))) {
        return guarded;
    }
    QString quoted = guarded;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString plainBottles(double bottles) {
    return isWhole(bottles) ? QString::number(qint64(std::llround(bottles)))
                            : QString::number(bottles, 'f', 2);
}

QString plainAmount(qint64 amountCents) {
    return data::csvAmountText(data::Money::fromCents(amountCents));
}

// What bottles taken out were worth, by the rule of a bottle's value: a text that does not
// read as an amount counts as nothing.
qint64 takenOutCents(double bottles, const QString& value, const QString& cost) {
    const std::optional<data::Money> each = data::Money::fromStored(data::bottleValue(value, cost));
    return each ? std::llround(double(each->cents()) * bottles) : 0;
}

// The columns after the totals, each chart's own.
void readAmounts(const db::Statement& rows, ChartKind kind, Group& group) {
    if (kind == ChartKind::Value) {
        group.costCents = cents(rows.value(4).toDouble());
        group.valueCents = cents(rows.value(5).toDouble());
    } else if (kind == ChartKind::Maturity) {
        group.drinkBy = rows.isNull(4) ? QString() : rows.value(4).toString();
    } else if (kind == ChartKind::Drunk) {
        group.reason = data::reasonFromText(rows.text(4)).value_or(data::TakeOutReason::Other);
        group.valueCents = takenOutCents(group.bottles, rows.text(5), rows.text(6));
    }
}

// A cellar without the history has taken nothing out yet; a table of its name that another
// program made is refused rather than read as one.
db::Result<bool> holdsHistory(const db::Database& cellar) {
    if (!data::hasHistoryTable(cellar)) return false;
    if (db::Status status = data::requireHistoryTable(cellar); status.failed()) {
        return status.error();
    }
    return true;
}

// Details in tables that another program made are not the bottles' Drink By: the chart then
// reads as for a cellar without them.
bool holdsDetails(const db::Database& cellar) {
    return data::hasTable(cellar, data::kDetailsTable) &&
           data::detailsTableProblems(cellar).isEmpty();
}

db::Result<std::vector<Group>> readGroups(db::Database& cellar, ChartKind kind) {
    std::vector<Group> groups;
    if (kind == ChartKind::Drunk) {
        const db::Result<bool> history = holdsHistory(cellar);
        if (!history) return history.error();
        if (!*history) return groups;
    }
    db::Result<db::Statement> statement =
        cellar.prepare(chartStatement(kind, holdsDetails(cellar)));
    if (!statement) return statement.error();
    db::Statement& rows = statement.value();
    for (;;) {
        const db::Result<bool> row = rows.step();
        if (!row) return row.error();
        if (!*row) break;
        Group group;
        group.key = rows.isNull(0) ? QString() : rows.value(0).toString();
        group.bottles = rows.value(1).toDouble();
        group.records = rows.int64(2);
        group.allRecords = rows.int64(3);
        readAmounts(rows, kind, group);
        groups.push_back(group);
    }
    return groups;
}

// The cellar's totals, whatever the chart shows of them.
void countCellar(const std::vector<Group>& groups, ChartFigures& figures) {
    for (const Group& group : groups) {
        figures.cellarBottles += group.bottles;
        figures.recordsWithoutBottles += group.allRecords - group.records;
    }
}

void countBars(ChartFigures& figures) {
    for (const ChartBar& bar : figures.bars) {
        figures.bottles += bar.bottles;
        figures.records += bar.records;
    }
}

void addTo(ReasonShare& share, double bottles, qint64 valueCents) {
    share.bottles += bottles;
    share.valueCents += valueCents;
}

void addTo(ChartBar& bar, const Group& group) {
    bar.bottles += group.bottles;
    bar.records += group.records;
    bar.costCents += group.costCents;
    bar.valueCents += group.valueCents;
    if (group.reason) addTo(bar.reasons[*group.reason], group.bottles, group.valueCents);
}

void addTo(ChartBar& bar, const ChartBar& more) {
    bar.bottles += more.bottles;
    bar.records += more.records;
    bar.costCents += more.costCents;
    bar.valueCents += more.valueCents;
    for (const auto& [reason, share] : more.reasons) {
        addTo(bar.reasons[reason], share.bottles, share.valueCents);
    }
}

// Types by name: an empty type and a missing one are the same bar, and so are names that
// differ only in case. The statement has already joined those that differ in ASCII letters;
// Qt's case folding joins the capitals of other scripts too (Éclat and éclat). A bar is
// named by the first spelling read. The bars are found by their folded names in a hash, so
// that a cellar of a hundred thousand types costs no more a type than one of ten.
std::vector<ChartBar> typeBars(const std::vector<Group>& groups) {
    std::vector<ChartBar> bars;
    bars.reserve(groups.size());
    QHash<QString, size_t> barNamed;
    barNamed.reserve(qsizetype(groups.size()));
    for (const Group& group : groups) {
        const QString label = group.key.isEmpty() ? kNoTypeLabel : group.key;
        const QString folded = label.toCaseFolded();
        auto same = barNamed.constFind(folded);
        if (same == barNamed.constEnd()) {
            same = barNamed.insert(folded, bars.size());
            bars.push_back(ChartBar{label});
        }
        addTo(bars[*same], group);
    }
    return bars;
}

// Largest first; equal bars in the order of their names, so every run draws the same chart.
void sortLargestFirst(std::vector<ChartBar>& bars, auto size) {
    std::stable_sort(bars.begin(), bars.end(), [&](const ChartBar& a, const ChartBar& b) {
        if (size(a) != size(b)) return size(a) > size(b);
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
}

void buildTypes(const std::vector<Group>& groups, ChartFigures& figures) {
    std::vector<ChartBar> ranked;
    ChartBar other{kOtherLabel};
    for (ChartBar& bar : typeBars(groups)) {
        if (bar.bottles <= 0) continue;
        // A type that is itself called "Other" joins the gathered bar rather than
        // standing beside it under the same name.
        if (bar.label.compare(kOtherLabel, Qt::CaseInsensitive) == 0) {
            other.bottles += bar.bottles;
            other.records += bar.records;
        } else {
            ranked.push_back(std::move(bar));
        }
    }
    sortLargestFirst(ranked, [](const ChartBar& bar) { return bar.bottles; });
    for (size_t i = kMostTypeBars; i < ranked.size(); ++i) {
        other.bottles += ranked[i].bottles;
        other.records += ranked[i].records;
    }
    if (ranked.size() > size_t(kMostTypeBars)) ranked.resize(kMostTypeBars);
    figures.bars = std::move(ranked);
    if (other.bottles > 0) figures.bars.push_back(other);
}

// The years a vintage or maturity chart shows one by one; the present year always among
// them, whatever a test pins it to.
int firstYearCharted(int presentYear) {
    return std::min(kEarliestYearCharted, presentYear);
}

int lastYearCharted(int presentYear) {
    return presentYear + kYearsAheadCharted;
}

// The groups of a vintage or maturity chart that hold bottles on hand: the four-digit years
// charted one by one, those gathered at either end, and the rest, which have no year.
struct YearBars {
    std::map<int, ChartBar> years;
    ChartBar early;
    ChartBar late;
    ChartBar withoutYear;
};

YearBars yearBars(const std::vector<Group>& groups, int presentYear, const QString& noYearLabel) {
    YearBars read{{}, {earlyYearsLabel(presentYear)}, {lateYearsLabel(presentYear)}, {noYearLabel}};
    for (const Group& group : groups) {
        if (group.bottles <= 0) continue;
        const int year = group.key.toInt();
        ChartBar& bar = group.key.isEmpty()                    ? read.withoutYear
                        : year < firstYearCharted(presentYear) ? read.early
                        : year > lastYearCharted(presentYear)  ? read.late
                                                               : read.years[year];
        if (bar.label.isEmpty()) bar.label = group.key;
        addTo(bar, group);
    }
    return read;
}

void addIfFilled(ChartFigures& figures, const ChartBar& bar) {
    if (bar.bottles > 0) figures.bars.push_back(bar);
}

// The year bars in order: those gathered before, each year between the first and the last
// (the empty ones as gaps), those gathered after, and those without a year.
void arrangeYears(const YearBars& read, ChartFigures& figures) {
    const std::map<int, ChartBar>& years = read.years;
    addIfFilled(figures, read.early);
    if (!years.empty()) {
        for (int year = years.begin()->first; year <= years.rbegin()->first; ++year) {
            const auto found = years.find(year);
            ChartBar gap{yearText(year)};
            gap.gap = true;
            figures.bars.push_back(found == years.end() ? gap : found->second);
        }
    }
    addIfFilled(figures, read.late);
    addIfFilled(figures, read.withoutYear);
}

void buildVintages(const std::vector<Group>& groups, ChartFigures& figures) {
    arrangeYears(yearBars(groups, figures.presentYear, kNoVintageLabel), figures);
}

// The bottles that left the cellar, by the year of the day they left; each year's bar is
// stacked by the reasons its groups carry.
void buildDrunk(const std::vector<Group>& groups, ChartFigures& figures) {
    arrangeYears(yearBars(groups, figures.presentYear, kNoDateLabel), figures);
}

// Where a bottle's Drink By is set, its window runs from the year it is best enjoyed in to
// that year: once Drink By has gone it is past its window, whatever its year; while the
// window is open, a bottle whose year has come is one to drink now, as those of this year.
// Bottles without Drink By stand by their year alone.
std::vector<Group> placeByDrinkingWindow(const std::vector<Group>& groups, ChartBar& pastWindow,
                                         int presentYear) {
    std::vector<Group> placed;
    for (Group group : groups) {
        if (!group.drinkBy.isEmpty()) {
            if (group.drinkBy.toInt() < presentYear) {
                if (group.bottles > 0) addTo(pastWindow, group);
                continue;
            }
            if (data::maturityCase(group.key, presentYear) == data::MaturityCase::Earlier) {
                group.key = yearText(presentYear);
            }
        }
        placed.push_back(group);
    }
    return placed;
}

// The maturity chart gathers the years past the tenth ahead already, the far ones with them.
void buildMaturity(const std::vector<Group>& groups, ChartFigures& figures) {
    const int present = figures.presentYear;
    ChartBar pastWindow{kPastWindowLabel};
    pastWindow.maturity = data::MaturityCase::PastWindow;
    const YearBars read =
        yearBars(placeByDrinkingWindow(groups, pastWindow, present), present, kNoMaturityLabel);
    const std::map<int, ChartBar>& years = read.years;
    addIfFilled(figures, pastWindow);
    ChartBar early = read.early;
    early.maturity = data::maturityCase(yearText(firstYearCharted(present) - 1), present);
    addIfFilled(figures, early);
    const int last = present + kMaturityYearsAhead;
    const int first = years.empty() ? present : std::min(years.begin()->first, present);
    for (int year = first; year <= last; ++year) {
        const auto found = years.find(year);
        ChartBar bar = found == years.end() ? ChartBar{yearText(year)} : found->second;
        bar.maturity = data::maturityCase(bar.label, present);
        bar.gap = bar.bottles <= 0 && year != present;
        figures.bars.push_back(bar);
    }
    ChartBar later{QStringLiteral("%1 and later").arg(yearText(last + 1))};
    later.maturity = data::maturityCase(yearText(last + 1), present);
    for (auto year = years.upper_bound(last); year != years.end(); ++year) {
        addTo(later, year->second);
    }
    addTo(later, read.late);
    addIfFilled(figures, later);
    addIfFilled(figures, read.withoutYear);
}

void buildValue(const std::vector<Group>& groups, ChartFigures& figures) {
    std::vector<ChartBar> ranked;
    for (ChartBar& bar : typeBars(groups)) {
        if (bar.costCents != 0 || bar.valueCents != 0) ranked.push_back(std::move(bar));
    }
    sortLargestFirst(ranked,
                     [](const ChartBar& bar) { return std::pair(bar.valueCents, bar.costCents); });
    if (ranked.size() > size_t(kMostTypeBars)) {
        figures.typesLeftOut = qint64(ranked.size()) - kMostTypeBars;
        ranked.resize(kMostTypeBars);
    }
    figures.bars = std::move(ranked);
}

// Each chart: its name on the command line and in the settings file, its title, and how
// its bars are built from the groups of its statement.
struct Chart {
    ChartKind kind;
    const char* name;
    const char* title;
    void (*build)(const std::vector<Group>& groups, ChartFigures& figures);
};

constexpr Chart kCharts[] = {
    {ChartKind::Types, "types", "Bottles by type", buildTypes},
    {ChartKind::Vintages, "vintages", "Bottles by vintage", buildVintages},
    {ChartKind::Maturity, "maturity", "When to drink", buildMaturity},
    {ChartKind::Value, "value", "Cost and value by type", buildValue},
    {ChartKind::Drunk, "drunk", "Drunk by year", buildDrunk},
};
static_assert(std::size(kCharts) == kAllChartKinds.size(), "every kind of chart is in the table");

const Chart& chartOf(ChartKind kind) {
    return *std::ranges::find(kCharts, kind, &Chart::kind);
}

QString numberOf(qint64 count, const QString& one, const QString& many, const QLocale& locale) {
    return locale.toString(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString bottlesPhrase(double bottles, const QLocale& locale) {
    return bottlesText(bottles, locale) + (isWhole(bottles) && std::llround(bottles) == 1
                                               ? QStringLiteral(" bottle")
                                               : QStringLiteral(" bottles"));
}

QString takenOutLine(const ChartFigures& figures, const QLocale& locale) {
    qint64 worth = 0;
    for (const ChartBar& bar : figures.bars) worth += bar.valueCents;
    return QStringLiteral(
               "This chart counts %1 taken out in %2 of the drinking history, worth "
               "%3 at bottle value.")
        .arg(bottlesPhrase(figures.bottles, locale),
             numberOf(figures.records, QStringLiteral("entry"), QStringLiteral("entries"), locale),
             amountText(worth, locale));
}

}  // namespace

QString chartKindName(ChartKind kind) {
    return QLatin1String(chartOf(kind).name);
}

std::optional<ChartKind> chartKindNamed(const QString& name) {
    for (const Chart& chart : kCharts) {
        if (name == QLatin1String(chart.name)) return chart.kind;
    }
    return std::nullopt;
}

QString chartTitle(ChartKind kind) {
    return QLatin1String(chartOf(kind).title);
}

QString earlyYearsLabel(int presentYear) {
    return QStringLiteral("Before %1").arg(yearText(firstYearCharted(presentYear)));
}

QString lateYearsLabel(int presentYear) {
    return QStringLiteral("After %1").arg(yearText(lastYearCharted(presentYear)));
}

QString maturityCaseText(data::MaturityCase maturity) {
    switch (maturity) {
        case data::MaturityCase::Earlier:
            return QStringLiteral("Past its year: may be over the top");
        case data::MaturityCase::ThisYear:
            return QStringLiteral("Drink now: matures this year");
        case data::MaturityCase::Later:
            return QStringLiteral("Matures later");
        case data::MaturityCase::NoYear:
            return kNoMaturityLabel;
        case data::MaturityCase::PastWindow:
            return QStringLiteral("Past its window: its Drink By year has gone");
    }
    return {};
}

QString chartStatement(ChartKind kind, bool withDetails) {
    const QString totals = QStringLiteral(
                               ", SUM(CASE WHEN %1 THEN Stock END),"
                               " COUNT(CASE WHEN %1 THEN 1 END), COUNT(*)")
                               .arg(kOnHand);
    const QString from = QStringLiteral(" FROM ") + data::kTable + QStringLiteral(" GROUP BY 1");
    // Types group without regard to case, as the cellar compares them; a bar is named by
    // the first spelling in code-point order, so every reading names it alike. The table is
    // read straight through: grouping along the type index would look every bottle up by
    // its key, several times slower on a large cellar than one pass and a sort.
    switch (kind) {
        case ChartKind::Types:
            return QStringLiteral("SELECT MIN(Type COLLATE BINARY)") + totals +
                   QStringLiteral(" FROM ") + data::kTable +
                   QStringLiteral(" NOT INDEXED GROUP BY Type");
        case ChartKind::Vintages:
            return QStringLiteral("SELECT CASE WHEN Year %1 THEN Year END").arg(kFourDigits) +
                   totals + from;
        case ChartKind::Maturity:
            if (!withDetails) {
                return QStringLiteral("SELECT CASE WHEN Mature %1 THEN Mature END")
                           .arg(kFourDigits) +
                       totals + QStringLiteral(", NULL") + from;
            }
            return QStringLiteral("SELECT CASE WHEN Mature %1 THEN Mature END").arg(kFourDigits) +
                   totals +
                   QStringLiteral(", CASE WHEN details.DrinkBy %1 THEN details.DrinkBy END FROM ")
                       .arg(kFourDigits) +
                   data::kTable + QStringLiteral(" LEFT JOIN ") + data::kDetailsTable +
                   QStringLiteral(" ON details.BottleID = ") + data::kTable +
                   QStringLiteral(".ID GROUP BY 1, 5");
        case ChartKind::Value:
            return QStringLiteral("SELECT MIN(Type COLLATE BINARY)") + totals +
                   QStringLiteral(", SUM(%1), SUM(%2) FROM ")
                       .arg(data::kTotalCostColumn, data::kTotalValueColumn) +
                   data::kTable + QStringLiteral(" NOT INDEXED GROUP BY Type");
        case ChartKind::Drunk:
            // Grouped by each amount as well, so that every group's value is worked out
            // in cents from the amount as stored.
            return QStringLiteral(
                       "SELECT CASE WHEN Date GLOB '[0-9][0-9][0-9][0-9]-*' THEN "
                       "substr(Date, 1, 4) END, SUM(Bottles), COUNT(*), COUNT(*), Reason, "
                       "value, Cost FROM ") +
                   data::kHistoryTable +
                   QStringLiteral(
                       " WHERE typeof(Bottles) IN ('integer', 'real') AND Bottles > 0 "
                       "GROUP BY 1, 5, 6, 7");
    }
    return {};
}

db::Result<ChartFigures> readChartFigures(db::Database& cellar, ChartKind kind, int presentYear) {
    const db::Result<std::vector<Group>> groups = readGroups(cellar, kind);
    if (!groups) return groups.error();
    ChartFigures figures;
    figures.kind = kind;
    figures.presentYear = presentYear;
    countCellar(*groups, figures);
    chartOf(kind).build(*groups, figures);
    countBars(figures);
    return figures;
}

db::Result<ChartFigures> readChartFigures(const QString& cellarPath, ChartKind kind,
                                          int presentYear) {
    db::Database cellar;
    if (db::Status status = cellar.open(cellarPath, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return status.error();
    }
    return readChartFigures(cellar, kind, presentYear);
}

QString bottlesText(double bottles, const QLocale& locale) {
    return isWhole(bottles) ? locale.toString(qint64(std::llround(bottles)))
                            : locale.toString(bottles, 'f', 2);
}

QString amountText(qint64 amountCents, const QLocale& locale) {
    return data::localCurrencyText(data::Money::fromCents(amountCents), locale);
}

QString emptySentence(ChartKind kind) {
    return kind == ChartKind::Drunk ? kNothingTakenOutSentence : kEmptyCellarSentence;
}

QString shareText(const ChartBar& bar, data::TakeOutReason reason, const QLocale& locale) {
    const ReasonShare share = bar.share(reason);
    return QStringLiteral("%1, %2: %3 worth %4")
        .arg(bar.label, data::reasonCaption(reason), bottlesPhrase(share.bottles, locale),
             amountText(share.valueCents, locale));
}

QString countsLine(const ChartFigures& figures, const QLocale& locale) {
    if (figures.kind == ChartKind::Drunk) return takenOutLine(figures, locale);
    QString line = QStringLiteral("This chart counts %1 in %2.")
                       .arg(bottlesPhrase(figures.bottles, locale),
                            numberOf(figures.records, QStringLiteral("record"),
                                     QStringLiteral("records"), locale));
    if (figures.recordsWithoutBottles > 0) {
        line += QStringLiteral(" %1 without bottles on hand %2 left out.")
                    .arg(numberOf(figures.recordsWithoutBottles, QStringLiteral("record"),
                                  QStringLiteral("records"), locale),
                         figures.recordsWithoutBottles == 1 ? QStringLiteral("is")
                                                            : QStringLiteral("are"));
    }
    if (figures.typesLeftOut > 0) {
        line += QStringLiteral(" %1 of lower value %2 not shown.")
                    .arg(numberOf(figures.typesLeftOut, QStringLiteral("more type"),
                                  QStringLiteral("more types"), locale),
                         figures.typesLeftOut == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    return line;
}

QStringList tableHeader(ChartKind kind) {
    switch (kind) {
        case ChartKind::Types:
            return {QStringLiteral("Type"), QStringLiteral("Bottles"), QStringLiteral("Records")};
        case ChartKind::Vintages:
            return {QStringLiteral("Vintage"), QStringLiteral("Bottles"),
                    QStringLiteral("Records")};
        case ChartKind::Maturity:
            return {QStringLiteral("Best enjoyed in"), QStringLiteral("Bottles"),
                    QStringLiteral("Records"), QStringLiteral("When to drink")};
        case ChartKind::Value:
            return {QStringLiteral("Type"), QStringLiteral("Cost"), QStringLiteral("Value"),
                    QStringLiteral("Bottles")};
        case ChartKind::Drunk: {
            QStringList header{QStringLiteral("Year"), QStringLiteral("Bottles"),
                               QStringLiteral("Value")};
            for (data::TakeOutReason reason : data::takeOutReasons()) {
                header << data::reasonCaption(reason);
            }
            return header;
        }
    }
    return {};
}

namespace {

// One row of the table, with the numbers written by the given forms.
template <typename Bottles, typename Count, typename Amount>
std::vector<QStringList> rowsOf(const ChartFigures& figures, Bottles bottles, Count count,
                                Amount amount) {
    std::vector<QStringList> rows;
    for (const ChartBar& bar : figures.bars) {
        if (bar.gap) continue;
        switch (figures.kind) {
            case ChartKind::Types:
            case ChartKind::Vintages:
                rows.push_back({bar.label, bottles(bar.bottles), count(bar.records)});
                break;
            case ChartKind::Maturity:
                rows.push_back({bar.label, bottles(bar.bottles), count(bar.records),
                                maturityCaseText(bar.maturity)});
                break;
            case ChartKind::Value:
                rows.push_back({bar.label, amount(bar.costCents), amount(bar.valueCents),
                                bottles(bar.bottles)});
                break;
            case ChartKind::Drunk: {
                QStringList row{bar.label, bottles(bar.bottles), amount(bar.valueCents)};
                for (data::TakeOutReason reason : data::takeOutReasons()) {
                    row << bottles(bar.share(reason).bottles);
                }
                rows.push_back(row);
                break;
            }
        }
    }
    return rows;
}

}  // namespace

std::vector<QStringList> tableRows(const ChartFigures& figures, const QLocale& locale) {
    return rowsOf(
        figures, [&](double bottles) { return bottlesText(bottles, locale); },
        [&](qint64 count) { return locale.toString(count); },
        [&](qint64 amount) { return amountText(amount, locale); });
}

QString tableCsv(const ChartFigures& figures) {
    std::vector<QStringList> rows = rowsOf(
        figures, plainBottles, [](qint64 count) { return QString::number(count); }, plainAmount);
    rows.insert(rows.begin(), tableHeader(figures.kind));
    QString csv;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& field : row) fields << csvField(field);
        csv += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return csv;
}

}  // namespace vt::charts
