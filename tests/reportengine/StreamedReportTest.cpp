// A report laid out page by page (the PDF file, the command line's text, the preview's pages
// on demand) against the same report laid out whole.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ReportFolderTest.h"
#include "data/Cellar.h"
#include "reportengine/CellarReportEngine.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportPages.h"
#include "reportengine/ReportPreview.h"
#include "support/CellarWithBottles.h"
#include "support/DamagedCellar.h"
#include "support/Outcome.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::reportengine {
namespace {

using test::Bottle;

// Every mark of a page with its place, one a line, so that two pages compare in full.
std::string marks(const Page& page) {
    // Lists the marks in a fixed order (texts, then rules, then shaded boxes), each kind in the
    // order the page holds it, so two pages compare equal only when every mark and its place
    // match.
    QStringList result;
    // Formats a rectangle as x,y,width,height with QString's default number formatting, so a box
    // at 10,20 of 100 by 12 reads "10,20,100,12".
    const auto box = [](const QRectF& r) {
        return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (const PageText& text : page.texts) {
        // The two-argument arg fills %1 and %2 together with the box and the string; alignment and
        // style follow as plain integers, so a change in either shows in the comparison.
        result << QStringLiteral("text %1 %2 %3 %4")
                      .arg(box(text.box), text.text)
                      .arg(int(text.alignment))
                      .arg(int(text.style));
    }
    for (const PageLine& line : page.lines) {
        // A rule is written as its two end points and its width.
        result << QStringLiteral("line %1 %2 %3 %4 %5")
                      .arg(line.line.x1())
                      .arg(line.line.y1())
                      .arg(line.line.x2())
                      .arg(line.line.y2())
                      .arg(line.width);
    }
    // A shaded box carries only its rectangle.
    for (const PageBox& shade : page.boxes) result << QStringLiteral("box ") + box(shade.box);
    // One std::string per page lets gtest print both pages in full when they differ.
    return result.join(u'\n').toStdString();
}

// Three wineries of many bottles, some with appellations long enough to wrap, so that groups
// run over pages ("(continued)") and pages end in every kind of line.
std::vector<Bottle> manyBottles(int count) {
    std::vector<Bottle> bottles;
    // Three wineries give the winery sort several groups, each long enough to run over pages.
    const QStringList wineries = {QStringLiteral("Beaulieu"), QStringLiteral("Chateau Margaux"),
                                  QStringLiteral("Mondavi")};
    for (int i = 0; i < count; ++i) {
        // Every seventh bottle (i = 0, 7, 14 and so on) gets an appellation long enough to wrap,
        // numbered so that no two of them are the same text.
        const QString appellation =
            i % 7 == 0 ? QStringLiteral(
                             "Appellation Saint-Emilion Grand Cru Classe de la rive "
                             "droite, parcelle numero %1 du plateau calcaire")
                             .arg(i)
                       : QStringLiteral("Pauillac");
        // The winery index (i * 5) % 3 runs 0, 2, 1, 0, 2, 1 for i = 0, 1, 2 and so on, so each
        // winery takes a third of the rows. Stock runs 1 to 12, and the totals are the price times
        // the stock: for i = 13, stock 2 and cost 23.5 give a TotalCost of 47.
        bottles.push_back({{QStringLiteral("Winery"), wineries[(i * 5) % 3]},
                           {QStringLiteral("Type"), QStringLiteral("Bordeaux")},
                           {QStringLiteral("Year"), QString::number(1950 + i % 60)},
                           {QStringLiteral("Appelation"), appellation},
                           {QStringLiteral("Stock"), 1 + i % 12},
                           {QStringLiteral("Cost"), 10.5 + i},
                           {QStringLiteral("value"), 20.25 + i},
                           {QStringLiteral("TotalCost"), (10.5 + i) * (1 + i % 12)},
                           {QStringLiteral("TotalValue"), (20.25 + i) * (1 + i % 12)}});
    }
    return bottles;
}

// Lays out one report in several ways from the same engine: whole, streamed page by page, and one
// page at a time through ReportPages.
class StreamedReportTest : public ReportFolderTest {
protected:
    // Discards the engine's previous run first, so that a selection or sort left by an earlier
    // report in the same test does not carry over. Sort field 0 is set only when a field is given;
    // an empty string leaves it untouched.
    void startRun(const QString& file, const QString& sortField = QString()) {
        engine.discardRun();
        engine.setReportFile(folder.filePath(file));
        engine.setFormula(0, formulaText(QStringLiteral("PDB"), QStringLiteral("Streamed")));
        if (!sortField.isEmpty()) engine.setSortField(0, sortField);
    }

    // On failure this records the engine's message and returns an empty document, so the caller
    // goes on with zero pages instead of reading an error as a document.
    ReportDocument whole() {
        const db::Result<ReportDocument> document = engine.document();
        EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().message.toStdString());
        return document.ok() ? *document : ReportDocument{};
    }

    std::vector<std::string> wholePages() {
        std::vector<std::string> pages;
        for (const Page& page : whole().pages) pages.push_back(marks(page));
        return pages;
    }

    // Like whole(), a failure here yields an empty PreparedReport after the expectation has
    // failed.
    PreparedReport prepared() {
        db::Result<PreparedReport> report = engine.prepared();
        EXPECT_TRUE(report.ok());
        return report.ok() ? *report : PreparedReport{};
    }

    // Counts the pages first, so that each streamed page's foot can state the total. If the count
    // fails, the stream is given 0. The callback checks that pages arrive in index order from 0
    // with no gap, and it returns true for each page.
    std::vector<std::string> streamedPages() {
        const PreparedReport report = prepared();
        const db::Result<int> count = countPages(report);
        EXPECT_TRUE(count.ok());
        std::vector<std::string> pages;
        const db::Status status =
            streamPages(report, count.ok() ? *count : 0, [&](int index, Page&& page) {
                EXPECT_EQ(index, int(pages.size()));
                pages.push_back(marks(page));
                return true;
            });
        EXPECT_SUCCEEDED(status);
        return pages;
    }

    // A fixed United Kingdom locale and a clock that returns one fixed date keep the printed dates
    // and numbers the same whenever the test runs.
    CellarReportEngine engine{nullptr, QLocale(QLocale::English, QLocale::UnitedKingdom),
                              [] { return QDate(2026, 3, 14); }};
};

TEST_F(StreamedReportTest, PagesLaidOutAsTheyComeAndOnDemandAreThoseOfTheWholeReport) {
    makeCellar(manyBottles(420));
    // The sort strings start with + or - and name the table and field; winerate.rpt gets no sort
    // field.
    const std::pair<const char*, const char*> reports[] = {
        {"winewinery.rpt", "+{cabernet.Winery}"},
        {"wineyear.rpt", "-{cabernet.Year}"},
        {"winerate.rpt", ""},
        {"custm.rpt", "+{cabernet.Cost}"},
    };
    for (const auto& [file, sort] : reports) {
        SCOPED_TRACE(file);
        startRun(QString::fromLatin1(file), QString::fromLatin1(sort));
        const ReportDocument document = whole();
        const int count = int(document.pages.size());
        // At least four pages are required, so the first, the middle and the last pages asked for
        // below are distinct pages.
        ASSERT_GE(count, 4);
        // The last text on each page is its foot, and it names the final total even on page 1. For
        // example, with 12 pages, index 0 reads "Page 1 of 12".
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(document.pages[size_t(i)].texts.back().text,
                      QStringLiteral("Page %1 of %2").arg(i + 1).arg(count));
        }
        const std::vector<std::string> wholeMarks = wholePages();
        const std::vector<std::string> streamed = streamedPages();
        ASSERT_EQ(streamed.size(), wholeMarks.size());
        // The page index goes into the failure message, so a mismatch names the page that differs.
        for (int i = 0; i < count; ++i) EXPECT_EQ(streamed[size_t(i)], wholeMarks[size_t(i)]) << i;

        // ReportPages is counted to the end before any page is asked for, so its known page count
        // must equal the whole report's page count.
        db::Result<std::unique_ptr<ReportPages>> pages = ReportPages::open(prepared());
        ASSERT_TRUE(pages.ok());
        ASSERT_SUCCEEDED((*pages)->countToEnd());
        EXPECT_EQ((*pages)->knownPages(), count);
        // Any page alone, in any order, from its checkpoint.
        for (int i : {count - 1, 0, count / 2, 1, count - 2, count / 2 + 1}) {
            // With 12 pages the order is 11, 0, 6, 1, 10, 7: a jump to the last page, back to the
            // first, to the middle and forward again, so no page can depend on the one asked for
            // just before it.
            const db::Result<Page> page = (*pages)->page(i);
            ASSERT_TRUE(page.ok()) << i;
            EXPECT_EQ(marks(*page), wholeMarks[size_t(i)]) << "page " << i + 1;
        }
    }
}

TEST_F(StreamedReportTest, AReportOfNoBottlesIsOnePageAlike) {
    makeCellar(manyBottles(3));
    startRun(QStringLiteral("winewinery.rpt"));
    // No bottle has the winery "Nobody", so the selection keeps none of the three bottles; both
    // the whole and the streamed layout must still give exactly one page, and the same one.
    engine.setSelectionFormula(QStringLiteral("{cabernet.Winery} = \"Nobody\""));
    const std::vector<std::string> wholeMarks = wholePages();
    ASSERT_EQ(wholeMarks.size(), 1u);
    EXPECT_EQ(streamedPages(), wholeMarks);
}

// Before the count is done, a page laid out gives the pages counted so far; the page itself
// is the same.
TEST_F(StreamedReportTest, APageLaidOutBeforeTheCountIsDoneDiffersOnlyInItsFoot) {
    makeCellar(manyBottles(420));
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("+{cabernet.Winery}"));
    ReportDocument document = whole();
    db::Result<std::unique_ptr<ReportPages>> pages = ReportPages::open(prepared());
    ASSERT_TRUE(pages.ok());
    ReportPages& report = **pages;
    // The count stops once page index 2 can be laid out, and counted() must still be false. If the
    // count had already reached the end, the foot would state the full total and the test would
    // prove nothing.
    ASSERT_SUCCEEDED(report.countUntilReady(2));
    ASSERT_FALSE(report.counted());
    // The test expects the last page known so far not to be ready while the count is unfinished.
    EXPECT_FALSE(report.ready(report.knownPages() - 1));
    const db::Result<Page> early = report.page(2);
    ASSERT_TRUE(early.ok());
    // The known count must be below the true total, so the early page's foot really does differ
    // from the whole report's.
    ASSERT_LT(report.knownPages(), int(document.pages.size()));
    Page& expected = document.pages[2];
    // Only the foot of the expected page is changed, to the count known so far: with 5 pages known
    // it reads "Page 3 of 5". Every other mark must match.
    expected.texts.back().text = QStringLiteral("Page 3 of %1").arg(report.knownPages());
    EXPECT_EQ(marks(*early), marks(expected));
}

// While the preview counts its pages a slice at a time, another program adds a bottle and
// removes one not yet counted, without waiting for it: the report goes on with the bottles
// it had when it opened, less the one removed, each once.
TEST_F(StreamedReportTest, AnotherProgramWritesWhileThePreviewCounts) {
    const std::pair<const char*, const char*> reports[] = {
        {"wineyear.rpt", ""},
        {"winewinery.rpt", "+{cabernet.Winery}"},
    };
    for (const auto& [file, sort] : reports) {
        SCOPED_TRACE(file);
        // Each report starts from a freshly made 420-bottle cellar, not from the one the previous
        // iteration changed.
        QFile::remove(folder.filePath(data::kDatabaseFile));
        makeCellar(manyBottles(420));
        startRun(QString::fromLatin1(file), QString::fromLatin1(sort));
        db::Result<std::unique_ptr<ReportPages>> pages = ReportPages::open(prepared());
        ASSERT_TRUE(pages.ok());
        ReportPages& report = **pages;
        ASSERT_SUCCEEDED(report.countUntilReady(2));
        ASSERT_FALSE(report.counted());
        // Page 1 is laid out before the other connection writes, so the preview has already read
        // rows when the cellar changes.
        ASSERT_TRUE(report.page(1).ok());
        // A second connection, separate from the engine's, writes to the same cellar file.
        db::Database other;
        ASSERT_SUCCEEDED(other.open(folder.filePath(data::kDatabaseFile)));
        // busy_timeout lets each statement wait up to 1000 ms for the file's lock. BEGIN IMMEDIATE
        // takes the write lock at the start of the transaction, which then adds one bottle and
        // deletes the bottle with ID 400 in a single commit.
        ASSERT_SUCCEEDED(other.exec(QStringLiteral(
            "PRAGMA busy_timeout = 1000; BEGIN IMMEDIATE; INSERT INTO cabernet (Winery, Type,"
            " Year, Stock, Cost, value, TotalCost, TotalValue) VALUES ('Zinfandel Hill',"
            " 'Bordeaux', '2030', 1, 1, 1, 1, 1); DELETE FROM cabernet WHERE ID = 400;"
            " COMMIT")));
        // A separate statement then deletes the row with ID 421.
        ASSERT_SUCCEEDED(other.exec(QStringLiteral("DELETE FROM cabernet WHERE ID = 421")));
        // The expected pages come from a fresh whole run made after both writes, so they show the
        // cellar as it ends up. The preview, counted partly before and partly after the writes,
        // must lay out the same pages.
        const std::vector<std::string> expected = wholePages();
        ASSERT_SUCCEEDED(report.countToEnd());
        std::vector<std::string> counted;
        // The pages are asked for only after the count has finished, so every foot carries the
        // final total, as in the whole run.
        for (int i = 0; i < report.knownPages(); ++i) {
            const db::Result<Page> page = report.page(i);
            ASSERT_TRUE(page.ok()) << i;
            counted.push_back(marks(*page));
        }
        EXPECT_EQ(counted, expected);
    }
}

// The PDF goes to its file in large pieces: every piece reaches the file, the last one too,
// and a disk that fills fails the report with the reason.
TEST_F(StreamedReportTest, APdfOfManyPagesIsWrittenWholeOrFailsWithTheReason) {
    makeCellar(manyBottles(420));
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("+{cabernet.Winery}"));
    const PreparedReport report = prepared();
    const db::Result<int> count = countPages(report);
    ASSERT_TRUE(count.ok());
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    // The page count is passed in, so the writer's feet state the total.
    ASSERT_SUCCEEDED(writePdf(report, path, *count));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // The file must start with the PDF header and end with the trailer, and it must hold one
    // "/Type /Page" object per counted page. A lost last piece would show as a missing trailer or
    // as too few pages.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.endsWith("%%EOF\n"));
    EXPECT_EQ(bytes.count("/Type /Page\n"), *count);

    // On Linux, every write to /dev/full fails with "No space left on device". The message names
    // the file by its base name, "full", and carries the system's reason.
    const db::Status full = writePdf(report, QStringLiteral("/dev/full"), *count);
    ASSERT_TRUE(full.failed());
    EXPECT_TRUE(
        full.error().message.startsWith(QStringLiteral("The PDF file full cannot be written: ")))
        << full.error().message.toStdString();
    EXPECT_TRUE(full.error().message.contains(QStringLiteral("No space left on device")))
        << full.error().message.toStdString();
}

TEST_F(StreamedReportTest, ABottleThatCannotBeReadFailsTheReportAndWritesNoFile) {
    makeCellar(manyBottles(420));
    // The support helper alters the cellar file after the bottles are written and before the
    // report runs.
    test::damageMiddleOfTable(folder.filePath(data::kDatabaseFile));
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("+{cabernet.Winery}"));
    const PreparedReport report = prepared();
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    // No page count is given here, and the failure must come back as a status naming the cellar,
    // not as a partial file.
    const db::Status written = writePdf(report, pdf);
    ASSERT_TRUE(written.failed());
    EXPECT_TRUE(written.error().message.startsWith(
        QStringLiteral("The cellar Wine.mdb could not be read to the end for the report: ")))
        << written.error().message.toStdString();
    // No PDF is left at the path after the failure.
    EXPECT_FALSE(QFile::exists(pdf));
    // Counted already, the pages written fail alike.
    const db::Status again = writePdf(report, pdf, 12);
    ASSERT_TRUE(again.failed());
    EXPECT_FALSE(QFile::exists(pdf));
    // The whole layout fails on the same cellar too.
    EXPECT_FALSE(engine.document().ok());
}

TEST_F(StreamedReportTest, ThePreviewShowsThePageItGoesToAsTheWholeReportHasIt) {
    makeCellar(manyBottles(420));
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("+{cabernet.Winery}"));
    const db::Result<ReportDocument> whole = engine.document();
    ASSERT_TRUE(whole.ok());
    const int count = int(whole->pages.size());
    QWidget owner;
    // The preview is created as a child of the owner widget and is found from there.
    ASSERT_SUCCEEDED(engine.previewReport(&owner));
    auto* preview = owner.findChild<ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    // The pages are counted behind the window when the time before it opened did not suffice.
    QSignalSpy countingEnded(preview, &ReportPreview::countingEnded);
    if (!preview->pagesCounted()) {
        EXPECT_TRUE(countingEnded.wait(120'000));
    }
    ASSERT_TRUE(preview->pagesCounted());
    ASSERT_EQ(preview->pageCount(), count);
    auto* next = preview->findChild<QPushButton*>(QStringLiteral("nextPage"));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(preview->pageIndex(), i);
        // The preview's document holds only the page it shows, and it is compared with the whole
        // report's page at the same index.
        ASSERT_EQ(preview->document().pages.size(), 1u);
        EXPECT_EQ(marks(preview->document().pages[0]), marks(whole->pages[size_t(i)])) << i;
        QTest::mouseClick(next, Qt::LeftButton);
    }
    // Ctrl+Home and then Ctrl+End must leave the preview on the last page, whose label reads "Page
    // N of N" with N the total page count.
    QTest::keyClick(preview, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(marks(preview->document().pages[0]), marks(whole->pages.back()));
    EXPECT_EQ(preview->findChild<QLabel*>(QStringLiteral("pageLabel"))->text(),
              QStringLiteral("Page %1 of %1").arg(count));
}

}  // namespace
}  // namespace vt::reportengine
