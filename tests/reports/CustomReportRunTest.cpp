/*
 * Runs the custom report through buildCustomReport and the real CellarReportEngine on a
 * three-bottle cellar, and checks which wineries each pair of criteria selects. SetUp copies the
 * custom report file from the folder named by VINTROVE_PROGRAM_DIR and writes the cellar.
 * wineriesOf fills a request, discards the engine's run, builds the report, deletes the windows it
 * opened and reads the rows of the engine's document. One engine serves every call in a test, so
 * each call relies on discardRun to clear what the call before it set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include "data/Cellar.h"
#include "data/ProgramFolder.h"
#include "reportengine/CellarReportEngine.h"
#include "reports/CustomReport.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::reports {
namespace {

using test::Bottle;

// Every bottle has a stock of 1, so each selected bottle is one row of the report.
Bottle bottle(const char* winery, const char* type, const char* year, int rating,
              const char* cellar, const char* mature) {
    return {{QStringLiteral("Winery"), QString::fromUtf8(winery)},
            {QStringLiteral("Type"), QString::fromUtf8(type)},
            {QStringLiteral("Year"), QString::fromUtf8(year)},
            {QStringLiteral("Rating"), rating},
            {QStringLiteral("Cellar"), QString::fromUtf8(cellar)},
            {QStringLiteral("Mature"), QString::fromUtf8(mature)},
            {QStringLiteral("Stock"), 1}};
}

// The custom report run through the real report engine on a cellar of three bottles, as
// the report dialog builds it: the criteria are written with no blank around And and Or.
class CustomReportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
        const QString report = QString::fromUtf16(kCustomReportFile);
        ASSERT_TRUE(QFile::copy(program.filePath(report), folder.filePath(report)));
        test::makeCellarWithBottles(folder.filePath(data::kDatabaseFile),
                                    {bottle("Mondavi", "Cabernet", "1990", 95, "A1", "2000"),
                                     bottle("Beaulieu", "Merlot", "1985", 80, "B2", "1995"),
                                     bottle("Chalone", "Zinfandel", "2001", 88, "C3", "2010")});
    }

    // The wineries the report lists, or the engine's message when it did not run.
    QString wineriesOf(const Criterion& first, const char* joiningWord, const Criterion& second) {
        ReportRequest request;
        request.option = ReportOption::Custom;
        request.first = first;
        request.joiningWord = QString::fromUtf8(joiningWord);
        request.second = second;
        // Sorting by winery in ascending order puts the wineries found in alphabetical order, so
        // the joined result can be compared exactly, as in "Chalone,Mondavi".
        request.sort[0] = {false, QStringLiteral("Winery"), SortDirection::Ascending};
        engine.discardRun();
        const PreviewOutcome built =
            buildCustomReport(request, data::ProgramFolder(folder.path()), engine, nullptr);
        // The preview window the run opened is not looked at here; the page model is.
        for (QWidget* window : QApplication::topLevelWidgets()) delete window;
        // When the build did not preview, its message is returned instead of the winery names, so
        // a failed expectation shows the reason.
        if (!built.previewed) return built.message;
        const db::Result<reportengine::ReportDocument> document = engine.document();
        if (!document.ok()) return document.error().message;
        QStringList found;
        for (const reportengine::Page& page : document->pages) {
            for (const QString& line : page.lineTexts()) {
                for (const char* winery : {"Beaulieu", "Chalone", "Mondavi"}) {
                    // A line counts as a winery's row only when it starts with the name followed
                    // by " |".
                    if (line.startsWith(QString::fromUtf8(winery) + QStringLiteral(" |"))) {
                        found << QString::fromUtf8(winery);
                    }
                }
            }
        }
        // No matching row gives an empty string, which is what an And of criteria that pick
        // different bottles expects.
        return found.join(u',');
    }

    test::TempFolder folder;
    // A fixed United Kingdom locale and a fixed date keep the report's output the same whenever
    // the test runs.
    reportengine::CellarReportEngine engine{nullptr,
                                            QLocale(QLocale::English, QLocale::UnitedKingdom),
                                            [] { return QDate(2026, 3, 14); }};
};

TEST_F(CustomReportRunTest, EveryFirstFieldRunsJoinedByAndOrByOr) {
    // Each first criterion picks Mondavi alone.
    const Criterion firsts[] = {
        {QStringLiteral("Winery"), QStringLiteral("Like"), QStringLiteral("Mon")},
        {QStringLiteral("Type"), QStringLiteral("Like"), QStringLiteral("Cab")},
        {QStringLiteral("Year"), QStringLiteral("equal to"), QStringLiteral("1990")},
        {QStringLiteral("Rating"), QStringLiteral("greater than"), QStringLiteral("90")},
        {QStringLiteral("Cellar"), QStringLiteral("Like"), QStringLiteral("A")},
        {QStringLiteral("Mature"), QStringLiteral("equal to"), QStringLiteral("2000")},
    };
    // "Cha" is matched only by Chalone among the three wineries.
    const Criterion chalone{QStringLiteral("Winery"), QStringLiteral("Like"),
                            QStringLiteral("Cha")};
    // Of the three ratings (95, 80 and 88), only Mondavi's 95 is 90 or more.
    const Criterion ratedHigh{QStringLiteral("Rating"), QStringLiteral("greater than or equal to"),
                              QStringLiteral("90")};
    for (const Criterion& first : firsts) {
        // Or with Chalone adds Chalone to Mondavi; And with the rating keeps Mondavi alone; And
        // with Chalone selects nothing, because no bottle is both.
        EXPECT_EQ(wineriesOf(first, "Or", chalone), QStringLiteral("Chalone,Mondavi"))
            << first.field.toStdString();
        EXPECT_EQ(wineriesOf(first, "And", ratedHigh), QStringLiteral("Mondavi"))
            << first.field.toStdString();
        EXPECT_EQ(wineriesOf(first, "And", chalone), QString()) << first.field.toStdString();
    }
}

TEST_F(CustomReportRunTest, ARatingWithADecimalPartRunsBeforeAJoiningWord) {
    const Criterion rating{QStringLiteral("Rating"), QStringLiteral("greater than"),
                           QStringLiteral("87.5")};
    const Criterion below{QStringLiteral("Rating"), QStringLiteral("less than or equal to"),
                          QStringLiteral("90")};
    // Ratings above 87.5 are 95 and 88; ratings of 90 or less are 80 and 88; only Chalone's 88 is
    // in both.
    EXPECT_EQ(wineriesOf(rating, "And", below), QStringLiteral("Chalone"));
}

// The dialog discards the run before each report: the selection and sort of the last
// report never narrow or order the next one.
TEST_F(CustomReportRunTest, ADiscardedRunLeavesNothingToTheNextReport) {
    const Criterion rating{QStringLiteral("Rating"), QStringLiteral("greater than"),
                           QStringLiteral("90")};
    // Using the same criterion twice with Or still selects Mondavi alone, and this run leaves its
    // selection and sort on the engine.
    ASSERT_EQ(wineriesOf(rating, "Or", rating), QStringLiteral("Mondavi"));
    // A descending winery sort is set by hand on sort field 1, so the discard that follows must
    // clear it as well.
    engine.setSortField(1, QStringLiteral("-{cabernet.Winery}"));
    engine.discardRun();
    engine.setReportFile(folder.filePath(QString::fromUtf16(kCustomReportFile)));
    engine.setFormula(0, reportengine::formulaText(QStringLiteral("PDB"), QStringLiteral("All")));
    const db::Result<reportengine::ReportDocument> document = engine.document();
    ASSERT_TRUE(document.ok()) << document.error().message.toStdString();
    QStringList wineries;
    for (const QString& line : document->pages.at(0).lineTexts()) {
        const QString first = line.section(QStringLiteral(" | "), 0, 0);
        if (QStringList{"Beaulieu", "Chalone", "Mondavi"}.contains(first)) wineries << first;
    }
    // All three wineries must be listed, which shows that no selection was left over. The count is
    // checked, not the order.
    EXPECT_EQ(wineries.size(), 3);
    // The heading comes from the "All" formula, not from the earlier custom run.
    EXPECT_EQ(document->heading, QStringLiteral("All"));
}

}  // namespace
}  // namespace vt::reports
