/*
 * Builds and starts the previews of the report dialog's standard reports: the general ones, the
 * single-field ones and bottles drunk in a year. previewReport checks the request,
 * standardReportRun picks a StandardReportRun holding a file, heading, no-records sentence and
 * selection, giveRunToEngine sets the file and then the texts, and setReportSortOrder sets the
 * sort and starts the preview. The custom report is handed to buildCustomReport. The drunk-in-year
 * report is previewed without a sort. A table of single-field reports ties each option to its
 * dialog box and its empty-box message.
 */
#include "reports/StandardReports.h"

#include <algorithm>

#include "data/ProgramFolder.h"
#include "reportengine/ReportEngine.h"
#include "reports/CustomReport.h"
#include "reports/SortOrder.h"

namespace vt::reports {
namespace {

using reportengine::formulaString;
using reportengine::formulaText;

const QString kHeadingStart = QStringLiteral("Vintrove Report By ");

// The captions of the option buttons that the headings repeat.
const QString kWineryCaption = QStringLiteral("Winery");
const QString kTypeOfWineCaption = QStringLiteral("Type of Wine");
const QString kMaturityDateCaption = QStringLiteral("Maturity date");

// Finds the option in a fixed table of file and heading pairs. These headings are written out
// whole rather than built from kHeadingStart. A general run has no no-records sentence and, except
// for maturity, no selection.
std::optional<StandardReportRun> generalReportRun(ReportOption option) {
    struct GeneralReport {
        ReportOption option;
        const char* file;
        const char* heading;
    };
    static const GeneralReport reports[] = {
        {ReportOption::AllWineries, "winewinery.rpt", "Vintrove Report By  All Wineries "},
        {ReportOption::AllTypesOfWine, "winetype.rpt", "Vintrove Report By All Wine Types "},
        {ReportOption::AllVintages, "wineyear.rpt", "Vintrove Report By All Vintages "},
        {ReportOption::AllRatings, "winerate.rpt", "Vintrove Report By All Ratings "},
        {ReportOption::AllCellarLocations, "winecllr.rpt",
         "Vintrove Report By All Cellar Locations "},
        {ReportOption::AllMaturingThisYear, "winemat.rpt", "Report by All Maturation Dates "},
    };
    for (const GeneralReport& report : reports) {
        if (report.option != option) continue;
        StandardReportRun run{QString::fromLatin1(report.file), QString::fromLatin1(report.heading),
                              std::nullopt, std::nullopt};
        // Compared as text with a single blank, so a bottle without a maturity year is
        // left out; the other general reports keep the selection of their file.
        if (option == ReportOption::AllMaturingThisYear) {
            run.selectionFormula =
                QStringLiteral("{cabernet.mature}>= ") + formulaString(QStringLiteral(" "));
        }
        return run;
    }
    // Any option not in the table, Custom among them, gives nothing.
    return std::nullopt;
}

// For example, "Acacia" gives the heading kHeadingStart + "Winery-Acacia" and a like selection on
// formulaString("Acacia*").
StandardReportRun wineryRun(const QString& value) {
    return {QStringLiteral("winewinery.rpt"), kHeadingStart + kWineryCaption + u'-' + value,
            QStringLiteral("There are no bottles from  ") + value + QStringLiteral(" Winery"),
            QStringLiteral("{Cabernet.Winery} like") + formulaString(value + u'*')};
}

StandardReportRun typeOfWineRun(const QString& value) {
    return {QStringLiteral("winetype.rpt"), kHeadingStart + kTypeOfWineCaption + u'-' + value,
            QStringLiteral("There are no bottles with a type of  ") + value +
                QStringLiteral(" in your cellar"),
            QStringLiteral("{Cabernet.type} like") + formulaString(value + u'*')};
}

// The phrase goes into the heading and the no-records sentence as it stands, and through
// operatorOf into the selection, between the field and the quoted vintage.
StandardReportRun vintageRun(const QString& phrase, const QString& value) {
    return {QStringLiteral("wineyear.rpt"),
            QStringLiteral("Vintrove Report By Vintage ") + phrase + value,
            QStringLiteral("There are no bottles with the vintage  ") + phrase + value +
                QStringLiteral(" Vintage"),
            QStringLiteral("{cabernet.year}") + operatorOf(phrase) + formulaString(value)};
}

// The rating is a bare number: the rating box takes digits only and is rounded to a
// whole number as it is left.
StandardReportRun ratingRun(const QString& phrase, const QString& value) {
    // Unlike the vintage, the rating goes into the selection unquoted.
    return {QStringLiteral("winerate.rpt"),
            QStringLiteral("Vintrove Report By Rating  ") + phrase + u' ' + value,
            QStringLiteral("There are no bottles with a rating  ") + phrase + value,
            QStringLiteral("{cabernet.rating}") + operatorOf(phrase) + value};
}

// The heading names no location; only the no-records sentence repeats the value, and the selection
// asks for the location exactly.
StandardReportRun cellarLocationRun(const QString& value) {
    return {QStringLiteral("winecllr.rpt"), QStringLiteral("Vintrove Report By Cellar Location "),
            QStringLiteral("There are no bottles in cellar location - ") + value,
            QStringLiteral("{cabernet.cellar} = ") + formulaString(value)};
}

StandardReportRun maturityDateRun(const QString& phrase, const QString& value) {
    // The same search text ends both the heading and the no-records sentence, for example
    // "Maturity date " + phrase + " 2025".
    const QString search = kMaturityDateCaption + u' ' + phrase + u' ' + value;
    return {QStringLiteral("winemat.rpt"), kHeadingStart + search,
            QStringLiteral("There are no bottles to report meeting the search of  ") + search,
            QStringLiteral("{Cabernet.mature}") + operatorOf(phrase) + formulaString(value)};
}

void giveRunToEngine(const StandardReportRun& run, const data::ProgramFolder& folder,
                     reportengine::ReportEngine& engine) {
    // The file is given first, resolved in the program folder, because giveTextsToEngine expects
    // the report file to be set already.
    engine.setReportFile(folder.file(run.reportFile));
    giveTextsToEngine(run, engine);
}

// It is called only when at least one custom value is empty. Reaching the last return therefore
// means that only the first box is empty.
PreviewOutcome checkCustomCriteria(const ReportRequest& request) {
    const bool first = !request.first.value.isEmpty();
    const bool second = !request.second.value.isEmpty();
    if (!first && !second) {
        return PreviewOutcome::told(QString::fromUtf16(kNoCustomCriteria),
                                    FocusAfter::FirstCustomValue);
    }
    if (!second) {
        return PreviewOutcome::told(QString::fromUtf16(kNoSecondCriterion),
                                    FocusAfter::SecondCustomValue);
    }
    return PreviewOutcome::told(QString::fromUtf16(kNoFirstCriterion),
                                FocusAfter::SecondCustomValue);
}

// The reports that read one box of the dialog: which, and what is said when it is empty.
struct SingleFieldReport {
    ReportOption option;
    // A pointer to the ReportRequest string that the report reads; reportBoxText reads the request
    // through it.
    QString ReportRequest::*box;
    const char* emptyBoxMessage;
};

// DrunkInYear has no entry here, so emptyBoxMessage gives nothing for it and its year is checked
// by drunkYearProblem instead.
const SingleFieldReport kSingleFieldReports[] = {
    {ReportOption::Winery, &ReportRequest::winery,
     "You must enter a winery. If you want to see all wineries, click on 'Report by All "
     "Wineries' in the general report section"},
    {ReportOption::TypeOfWine, &ReportRequest::typeOfWine,
     "You must enter a type of wine. If you want to see all types, click on 'Report by All "
     "Types' in the general report section"},
    {ReportOption::Vintage, &ReportRequest::vintage,
     "You must enter a vintage. If you want to see all vintages, click on 'Report by All "
     "Vintages' in the general report section"},
    {ReportOption::Rating, &ReportRequest::rating,
     "You must enter a  rating. If you want to see all ratings, click on 'Report by All "
     "Ratings' in the general report section"},
    {ReportOption::CellarLocation, &ReportRequest::cellarLocation,
     "You must enter a cellar location. If you want to see all cellar locations, click on "
     "'Report by All Cellar Locations' in the general report section"},
    {ReportOption::MaturityDate, &ReportRequest::maturity,
     "You have chosen to view a report by a specific maturity date but have not given any "
     "year. Please fill in the year or choose another report"},
};

const SingleFieldReport* singleFieldReport(ReportOption option) {
    for (const SingleFieldReport& report : kSingleFieldReports) {
        if (report.option == option) return &report;
    }
    // nullptr for the general reports, Custom and DrunkInYear.
    return nullptr;
}

}  // namespace

void giveTextsToEngine(const StandardReportRun& run, reportengine::ReportEngine& engine) {
    // Formula 0 always gets the heading. Formula 1 and the selection are set only when the run has
    // them; otherwise the file's own stay in force.
    engine.setFormula(0, formulaText(QStringLiteral("PDB"), run.heading));
    if (run.noRecords)
        engine.setFormula(1, formulaText(QStringLiteral("norecords"), *run.noRecords));
    if (run.selectionFormula) engine.setSelectionFormula(*run.selectionFormula);
}

// For example, "2024" selects consumed.Date from formulaString("2024--01-01" without the extra
// dash, i.e. "2024-01-01") through formulaString("2024-12-31"), with both ends included.
StandardReportRun drunkInYearRun(const QString& year) {
    return {QStringLiteral("winedrunk.rpt"),
            QStringLiteral("Vintrove Report of Bottles Drunk in ") + year,
            QStringLiteral("There are no bottles drunk in ") + year,
            QStringLiteral("{consumed.Date}>=") + formulaString(year + QStringLiteral("-01-01")) +
                QStringLiteral(" And {consumed.Date}<=") +
                formulaString(year + QStringLiteral("-12-31"))};
}

// An empty box gives kNoDrunkYear. Anything other than exactly four characters '0' to '9', such as
// "92" or "20x4", gives kIncompleteYear.
std::optional<QString> drunkYearProblem(const QString& year) {
    if (year.isEmpty()) return QString::fromUtf16(kNoDrunkYear);
    const bool digits =
        std::all_of(year.begin(), year.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (year.size() != 4 || !digits) return QString::fromUtf16(kIncompleteYear);
    return std::nullopt;
}

std::optional<StandardReportRun> standardReportRun(ReportOption option,
                                                   const ReportRequest& request) {
    switch (option) {
        case ReportOption::Winery:
            return wineryRun(request.winery);
        case ReportOption::TypeOfWine:
            return typeOfWineRun(request.typeOfWine);
        case ReportOption::Vintage:
            return vintageRun(request.vintagePhrase, request.vintage);
        case ReportOption::Rating:
            return ratingRun(request.ratingPhrase, request.rating);
        case ReportOption::CellarLocation:
            return cellarLocationRun(request.cellarLocation);
        case ReportOption::MaturityDate:
            return maturityDateRun(request.maturityPhrase, request.maturity);
        case ReportOption::DrunkInYear:
            return drunkInYearRun(request.drunkYear);
        // The general options, and also Custom, for which generalReportRun gives nothing.
        default:
            return generalReportRun(option);
    }
}

std::optional<QString> emptyBoxMessage(ReportOption option) {
    const SingleFieldReport* report = singleFieldReport(option);
    if (report == nullptr) return std::nullopt;
    // The table's messages are narrow strings, read as Latin-1.
    return QLatin1String(report->emptyBoxMessage);
}

QString reportBoxText(ReportOption option, const ReportRequest& request) {
    const SingleFieldReport* report = singleFieldReport(option);
    // An empty string for reports outside the table.
    return report == nullptr ? QString() : request.*(report->box);
}

PreviewOutcome previewReport(const ReportRequest& request, const data::ProgramFolder& folder,
                             reportengine::ReportEngine& engine, QWidget* owner) {
    // The discard comes before any check, so it happens even when the preview is refused below.
    engine.discardRun();
    if (!request.option) return PreviewOutcome::told(QString::fromUtf16(kNoReportChosen));
    const ReportOption option = *request.option;
    if (option == ReportOption::Custom) {
        // A custom report needs both values. When either is empty, checkCustomCriteria picks the
        // message and the box that takes the focus.
        if (request.first.value.isEmpty() || request.second.value.isEmpty()) {
            return checkCustomCriteria(request);
        }
        return buildCustomReport(request, folder, engine, owner);
    }
    if (option == ReportOption::DrunkInYear) {
        if (const std::optional<QString> problem = drunkYearProblem(request.drunkYear))
            return PreviewOutcome::told(*problem, FocusAfter::DrunkYear);
        giveRunToEngine(drunkInYearRun(request.drunkYear), folder, engine);
        // Its rows come in the order they were taken out, grouped by month: the sort
        // options name the bottles' fields, which the history's rows do not follow.
        if (const db::Status failed = engine.previewReport(owner); failed.failed())
            return PreviewOutcome::told(failed.error().message);
        return PreviewOutcome::started();
    }
    // Only single-field reports have a message, so the general reports go straight on to their
    // run.
    if (const std::optional<QString> message = emptyBoxMessage(option)) {
        if (reportBoxText(option, request).isEmpty()) return PreviewOutcome::told(*message);
    }
    // Only options other than Custom and DrunkInYear get here. The run is dereferenced unchecked,
    // so each of these options needs a run from standardReportRun.
    giveRunToEngine(*standardReportRun(option, request), folder, engine);
    // The sort is set last because it starts the preview. A sort choice that counts no levels
    // returns an empty outcome, with the file and texts already given but no preview.
    return setReportSortOrder(request.sort, engine, owner);
}

}  // namespace vt::reports
