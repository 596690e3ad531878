/*
 * Tests the drunk-in-year report, run by CellarReportEngine on winedrunk.rpt copied from the
 * folder named by VINTROVE_PROGRAM_DIR, over a cellar that starts with no bottles. addHistory
 * opens the cellar through its own connection, adds the history table and inserts the entries;
 * report discards the engine's run, points it at the report file and hands it drunkInYearRun's
 * texts before asking for the document. The engine uses the United States locale and a fixed date,
 * so dates print as month/day/year and the printed-on heading stays the same. lines joins every
 * page's line texts into one list for exact comparison.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "reportengine/CellarReportEngine.h"
#include "reportengine/ReportPreview.h"
#include "reports/StandardReports.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::reports {
namespace {

using data::HistoryEntry;
using data::TakeOutReason;

// Every entry gets the same vintage, winery and type, so each row's wine reads "2015 Ridge
// Zinfandel". Cost and value are given as text for one bottle.
HistoryEntry taken(QDate date, int bottles, TakeOutReason reason, const QString& occasion,
                   const QString& note, const QString& cost, const QString& value) {
    HistoryEntry entry;
    entry.date = date;
    entry.bottles = bottles;
    entry.reason = reason;
    entry.occasion = occasion;
    entry.note = note;
    entry.vintage = QStringLiteral("2015");
    entry.winery = QStringLiteral("Ridge");
    entry.type = QStringLiteral("Zinfandel");
    entry.cost = cost;
    entry.value = value;
    return entry;
}

// The report of the bottles drunk in a year, run by the program's engine on its own report
// file and a cellar with a history made for each test.
class DrunkInYearReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
        ASSERT_TRUE(QFile::copy(program.filePath(QStringLiteral("winedrunk.rpt")),
                                folder.filePath(QStringLiteral("winedrunk.rpt"))));
        test::makeCellarWithBottles(cellarPath(), {});
    }

    QString cellarPath() const { return folder.filePath(data::kDatabaseFile); }

    void addHistory(const std::vector<HistoryEntry>& entries) {
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(cellarPath()));
        // The history table is added before any entry is inserted into it.
        ASSERT_SUCCEEDED(data::addHistoryTable(cellar));
        for (const HistoryEntry& entry : entries)
            ASSERT_TRUE(data::insertHistoryEntry(cellar, entry).ok());
    }

    // Each call starts from a discarded run, so the selection for one year does not carry over to
    // the next.
    db::Result<reportengine::ReportDocument> report(const QString& year) {
        engine.discardRun();
        engine.setReportFile(folder.filePath(QStringLiteral("winedrunk.rpt")));
        giveTextsToEngine(drunkInYearRun(year), engine);
        return engine.document();
    }

    QStringList lines(const QString& year) {
        const db::Result<reportengine::ReportDocument> document = report(year);
        // On failure the engine's message is recorded, and an empty list is returned.
        EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().message.toStdString());
        QStringList texts;
        if (document.ok()) {
            for (const reportengine::Page& page : document->pages) texts << page.lineTexts();
        }
        return texts;
    }

    test::TempFolder folder;
    reportengine::CellarReportEngine engine{nullptr,
                                            QLocale(QLocale::English, QLocale::UnitedStates),
                                            [] { return QDate(2025, 2, 1); }};
};

// Entries from the days just before and just after 2024 must be left out, and the rest are listed
// by date even though they are added out of order.
TEST_F(DrunkInYearReportTest, ListsTheYearsRowsMonthByMonthWithTheirTotals) {
    addHistory({
        taken(QDate(2024, 3, 14), 3, TakeOutReason::Broken, {}, QStringLiteral("Dropped"),
              QStringLiteral("10.1"), QStringLiteral("12")),
        taken(QDate(2024, 1, 5), 2, TakeOutReason::Drunk, QStringLiteral("New Year"),
              QStringLiteral("Silky"), QStringLiteral("12.35"), QStringLiteral("20")),
        taken(QDate(2023, 12, 31), 1, TakeOutReason::Drunk, {}, {}, QStringLiteral("99"),
              QStringLiteral("99")),
        taken(QDate(2024, 1, 20), 1, TakeOutReason::Gift, QStringLiteral("For Anna"), {},
              QStringLiteral("1234.5"), {}),
        taken(QDate(2025, 1, 1), 1, TakeOutReason::Sold, {}, {}, QStringLiteral("99"),
              QStringLiteral("99")),
    });
    // The amounts are the bottle price times the bottle count: 2 × 12.35 = 24.70 and 3 × 10.1 =
    // 30.30. The gift has no value, so its value column is blank. January's total is 24.70 +
    // 1,234.50 = 1,259.20, and the grand total is 1,259.20 + 30.30 = 1,289.50 at cost and 40 + 36
    // = 76 at value. Occasion and note are joined by " / " only when both are present.
    EXPECT_EQ(
        lines(QStringLiteral("2024")),
        (QStringList{
            QStringLiteral("Vintrove Report of Bottles Drunk in 2024 | Printed Saturday, "
                           "February 1, 2025"),
            QStringLiteral("Date | Wine | Bottles | Reason | Occasion / Note | At Cost | At "
                           "Bottle Value"),
            QStringLiteral("January 2024"),
            QStringLiteral("1/5/24 | 2015 Ridge Zinfandel | 2 | Drunk | New Year / Silky | 24.70 "
                           "| 40.00"),
            QStringLiteral("1/20/24 | 2015 Ridge Zinfandel | 1 | Given away | For Anna | "
                           "1,234.50"),
            QStringLiteral("Total for January 2024 | 3 | 1,259.20 | 40.00"),
            QStringLiteral("March 2024"),
            QStringLiteral("3/14/24 | 2015 Ridge Zinfandel | 3 | Broken or spoilt | Dropped | "
                           "30.30 | 36.00"),
            QStringLiteral("Total for March 2024 | 3 | 30.30 | 36.00"),
            QStringLiteral("Grand total | 6 | 1,289.50 | 76.00"),
            QStringLiteral("Page 1 of 1"),
        }));
}

// The preview reads its pages by the rows' keys, a page at a time.
TEST_F(DrunkInYearReportTest, ThePreviewShowsTheMonths) {
    addHistory({taken(QDate(2024, 7, 4), 1, TakeOutReason::Drunk, QStringLiteral("Picnic"), {},
                      QStringLiteral("8"), QStringLiteral("9"))});
    engine.discardRun();
    engine.setReportFile(folder.filePath(QStringLiteral("winedrunk.rpt")));
    giveTextsToEngine(drunkInYearRun(QStringLiteral("2024")), engine);
    QWidget owner;
    owner.show();
    // The owner is shown before the preview is opened, and the preview is found as its child.
    ASSERT_SUCCEEDED(engine.previewReport(&owner));
    auto* preview = owner.findChild<reportengine::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    // The first page must hold the month heading and the grand total for the one row: 1 bottle,
    // 8.00 at cost and 9.00 at value.
    const QStringList shown = preview->document().pages.at(0).lineTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("July 2024"))) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Grand total | 1 | 8.00 | 9.00")));
}

TEST_F(DrunkInYearReportTest, AYearWithoutRowsGivesTheNoRecordsSentence) {
    struct Case {
        const char* name;
        bool history;
    };
    // In this order on the one cellar: the history is added by the second case.
    for (const Case& test : {Case{"a cellar that has no history yet", false},
                             Case{"a history without that year", true}}) {
        // The first case runs before any history table exists; the second adds a row from another
        // year.
        SCOPED_TRACE(test.name);
        if (test.history) {
            addHistory({taken(QDate(2024, 1, 5), 1, TakeOutReason::Drunk, {}, {},
                              QStringLiteral("5"), QStringLiteral("5"))});
        }
        const QStringList texts = lines(QStringLiteral("2019"));
        // Four lines are expected: the two heading lines, the sentence and the foot.
        ASSERT_EQ(texts.size(), 4);
        EXPECT_EQ(texts.mid(2), (QStringList{QStringLiteral("There are no bottles drunk in 2019"),
                                             QStringLiteral("Page 1 of 1")}));
    }
}

TEST_F(DrunkInYearReportTest, AnotherProgramsTableOfTheHistorysNameIsRefusedInWords) {
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(cellarPath()));
    // A table with the history's name but a different layout must make the report fail with a
    // message in words.
    ASSERT_SUCCEEDED(cellar.exec(
        QStringLiteral("DROP TABLE IF EXISTS consumed; CREATE TABLE consumed (Name TEXT)")));
    const db::Result<reportengine::ReportDocument> document = report(QStringLiteral("2024"));
    ASSERT_FALSE(document.ok());
    EXPECT_TRUE(document.error().message.contains(QStringLiteral("is not the drinking history")))
        << document.error().message.toStdString();
}

TEST(DrunkInYearRun, AsksForAWholeYearAndSelectsItsDays) {
    // An empty year gives one message. Three digits, five digits or a letter among four characters
    // give another. Exactly four digits give no problem.
    EXPECT_EQ(drunkYearProblem(QString()), QString::fromUtf16(kNoDrunkYear));
    for (const char* year : {"202", "20245", "20x4"})
        EXPECT_EQ(drunkYearProblem(QLatin1String(year)), QString::fromUtf16(kIncompleteYear));
    EXPECT_EQ(drunkYearProblem(QStringLiteral("2024")), std::nullopt);
    // The selection runs from the first to the last day of the year, with both ends included.
    EXPECT_EQ(
        drunkInYearRun(QStringLiteral("2024")).selectionFormula,
        QStringLiteral("{consumed.Date}>=\"2024-01-01\" And {consumed.Date}<=\"2024-12-31\""));
}

}  // namespace
}  // namespace vt::reports
