#pragma once

#include <QString>
#include <optional>

#include "reports/ReportRequest.h"

namespace vt::reports {

// The messages of a Preview that cannot start.
inline constexpr char16_t kNoReportChosen[] = u"You have not chosen a report to preview";
inline constexpr char16_t kNoCustomCriteria[] =
    u" You have chosen to create a custom report, but have not entered any criteria";
inline constexpr char16_t kNoSecondCriterion[] =
    u"You have chosen to create a custom report, but have not entered a second criteria. You "
    u"may enter the same information in the second box as the first if you are searching for "
    u"a particular item only";
inline constexpr char16_t kNoFirstCriterion[] =
    u" You have chosen to create a custom report, but have not entered a first criteria";
inline constexpr char16_t kNoDrunkYear[] =
    u"You must enter the year of the bottles drunk, such as 2024";
inline constexpr char16_t kIncompleteYear[] = u" You must enter the complete year such as 1992";

// What one of the general and single-field reports gives the engine.
struct StandardReportRun {
    QString reportFile;                       // the file's name in the program folder
    QString heading;                          // PDB
    std::optional<QString> noRecords;         // norecords, specific reports only
    std::optional<QString> selectionFormula;  // none keeps the file's own selection
};

// The run of a general or single-field report for the dialog's texts, or nothing for the
// custom report. Boxes are taken as they stand; whether they are empty is not looked at.
std::optional<StandardReportRun> standardReportRun(ReportOption option,
                                                   const ReportRequest& request);

// Fills the report's heading and no-records sentence and sets its selection, in this order;
// the report file is given before.
void giveTextsToEngine(const StandardReportRun& run, reportengine::ReportEngine& engine);

// The message shown when the box of a single-field report is empty; nothing for the
// other reports.
std::optional<QString> emptyBoxMessage(ReportOption option);

// The bottles drunk in a year: the history's rows of that year, month by month. The year
// is four digits, as the dialog's year box takes it.
StandardReportRun drunkInYearRun(const QString& year);
// What is wrong with a year typed for that report: nothing, or the message to show.
std::optional<QString> drunkYearProblem(const QString& year);
// The text of the box a single-field report reads.
QString reportBoxText(ReportOption option, const ReportRequest& request);

// The "Preview Report" button: discards the engine's earlier run, checks what the chosen
// report needs, gives the engine the report file, the formula fields and the selection,
// and ends with the sort order, which starts the preview. The custom report goes to its
// own builder.
PreviewOutcome previewReport(const ReportRequest& request, const data::ProgramFolder& folder,
                             reportengine::ReportEngine& engine, QWidget* owner);

}  // namespace vt::reports
