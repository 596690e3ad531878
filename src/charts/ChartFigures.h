#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "data/EntryRules.h"
#include "data/HistoryTable.h"
#include "db/Error.h"
#include "db/Sqlite.h"

// The figures behind the cellar's charts, read from the whole cellar with one grouped
// statement per chart. No widgets: vintrove-cli prints them as they are.
namespace vt::charts {

enum class ChartKind { Types, Vintages, Maturity, Value, Drunk };

// The charts of the bottles on hand.
inline constexpr std::array<ChartKind, 4> kChartKinds{ChartKind::Types, ChartKind::Vintages,
                                                      ChartKind::Maturity, ChartKind::Value};
// Every chart in the order of the window's pages: those of the bottles on hand, then the
// bottles that left the cellar, year by year.
inline constexpr std::array<ChartKind, 5> kAllChartKinds{
    ChartKind::Types, ChartKind::Vintages, ChartKind::Maturity, ChartKind::Value, ChartKind::Drunk};

// "types", "vintages", "maturity", "value", "drunk": the names the command line and the
// settings file use.
QString chartKindName(ChartKind kind);
std::optional<ChartKind> chartKindNamed(const QString& name);
// The chart's title, which is also its page's caption.
QString chartTitle(ChartKind kind);

// Bars beyond the ten largest are gathered into one.
inline constexpr int kMostTypeBars = 10;
// The maturity chart runs to this many years after the present one.
inline constexpr int kMaturityYearsAhead = 10;

// Years this far from the present are slips of the keyboard or placeholders (year 1,
// year 9999) rather than a cellar's vintages: each side's are gathered into one bar, so a
// single one does not spread the chart over thousands of empty years.
inline constexpr int kEarliestYearCharted = 1800;
inline constexpr int kYearsAheadCharted = 100;

inline const QString kOtherLabel = QStringLiteral("Other");
inline const QString kNoTypeLabel = QStringLiteral("No type");
inline const QString kNoVintageLabel = QStringLiteral("No vintage");
inline const QString kNoMaturityLabel = QStringLiteral("No maturity year");
inline const QString kNoDateLabel = QStringLiteral("No date");
// The maturity chart's bar of the bottles whose Drink By year has gone.
inline const QString kPastWindowLabel = QStringLiteral("Past its window");

// "Before 1800" and "After 2126" (when the present year is 2026): the bars of the years
// gathered at either end of the vintage and maturity charts.
QString earlyYearsLabel(int presentYear);
QString lateYearsLabel(int presentYear);

// How a maturity bar reads beside the present year, in the words of the chart's legend.
QString maturityCaseText(data::MaturityCase maturity);

// The bottles of a year that left the cellar for one reason, and what they were worth.
struct ReasonShare {
    double bottles = 0;
    qint64 valueCents = 0;
};

struct ChartBar {
    QString label;
    double bottles = 0;     // on hand: the sum of Stock over the records that hold any
    qint64 records = 0;     // records with bottles on hand
    qint64 costCents = 0;   // the value chart's amounts
    qint64 valueCents = 0;  // also the drunk chart's, at bottle value
    data::MaturityCase maturity = data::MaturityCase::NoYear;  // the maturity chart's colour
    bool gap = false;  // a year between others that holds no bottles: drawn, not listed
    // The drunk chart's stacks. Its bottles are those taken out, its records the entries
    // of the history that took them out.
    std::map<data::TakeOutReason, ReasonShare> reasons = {};

    ReasonShare share(data::TakeOutReason reason) const {
        const auto found = reasons.find(reason);
        return found == reasons.end() ? ReasonShare{} : found->second;
    }
};

struct ChartFigures {
    ChartKind kind = ChartKind::Types;
    int presentYear = 0;
    std::vector<ChartBar> bars;  // in the order drawn
    double bottles = 0;          // on hand in the bars
    qint64 records = 0;          // with bottles on hand, in the bars
    qint64 recordsWithoutBottles = 0;
    qint64 typesLeftOut = 0;   // the value chart's types beyond the ten shown
    double cellarBottles = 0;  // on hand in the whole cellar; taken out, in the drunk chart

    // Nothing to chart: no bottles on hand, or for the drunk chart none ever taken out.
    bool cellarIsEmpty() const { return cellarBottles <= 0; }
};

// The figures of one chart, read with one grouped statement on the open cellar. The
// present year is the one the main window's maturity advice compares with.
db::Result<ChartFigures> readChartFigures(db::Database& cellar, ChartKind kind, int presentYear);
// The same on a read-only connection of its own to the cellar file at path.
db::Result<ChartFigures> readChartFigures(const QString& cellarPath, ChartKind kind,
                                          int presentYear);

// The grouped statement a chart reads, as it stands (it takes no values). The maturity chart
// reads each bottle's Drink By beside it where the cellar keeps the bottles' details.
QString chartStatement(ChartKind kind, bool withDetails = false);

// The sentence shown in place of the charts when the cellar holds no bottles.
inline const QString kEmptyCellarSentence =
    QStringLiteral("Your cellar holds no bottles yet, so there is nothing to chart.");
// The one shown in place of the drunk chart while no bottle has left the cellar.
inline const QString kNothingTakenOutSentence = QStringLiteral(
    "No bottles have been taken out of your cellar yet, so there is nothing to chart.");
// The sentence of the kind of chart that has nothing to show.
QString emptySentence(ChartKind kind);

// "This chart counts 1,234 bottles in 456 records." and what it leaves out.
QString countsLine(const ChartFigures& figures, const QLocale& locale);

// A stack of the drunk chart as its tip reads: "2024, Drunk: 5 bottles worth $120.00".
QString shareText(const ChartBar& bar, data::TakeOutReason reason, const QLocale& locale);

// The figures as a table: the column captions, then one row a bar that holds something
// (and the present year's, always), numbers in the locale's form and amounts in its
// currency form.
QStringList tableHeader(ChartKind kind);
std::vector<QStringList> tableRows(const ChartFigures& figures, const QLocale& locale);
// The same table as CSV, for scripts and spreadsheets: numbers as plain decimals with '.',
// amounts with two decimals and no currency sign, one line a row ending in a line feed; a
// name a spreadsheet would run as a formula guarded as the export guards it.
QString tableCsv(const ChartFigures& figures);

// A count of bottles as the locale writes it: whole counts without decimals.
QString bottlesText(double bottles, const QLocale& locale);
// An amount in cents in the locale's currency form ("$1,234.50" in the United States).
QString amountText(qint64 cents, const QLocale& locale);

}  // namespace vt::charts
