/*
 * Drives the report builders through a recording engine and compares the exact calls each request
 * produces against a spelled-out list. Most cases start from the fresh-dialog request, call
 * previewReport through the fixture, and compare engine.calls with the list callsOf builds:
 * discard, report file, heading, optional no-records text, optional selection, sort fields,
 * preview. A request that fails validation is expected to stop after the single DiscardRun. Other
 * tests check operatorOf, formula-text round trips, which custom fields hold numbers,
 * setReportSortOrder on its own, an engine failure handed back as the message, and the
 * half-to-even rounding and locale rules of wholeNumberText.
 */
#include <gtest/gtest.h>

#include "RecordingReportEngine.h"
#include "data/ProgramFolder.h"
#include "reports/CustomReport.h"
#include "reports/ReportRequest.h"
#include "reports/SortOrder.h"
#include "reports/StandardReports.h"
#include "reports/WholeNumber.h"
#include "support/QtPrinters.h"

namespace vt::reports {
namespace {

using test::RecordingReportEngine;

// Program folder handed to every preview. callsOf joins it to the report file name with '/', so
// the expected line for winerate.rpt ends in kFolder + "/winerate.rpt".
const QString kFolder = QStringLiteral("/opt/cellar");

// A fresh dialog's choices: every comparison list on "equal to", the custom fields on
// Winery with "Like", "And" between them, and one sort level, ascending by winery.
ReportRequest request(ReportOption option) {
    ReportRequest request;
    request.option = option;
    // All three comparison lists share one phrase. Specific-report cases overwrite it only when
    // they give a phrase of their own.
    request.vintagePhrase = request.ratingPhrase = request.maturityPhrase =
        QStringLiteral("equal to");
    // Both criteria start with an empty value, so a custom request must fill both values before it
    // can preview.
    request.first = request.second = {QStringLiteral("Winery"), QStringLiteral("Like"), {}};
    request.joiningWord = QStringLiteral("And");
    // Only level 0 is set, and it is ascending, which is what gives callsOf's default
    // "+{cabernet.Winery}". The other three levels stay at their defaults.
    request.sort[0] = {false, QStringLiteral("Winery"), SortDirection::Ascending};
    return request;
}

// Expected texts of one report run, which callsOf turns into the full call list. The default sort
// field matches the single ascending winery level that request() sets.
struct ExpectedRun {
    QString file;
    QString heading;
    QString noRecords;  // "" for none
    QString selection;  // "" for none
    QStringList sortFields = {QStringLiteral("+{cabernet.Winery}")};
};

// Lists the calls in the order the builders must make them: DiscardRun, report file, heading as
// formula 0, no-records text as formula 1, selection, sort fields numbered from 0, and
// PreviewReport last. For example, {"winerate.rpt", "H", {}, {}} gives five lines, with
// "SetSortField 0 +{cabernet.Winery}" just before PreviewReport.
QStringList callsOf(const ExpectedRun& run) {
    QStringList calls{QStringLiteral("DiscardRun"),
                      QStringLiteral("SetReportFile ") + kFolder + u'/' + run.file,
                      QStringLiteral("SetFormula 0 PDB=\"") + run.heading + u'"'};
    // An empty noRecords leaves formula 1 out altogether, which is how every general report is
    // expected to run.
    if (!run.noRecords.isEmpty())
        calls << QStringLiteral("SetFormula 1 norecords=\"") + run.noRecords + u'"';
    if (!run.selection.isEmpty()) calls << QStringLiteral("SetSelectionFormula ") + run.selection;
    for (int index = 0; index < run.sortFields.size(); ++index) {
        // %1 takes the loop index, so the second entry becomes "SetSortField 1 ...".
        calls << QStringLiteral("SetSortField %1 ").arg(index) + run.sortFields.at(index);
    }
    calls << QStringLiteral("PreviewReport");
    return calls;
}

// The fixture keeps one recorder for the whole test. Loops clear engine.calls before each case
// because the recorder only appends.
class ReportBuildersTest : public ::testing::Test {
protected:
    PreviewOutcome preview(const ReportRequest& request) {
        // No owner widget is passed, so engine.previewOwner stays null in these tests.
        return previewReport(request, data::ProgramFolder(kFolder), engine, nullptr);
    }
    RecordingReportEngine engine;
};

TEST_F(ReportBuildersTest, GeneralReportsGiveTheirFileHeadingAndOnlyTheMaturingOneASelection) {
    // The texts keep their exact spacing. The all-wineries heading has two spaces after "By", and
    // the maturing heading starts "Report by" without the others' leading word. Only the maturing
    // report expects a selection formula.
    const std::pair<ReportOption, ExpectedRun> cases[] = {
        {ReportOption::AllWineries,
         {"winewinery.rpt", "Vintrove Report By  All Wineries ", {}, {}}},
        {ReportOption::AllTypesOfWine,
         {"winetype.rpt", "Vintrove Report By All Wine Types ", {}, {}}},
        {ReportOption::AllVintages, {"wineyear.rpt", "Vintrove Report By All Vintages ", {}, {}}},
        {ReportOption::AllRatings, {"winerate.rpt", "Vintrove Report By All Ratings ", {}, {}}},
        {ReportOption::AllCellarLocations,
         {"winecllr.rpt", "Vintrove Report By All Cellar Locations ", {}, {}}},
        {ReportOption::AllMaturingThisYear,
         {"winemat.rpt", "Report by All Maturation Dates ", {}, "{cabernet.mature}>= \" \""}},
    };
    for (const auto& [option, run] : cases) {
        engine.calls.clear();
        const PreviewOutcome outcome = preview(request(option));
        // The file name is streamed with the check so that a failing case can be told apart from
        // the others.
        EXPECT_TRUE(outcome.previewed) << run.file.toStdString();
        EXPECT_EQ(outcome.message, QString());
        EXPECT_EQ(engine.calls, callsOf(run));
    }
}

TEST_F(ReportBuildersTest, SpecificReportsSpellTheirTextsWithTheirOddBlanks) {
    struct Case {
        ReportOption option;
        QString phrase;
        QString value;
        ExpectedRun run;
    };
    // The expected texts keep their exact blanks. A vintage gives "less than1992", with no space
    // before the number. A rating gives two spaces before the phrase and none before the number.
    // The cellar-location heading carries no value at all.
    const Case cases[] = {
        {ReportOption::Winery,
         {},
         "Ch",
         {"winewinery.rpt", "Vintrove Report By Winery-Ch", "There are no bottles from  Ch Winery",
          "{Cabernet.Winery} like\"Ch*\""}},
        {ReportOption::TypeOfWine,
         {},
         "Pinot",
         {"winetype.rpt", "Vintrove Report By Type of Wine-Pinot",
          "There are no bottles with a type of  Pinot in your cellar",
          "{Cabernet.type} like\"Pinot*\""}},
        {ReportOption::Vintage,
         "less than",
         "1992",
         {"wineyear.rpt", "Vintrove Report By Vintage less than1992",
          "There are no bottles with the vintage  less than1992 Vintage",
          "{cabernet.year}<\"1992\""}},
        {ReportOption::Rating,
         "greater than or equal to",
         "90",
         {"winerate.rpt", "Vintrove Report By Rating  greater than or equal to 90",
          "There are no bottles with a rating  greater than or equal to90",
          "{cabernet.rating}>=90"}},
        {ReportOption::CellarLocation,
         {},
         "A12",
         {"winecllr.rpt", "Vintrove Report By Cellar Location ",
          "There are no bottles in cellar location - A12", "{cabernet.cellar} = \"A12\""}},
        {ReportOption::MaturityDate,
         "not equal to",
         "2001",
         {"winemat.rpt", "Vintrove Report By Maturity date not equal to 2001",
          "There are no bottles to report meeting the search of  Maturity date not equal to 2001",
          "{Cabernet.mature}<>\"2001\""}},
    };
    for (const Case& test : cases) {
        ReportRequest asked = request(test.option);
        // Every box gets the same value, so only the chosen report's box can appear in the texts.
        // The filled boxes of the other reports must be ignored.
        asked.winery = asked.typeOfWine = asked.cellarLocation = test.value;
        asked.vintage = asked.rating = asked.maturity = test.value;
        // The winery, type and cellar cases leave the phrase empty, so request()'s "equal to"
        // stays in all three lists.
        if (!test.phrase.isEmpty()) {
            asked.vintagePhrase = asked.ratingPhrase = asked.maturityPhrase = test.phrase;
        }
        engine.calls.clear();
        EXPECT_TRUE(preview(asked).previewed);
        EXPECT_EQ(engine.calls, callsOf(test.run));
    }
}

TEST_F(ReportBuildersTest, EveryComparisonPhraseStandsForItsOperator) {
    // "Like" maps to lower-case "like", and an empty phrase maps to an empty operator rather than
    // failing.
    const std::pair<const char*, const char*> phrases[] = {
        {"equal to", "="},
        {"less than", "<"},
        {"greater than", ">"},
        {"not equal to", "<>"},
        {"less than or equal to", "<="},
        {"greater than or equal to", ">="},
        {"Like", "like"},
        {"", ""},
    };
    for (const auto& [phrase, op] : phrases) EXPECT_EQ(operatorOf(phrase), QString(op)) << phrase;
    // Only the six comparison phrases are offered. "Like" is understood by operatorOf but is not
    // in the list.
    EXPECT_EQ(comparisonPhrases().size(), 6);
}

TEST_F(ReportBuildersTest, AnEmptyBoxStopsItsReportWithItsMessage) {
    // The rating message keeps its double space after "a".
    const std::pair<ReportOption, const char*> cases[] = {
        {ReportOption::Winery,
         "You must enter a winery. If you want to see all wineries, click on 'Report by All "
         "Wineries' in the general report section"},
        {ReportOption::TypeOfWine,
         "You must enter a type of wine. If you want to see all types, click on 'Report by All "
         "Types' in the general report section"},
        {ReportOption::Vintage,
         "You must enter a vintage. If you want to see all vintages, click on 'Report by All "
         "Vintages' in the general report section"},
        {ReportOption::Rating,
         "You must enter a  rating. If you want to see all ratings, click on 'Report by All "
         "Ratings' in the general report section"},
        {ReportOption::CellarLocation,
         "You must enter a cellar location. If you want to see all cellar locations, click on "
         "'Report by All Cellar Locations' in the general report section"},
        {ReportOption::MaturityDate,
         "You have chosen to view a report by a specific maturity date but have not given any "
         "year. Please fill in the year or choose another report"},
    };
    for (const auto& [option, message] : cases) {
        ReportRequest asked = request(option);
        // Only the report's own box counts: the others are filled.
        asked.winery = asked.typeOfWine = asked.cellarLocation = QStringLiteral("x");
        asked.vintage = asked.rating = asked.maturity = QStringLiteral("1");
        // Only the chosen report's box is cleared. The default branch covers MaturityDate, the
        // only other option among the cases.
        switch (option) {
            case ReportOption::Winery:
                asked.winery.clear();
                break;
            case ReportOption::TypeOfWine:
                asked.typeOfWine.clear();
                break;
            case ReportOption::Vintage:
                asked.vintage.clear();
                break;
            case ReportOption::Rating:
                asked.rating.clear();
                break;
            case ReportOption::CellarLocation:
                asked.cellarLocation.clear();
                break;
            default:
                asked.maturity.clear();
                break;
        }
        engine.calls.clear();
        const PreviewOutcome outcome = preview(asked);
        EXPECT_FALSE(outcome.previewed);
        EXPECT_EQ(outcome.message, QString(message));
        // An empty specific box leaves focus where it was, unlike a custom report, which names the
        // box to focus.
        EXPECT_EQ(outcome.focus, FocusAfter::Unchanged);
        // DiscardRun comes before the empty box is detected, so it is the only call recorded.
        EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    }
}

TEST_F(ReportBuildersTest, ABlankIsNoEmptyBox) {
    ReportRequest asked = request(ReportOption::Winery);
    // A single space counts as a filled box and goes into the like pattern unchanged, as " *".
    asked.winery = QStringLiteral(" ");
    EXPECT_TRUE(preview(asked).previewed);
    EXPECT_TRUE(engine.calls.contains("SetSelectionFormula {Cabernet.Winery} like\" *\""));
}

TEST_F(ReportBuildersTest, NoReportChosenIsToldAndNothingRuns) {
    ReportRequest asked = request(ReportOption::AllWineries);
    // option is optional. Resetting it stands for a dialog where no report is chosen.
    asked.option.reset();
    const PreviewOutcome outcome = preview(asked);
    EXPECT_EQ(outcome.message, QString("You have not chosen a report to preview"));
    EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
}

TEST_F(ReportBuildersTest, ATypedQuoteIsDoubledInsideEveryStringConstant) {
    ReportRequest asked = request(ReportOption::Winery);
    // Each typed quote is doubled in the heading, the no-records text and the selection alike, so
    // Joe "Big" becomes Joe ""Big"" inside every quoted constant.
    asked.winery = QStringLiteral("Joe \"Big\"");
    preview(asked);
    EXPECT_EQ(engine.calls, callsOf({"winewinery.rpt", "Vintrove Report By Winery-Joe \"\"Big\"\"",
                                     "There are no bottles from  Joe \"\"Big\"\" Winery",
                                     "{Cabernet.Winery} like\"Joe \"\"Big\"\"*\""}));

    asked = request(ReportOption::Vintage);
    // A value of one quote gives four quotes in the selection: the opening delimiter, the doubled
    // quote and the closing delimiter.
    asked.vintage = QStringLiteral("\"");
    engine.calls.clear();
    preview(asked);
    EXPECT_TRUE(engine.calls.contains("SetSelectionFormula {cabernet.year}=\"\"\"\""));
}

TEST_F(ReportBuildersTest, FormulaTextsReadBackToTheValueTheyWereMadeOf) {
    // The values cover empty, embedded quotes, nothing but quotes, and an '='. Each must come back
    // exactly as it went into formulaText.
    for (const QString& value : {QString(), QStringLiteral("Joe \"Big\" Wines"),
                                 QStringLiteral("\"\""), QStringLiteral("a=b")}) {
        const auto read = reportengine::readFormulaText(reportengine::formulaText("PDB", value));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->name, QString("PDB"));
        EXPECT_EQ(read->value, value);
    }
    // Each of these must be refused: a missing '=', a missing name, an unquoted value, a lone
    // quote inside the value, and an unterminated quote.
    for (const char* broken : {"PDB", "=\"x\"", "PDB=x", "PDB=\"a\"b\"", "PDB=\""}) {
        EXPECT_FALSE(reportengine::readFormulaText(broken).has_value()) << broken;
    }
}

// ---- The custom report ----------------------------------------------------------------

ReportRequest customRequest(Criterion first, const char* joiningWord, Criterion second) {
    // Starts from the default request, so sort level 0 stays ascending by winery. That is why
    // every custom case expects "+{cabernet.Winery}".
    ReportRequest asked = request(ReportOption::Custom);
    asked.first = std::move(first);
    asked.joiningWord = QString::fromLatin1(joiningWord);
    asked.second = std::move(second);
    return asked;
}

// A custom report's value box takes figures alone for the fields that hold figures in the
// cellar, as the field table declares them: the year, the rating and the maturity year.
TEST(ReportFields, TheFieldsOfFiguresAreThoseTheFieldTableDeclares) {
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("Winery"), false}, {QStringLiteral("Type"), false},
        {QStringLiteral("Year"), true},    {QStringLiteral("Rating"), true},
        {QStringLiteral("Cellar"), false}, {QStringLiteral("Mature"), true},
    };
    // The size check, together with one lookup per case, makes the six cases cover every field in
    // the table.
    ASSERT_EQ(reportFields().size(), qsizetype(std::size(cases)));
    for (const auto& [field, figures] : cases) {
        // Positions are looked up by name, so the order of the cases need not match the table's
        // order.
        const qsizetype position = reportFields().indexOf(field);
        ASSERT_GE(position, 0) << field.toStdString();
        EXPECT_EQ(isNumberField(int(position)), figures) << field.toStdString();
    }
    // One past the last field is not a number field.
    EXPECT_FALSE(isNumberField(int(reportFields().size())));
}

TEST_F(ReportBuildersTest, CustomReportWithoutBothValuesSaysWhichIsMissingAndWhereToType) {
    struct Case {
        const char* first;
        const char* second;
        const char* message;
        FocusAfter focus;
    };
    // The leading spaces in the messages are part of the expected text. Both values empty sends
    // focus to the first value box. Either single missing value sends it to the second box, as the
    // cases list.
    const Case cases[] = {
        {"", "", " You have chosen to create a custom report, but have not entered any criteria",
         FocusAfter::FirstCustomValue},
        {"Mond", "",
         "You have chosen to create a custom report, but have not entered a second criteria. You "
         "may enter the same information in the second box as the first if you are searching for "
         "a particular item only",
         FocusAfter::SecondCustomValue},
        {"", "Mond",
         " You have chosen to create a custom report, but have not entered a first criteria",
         FocusAfter::SecondCustomValue},
    };
    for (const Case& test : cases) {
        engine.calls.clear();
        const PreviewOutcome outcome = preview(
            customRequest({"Winery", "Like", test.first}, "And", {"Winery", "Like", test.second}));
        EXPECT_EQ(outcome.message, QString(test.message));
        EXPECT_EQ(outcome.focus, test.focus);
        EXPECT_EQ(engine.calls, QStringList{"DiscardRun"});
    }
}

TEST_F(ReportBuildersTest, CustomReportsWriteEachCriterionByItsOwnField) {
    struct Case {
        ReportRequest asked;
        const char* heading;
        const char* selection;
    };
    // A custom selection puts no spaces around the joining word and writes "Cabernet" with a
    // capital. Winery, Type and Cellar get like"value*", Year and Mature are quoted, and Rating is
    // bare. Headings end in a space.
    const Case cases[] = {
        {customRequest({"Winery", "Like", "Mond"}, "Or", {"Rating", "greater than", "90"}),
         "Vintrove Report By Winery Like Mond Or Rating greater than 90 ",
         "{Cabernet.Winery}like\"Mond*\"Or{Cabernet.Rating}>90"},
        {customRequest({"Year", "equal to", "1990"}, "And", {"Mature", "less than", "2000"}),
         "Vintrove Report By Year equal to 1990 And Mature less than 2000 ",
         "{Cabernet.Year}=\"1990\"And{Cabernet.Mature}<\"2000\""},
        {customRequest({"Type", "Like", "Cab"}, "Or", {"Type", "Like", "Mer"}),
         "Vintrove Report By Type Like Cab Or Type Like Mer ",
         "{Cabernet.Type}like\"Cab*\"Or{Cabernet.Type}like\"Mer*\""},
        {customRequest({"Cellar", "Like", "A\"1"}, "And", {"Rating", "not equal to", "0"}),
         "Vintrove Report By Cellar Like A\"\"1 And Rating not equal to 0 ",
         "{Cabernet.Cellar}like\"A\"\"1*\"And{Cabernet.Rating}<>0"},
    };
    for (const Case& test : cases) {
        engine.calls.clear();
        EXPECT_TRUE(preview(test.asked).previewed);
        EXPECT_EQ(engine.calls,
                  (QStringList{"DiscardRun", "SetReportFile /opt/cellar/custm.rpt",
                               QStringLiteral("SetFormula 0 PDB=\"%1\"").arg(test.heading),
                               QStringLiteral("SetSelectionFormula ") + test.selection,
                               "SetSortField 0 +{cabernet.Winery}", "PreviewReport"}));
    }
}

// ---- The sort order -------------------------------------------------------------------

TEST_F(ReportBuildersTest, SortOrderCountsOnlyLevelsCheckedFromTheTopDown) {
    using D = SortDirection;
    struct Case {
        const char* what;
        SortOptions sort;
        QStringList sortCalls;  // empty: nothing set, no preview
    };
    // A default SortLevel stands for a level that is not in use.
    const SortLevel off{};
    // Levels count from the top only while each one in turn is in use. A used level below an
    // unused one, an empty first field, or a level without a direction gives no calls and no
    // preview.
    const Case cases[] = {
        {"one level",
         {SortLevel{false, "Rating", D::Ascending}, off, off, off},
         {"SetSortField 0 +{cabernet.Rating}"}},
        {"year down, winery up",
         {SortLevel{false, "Year", D::Descending}, SortLevel{true, "Winery", D::Ascending}, off,
          off},
         {"SetSortField 0 -{cabernet.Year}", "SetSortField 1 +{cabernet.Winery}"}},
        {"three levels",
         {SortLevel{false, "Cellar", D::Ascending}, SortLevel{true, "Mature", D::Descending},
          SortLevel{true, "Type", D::Ascending}, off},
         {"SetSortField 0 +{cabernet.Cellar}", "SetSortField 1 -{cabernet.Mature}",
          "SetSortField 2 +{cabernet.Type}"}},
        {"four times winery",
         {SortLevel{false, "Winery", D::Ascending}, SortLevel{true, "Winery", D::Ascending},
          SortLevel{true, "Winery", D::Ascending}, SortLevel{true, "Winery", D::Ascending}},
         {"SetSortField 0 +{cabernet.Winery}", "SetSortField 1 +{cabernet.Winery}",
          "SetSortField 2 +{cabernet.Winery}", "SetSortField 3 +{cabernet.Winery}"}},
        {"a gap below level 2",
         {SortLevel{false, "Winery", D::Ascending}, off, SortLevel{true, "Year", D::Ascending},
          off},
         {}},
        {"no first field", {SortLevel{false, "", D::Ascending}, off, off, off}, {}},
        {"a level without direction",
         {SortLevel{false, "Winery", D::Ascending}, SortLevel{true, "Year", std::nullopt}, off,
          off},
         {}},
    };
    for (const Case& test : cases) {
        engine.calls.clear();
        // Called directly, without the earlier report steps, so only the sort calls and the
        // preview show up in the recording.
        const PreviewOutcome outcome = setReportSortOrder(test.sort, engine, nullptr);
        QStringList expected = test.sortCalls;
        // A valid order is followed by exactly one PreviewReport. An invalid order is followed by
        // nothing.
        if (!expected.isEmpty()) expected << "PreviewReport";
        EXPECT_EQ(engine.calls, expected) << test.what;
        EXPECT_EQ(outcome.previewed, !expected.isEmpty()) << test.what;
        // Even when nothing runs, no message is handed back.
        EXPECT_EQ(outcome.message, QString()) << test.what;
    }
}

TEST_F(ReportBuildersTest, AFaultTheEngineMeetsComesBackAsTheMessageToShow) {
    // A non-empty failure from the preview makes the outcome not previewed and carries the error's
    // text back as the message.
    engine.failure = db::Error{0, QStringLiteral("The report file winerate.rpt is missing.")};
    ReportRequest asked = request(ReportOption::AllRatings);
    const PreviewOutcome outcome = preview(asked);
    EXPECT_FALSE(outcome.previewed);
    EXPECT_EQ(outcome.message, QString("The report file winerate.rpt is missing."));
    // The failure comes from the preview itself, after all the setup calls have been made.
    EXPECT_EQ(engine.calls.last(), QString("PreviewReport"));
}

// ---- The rating box's rounding ----------------------------------------------------------

TEST(WholeNumberTest, RoundsAHalfToTheEvenNeighbour) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Halves go to the even neighbour: 9.5→10, 8.5→8, 10.5→10, 0.5→0, -2.5→-2. A leading zero, a
    // trailing point and surrounding blanks are accepted, and -0.4 gives "0", not "-0".
    const std::pair<const char*, const char*> cases[] = {
        {"090", "90"}, {"9.5", "10"}, {"8.5", "8"}, {"10.5", "10"}, {"0.5", "0"},   {"1.5", "2"},
        {"9.49", "9"}, {"9.", "9"},   {" 7 ", "7"}, {"-0.4", "0"},  {"-2.5", "-2"}, {"100", "100"},
    };
    for (const auto& [text, whole] : cases)
        EXPECT_EQ(wholeNumberText(text, us), QString(whole)) << text;
    // A letter or an empty text gives no value at all, rather than zero.
    EXPECT_FALSE(wholeNumberText("x", us).has_value());
    EXPECT_FALSE(wholeNumberText("", us).has_value());
    const QLocale germany(QLocale::German, QLocale::Germany);
    // With the German locale, ',' is the decimal separator, so "9,5" rounds to 10 just as "9.5"
    // does in the US locale.
    EXPECT_EQ(wholeNumberText("9,5", germany), QString("10"));
    // Where ',' is the decimal separator a '.' separates thousands: never read as a point.
    EXPECT_FALSE(wholeNumberText("9.5", germany).has_value());
    // "1.500" is refused as well, so a thousands-grouped figure is never accepted.
    EXPECT_FALSE(wholeNumberText("1.500", germany).has_value());
    // The US locale refuses a comma in the same way.
    EXPECT_FALSE(wholeNumberText("9,5", us).has_value());
}

}  // namespace
}  // namespace vt::reports
