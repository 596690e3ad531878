#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// What a Preview is given besides the dialog's choices: the program's folder, the report
// engine, and the window the preview belongs to.
class QWidget;
namespace vt::data {
class ProgramFolder;
}
namespace vt::reportengine {
class ReportEngine;
}

// The report dialog's choices as plain values: what the builders of a report run read.
namespace vt::reports {

// The reports the dialog offers, one selected at a time, in the order of its options.
enum class ReportOption {
    AllWineries,
    AllTypesOfWine,
    AllVintages,
    AllRatings,
    AllCellarLocations,
    AllMaturingThisYear,
    Winery,
    TypeOfWine,
    Vintage,
    Rating,
    CellarLocation,
    MaturityDate,
    Custom,
    DrunkInYear,
};
inline constexpr int kReportOptionCount = int(ReportOption::DrunkInYear) + 1;

// The fields a report can be sorted by or a custom criterion can test, in the order of
// the dialog's field lists; they are the names of the cellar's columns as well.
const QStringList& reportFields();
// Positions in reportFields().
inline constexpr int kYearField = 2;
inline constexpr int kRatingField = 3;
inline constexpr int kMatureField = 5;
// Whether the field at this position holds numbers: Year, Rating and Mature.
bool isNumberField(int position);

// The six comparison phrases of the dialog's comparison lists, in their order.
const QStringList& comparisonPhrases();
inline constexpr char16_t kLikePhrase[] = u"Like";
// The operator a phrase stands for ("less than" -> "<", "Like" -> "like"); "" for a
// text that is none of the phrases.
QString operatorOf(const QString& phrase);

enum class SortDirection { Ascending, Descending };

// One level of the "Bottle Sort Options". Level 1 has no "Then By" box.
struct SortLevel {
    bool thenBy = false;
    QString field;  // the text its list shows, "" when none is selected
    std::optional<SortDirection> direction;
};
using SortOptions = std::array<SortLevel, 4>;

// One criterion of the custom report: a field, a comparison phrase and a value.
struct Criterion {
    QString field;
    QString phrase;
    QString value;
};

// The state of the dialog's controls that a report run reads. The texts are the boxes'
// and lists' own, exactly as they stand.
struct ReportRequest {
    std::optional<ReportOption> option;
    QString winery;          // Text2
    QString typeOfWine;      // Text1
    QString cellarLocation;  // Text6
    QString vintage;         // Text3
    QString vintagePhrase;   // Combo11
    QString rating;          // Text4
    QString ratingPhrase;    // Combo10
    QString maturity;        // Text9
    QString maturityPhrase;  // Combo12
    Criterion first;         // Combo5, Combo8, Text7
    QString joiningWord;     // Combo6: "And" or "Or"
    Criterion second;        // Combo7, Combo9, Text8
    QString drunkYear;       // the year of the bottles drunk
    SortOptions sort;
};

// Where the dialog puts the focus after a Preview that stopped at a message.
enum class FocusAfter { Unchanged, FirstCustomValue, SecondCustomValue, DrunkYear };

// What a Preview came to: the report previewed, or a message for the user (an empty box,
// or a fault the report engine met), or nothing at all when the sort options are in a
// state that orders no report.
struct PreviewOutcome {
    bool previewed = false;
    QString message;
    FocusAfter focus = FocusAfter::Unchanged;

    static PreviewOutcome started() { return {true, QString(), FocusAfter::Unchanged}; }
    static PreviewOutcome told(QString message, FocusAfter focus = FocusAfter::Unchanged) {
        return {false, std::move(message), focus};
    }
};

}  // namespace vt::reports
