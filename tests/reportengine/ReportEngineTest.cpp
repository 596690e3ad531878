/*
 * Drives CellarReportEngine through whole runs as the report dialog does: name a report file, set
 * formulas, a selection and sort fields, then ask for the document. The tests read its pages
 * either as lines of text or as placed text boxes. The ReportFolderTest fixture supplies the
 * program folder and the cellar that makeCellar fills, and the engine here has no prompter, a
 * United Kingdom locale and a fixed clock. The tests check selection, order, grouping, subtotals,
 * page breaks with repeated headings, wrapping and cutting of long values, the messages that stop
 * a run, and the preview window with its paging, zoom and saving to PDF.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include "ReportFolderTest.h"
#include "data/Cellar.h"
#include "reportengine/CellarReportEngine.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportPreview.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::reportengine {
namespace {

using test::Bottle;

// Builds one cellar row whose totals are cost and value times stock, so stock 3 at cost 10 gives a
// TotalCost of 30.
Bottle bottle(const QString& winery, const QString& year, int stock, double cost, double value) {
    return {{QStringLiteral("Winery"), winery},
            {QStringLiteral("Type"), QStringLiteral("Bordeaux")},
            {QStringLiteral("Year"), year},
            {QStringLiteral("Stock"), stock},
            {QStringLiteral("Cost"), cost},
            {QStringLiteral("value"), value},
            {QStringLiteral("TotalCost"), cost * stock},
            {QStringLiteral("TotalValue"), value * stock}};
}

// The engine of each test, on the program folder of ReportFolderTest.
class ReportEngineTest : public ReportFolderTest {
protected:
    // The calls the report dialog makes, with the path written as it writes it.
    void startRun(const QString& file, const QString& heading) {
        // Clears the previous run, so that when a test starts several runs, a formula or selection
        // set for one does not carry into the next.
        engine.discardRun();
        // The path is joined with a backslash, as the dialog writes it, so the engine must accept
        // that separator.
        engine.setReportFile(folder.path() + QStringLiteral("\\") + file);
        // Slot 0 carries the PDB formula, whose text opens each page heading.
        engine.setFormula(0, formulaText(QStringLiteral("PDB"), heading));
    }

    std::vector<QStringList> pages() {
        const db::Result<ReportDocument> document = engine.document();
        // On failure the message is printed and an empty page list is returned, so the size checks
        // that follow fail plainly.
        EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().message.toStdString());
        std::vector<QStringList> texts;
        if (document.ok()) {
            for (const Page& page : document->pages) texts.push_back(page.lineTexts());
        }
        return texts;
    }

    QString failure() {
        const db::Result<ReportDocument> document = engine.document();
        EXPECT_FALSE(document.ok());
        // Returns an empty string if the document was made, after recording that as a failure.
        return document.ok() ? QString() : document.error().message;
    }

    // The fixed clock keeps the Printed part of the heading the same on every run, and the United
    // Kingdom locale sets how that date is written.
    CellarReportEngine engine{nullptr, QLocale(QLocale::English, QLocale::UnitedKingdom),
                              [] { return QDate(2026, 3, 14); }};
};

const QString kPageHead =
    QStringLiteral("Vintrove Report By Winery-Ch | Printed Saturday, 14 March 2026");
// The titles of the twelve columns of winewinery.rpt.
const QString kColumnHeader = QStringLiteral(
    "Winery | Type | Vintage | Appellation | Cellar | Rating | Mature | Bottles | Cost | Value | "
    "Total Cost | Total Value");

TEST_F(ReportEngineTest, SelectsOrdersGroupsAndTotalsTheBottles) {
    // The selection leaves Beaulieu out. like matches without regard to case, so chateau Latour is
    // kept and sorts before Chateau Margaux.
    makeCellar({bottle("Chateau Margaux", "1990", 2, 100, 150),
                bottle("Beaulieu", "1995", 4, 20, 25),
                bottle("chateau Latour", "1985", 1, 200, 300),
                bottle("Chateau Margaux", "1982", 3, 10, 20)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Vintrove Report By Winery-Ch"));
    engine.setSelectionFormula(QStringLiteral("{Cabernet.Winery} like\"Ch*\""));
    engine.setSortField(0, QStringLiteral("+{cabernet.Winery}"));

    const std::vector<QStringList> texts = pages();
    ASSERT_EQ(texts.size(), 1u);
    // Chateau Margaux's subtotal adds its two rows: 3 + 2 = 5 bottles, 30 + 200 = 230 at cost and
    // 60 + 300 = 360 at value. Adding chateau Latour makes the grand total 6, 430.00 and 660.00.
    EXPECT_EQ(
        texts[0],
        (QStringList{kPageHead, kColumnHeader, QStringLiteral("Winery: chateau Latour"),
                     QStringLiteral("chateau Latour | Bordeaux | 1985 | 1 | 200.00 | 300.00 | "
                                    "200.00 | 300.00"),
                     QStringLiteral("Total for chateau Latour | 1 | 200.00 | 300.00"),
                     QStringLiteral("Winery: Chateau Margaux"),
                     QStringLiteral("Chateau Margaux | Bordeaux | 1982 | 3 | 10.00 | 20.00 | "
                                    "30.00 | 60.00"),
                     QStringLiteral("Chateau Margaux | Bordeaux | 1990 | 2 | 100.00 | 150.00 | "
                                    "200.00 | 300.00"),
                     QStringLiteral("Total for Chateau Margaux | 5 | 230.00 | 360.00"),
                     QStringLiteral("Grand total | 6 | 430.00 | 660.00"),
                     QStringLiteral("Page 1 of 1")}));
}

TEST_F(ReportEngineTest, TheRunsSortFieldsComeBeforeTheStoredSortAndGroupTheReport) {
    makeCellar({bottle("Beta", "1990", 1, 1, 1), bottle("Alpha", "1990", 1, 1, 1),
                bottle("Gamma", "2001", 1, 1, 1)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("By Year"));
    // The run's -Year sort comes first and makes Vintage the group, while the two 1990 bottles
    // keep the report's stored order, Alpha before Beta.
    engine.setSortField(0, QStringLiteral("-{cabernet.Year}"));
    const QStringList lines = pages().at(0);
    const QStringList groupsAndRows =
        lines.filter(QRegularExpression(QStringLiteral("^(Vintage|Alpha|Beta|Gamma)")));
    EXPECT_EQ(
        groupsAndRows,
        (QStringList{QStringLiteral("Vintage: 2001"),
                     QStringLiteral("Gamma | Bordeaux | 2001 | 1 | 1.00 | 1.00 | 1.00 | 1.00"),
                     QStringLiteral("Vintage: 1990"),
                     QStringLiteral("Alpha | Bordeaux | 1990 | 1 | 1.00 | 1.00 | 1.00 | 1.00"),
                     QStringLiteral("Beta | Bordeaux | 1990 | 1 | 1.00 | 1.00 | 1.00 | 1.00")}));
}

TEST_F(ReportEngineTest, NoBottleSelectedPrintsTheNoRecordsSentence) {
    makeCellar({bottle("Beaulieu", "1995", 4, 20, 25)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Vintrove Report By Winery-Zz"));
    // Slot 1 carries the norecords sentence, which is printed in place of rows when the selection
    // finds nothing.
    engine.setFormula(1, formulaText(QStringLiteral("norecords"),
                                     QStringLiteral("There are no bottles from  Zz Winery")));
    engine.setSelectionFormula(QStringLiteral("{Cabernet.Winery} like\"Zz*\""));
    const std::vector<QStringList> texts = pages();
    ASSERT_EQ(texts.size(), 1u);
    // mid(2) skips the page heading and the column header.
    EXPECT_EQ(texts[0].mid(2), (QStringList{QStringLiteral("There are no bottles from  Zz Winery"),
                                            QStringLiteral("Page 1 of 1")}));
}

TEST_F(ReportEngineTest, APageBreakRepeatsTheHeadingTheColumnHeaderAndTheGroup) {
    std::vector<Bottle> bottles;
    // Ninety rows of one winery run to at least three pages.
    for (int i = 0; i < 90; ++i)
        bottles.push_back(bottle("Mondavi", QString::number(1900 + i), 1, 2, 3));
    makeCellar(bottles);
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Vintrove Report By  All Wineries "));
    const std::vector<QStringList> texts = pages();
    ASSERT_GE(texts.size(), 3u);
    const int count = int(texts.size());
    int rows = 0;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(
            texts[size_t(i)][0].startsWith(QStringLiteral("Vintrove Report By  All Wineries")));
        EXPECT_EQ(texts[size_t(i)][1], kColumnHeader) << "page " << i + 1;
        EXPECT_EQ(texts[size_t(i)].last(), QStringLiteral("Page %1 of %2").arg(i + 1).arg(count));
        if (i > 0) {
            // Each later page reopens the group it breaks into and marks it as continued.
            EXPECT_EQ(texts[size_t(i)][2], QStringLiteral("Winery: Mondavi (continued)"));
        }
        rows +=
            int(texts[size_t(i)].filter(QRegularExpression(QStringLiteral("^Mondavi \\|"))).size());
    }
    EXPECT_EQ(rows, 90);
    // The grand total is 90 bottles, 90 × 2 = 180.00 at cost and 90 × 3 = 270.00 at value.
    EXPECT_TRUE(texts.back().contains(QStringLiteral("Grand total | 90 | 180.00 | 270.00")));
}

TEST_F(ReportEngineTest, EveryPageSaysWhoseBottlesAndTotalsItStartsWith) {
    // Groups of 1 to 40 bottles put the page breaks before rows, headings and subtotals alike.
    std::vector<Bottle> bottles;
    for (int group = 1; group <= 40; ++group) {
        for (int i = 0; i < group; ++i) {
            // Padding the number to two digits makes text order match number order, Winery 01 to
            // Winery 40, with 820 bottles in all.
            bottles.push_back(bottle(QStringLiteral("Winery %1").arg(group, 2, 10, QChar(u'0')),
                                     QString::number(1900 + i), 1, 2, 3));
        }
    }
    makeCellar(bottles);
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Groups"));
    const std::vector<QStringList> texts = pages();
    ASSERT_GE(texts.size(), 10u);
    for (size_t i = 0; i < texts.size(); ++i) {
        // The third line of every page must be a group heading, whether the page break fell before
        // a row, a heading or a subtotal.
        EXPECT_TRUE(texts[i][2].startsWith(QStringLiteral("Winery: Winery ")))
            << "page " << i + 1 << ": " << texts[i][2].toStdString();
    }
}

TEST_F(ReportEngineTest, ALongWineryNameWrapsWithinItsColumn) {
    const QString name = QStringLiteral(
        "Domaine de la Romanee-Conti Grand Cru Monopole Vieilles Vignes Selection Speciale "
        "du Proprietaire Recolte Tardive Tres Ancienne");
    makeCellar({bottle(name, "1990", 1, 2, 3), bottle("Next", "1991", 1, 2, 3)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Long"));
    const db::Result<ReportDocument> document = engine.document();
    ASSERT_TRUE(document.ok());
    const std::vector<PageText>& texts = document->pages.at(0).texts;
    // The Next row's text marks both the winery column's left edge and the bottom of the long
    // name.
    const auto next = std::find_if(texts.begin(), texts.end(),
                                   [](const PageText& text) { return text.text == "Next"; });
    ASSERT_NE(next, texts.end());
    QStringList wineryLines;
    for (const PageText& text : texts) {
        // Body texts at that left edge and above Next are the lines of the long name.
        if (text.style == TextStyle::Body && text.box.left() == next->box.left() &&
            text.box.top() < next->box.top()) {
            wineryLines << text.text;
        }
    }
    // Three lines, the last cut short.
    ASSERT_EQ(wineryLines.size(), 3);
    // The first two lines are whole words taken from the start of the name.
    EXPECT_TRUE(name.startsWith(wineryLines[0] + u' ' + wineryLines[1] + u' '));
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(wineryLines[2].endsWith(QChar(0x2026)));
    // No two texts of the page overlap, so nothing is printed over anything else.
    for (size_t a = 0; a < texts.size(); ++a) {
        for (size_t b = a + 1; b < texts.size(); ++b) {
            EXPECT_FALSE(texts[a].box.intersects(texts[b].box))
                << texts[a].text.toStdString() << " / " << texts[b].text.toStdString();
        }
    }
}

TEST_F(ReportEngineTest, TheLongestValuesTheBoxesHoldAreLaidOutAtOnceAndCutShort) {
    // One unbroken word as long as a box takes, and as many short words.
    const QString word(32767, u'W');
    QString words;
    while (words.size() < 32760) words += QStringLiteral("Cru ");
    Bottle longest = bottle(word, "1990", 1, 2, 3);
    longest[QStringLiteral("Type")] = word;
    longest[QStringLiteral("Appelation")] = words;
    // The second bottle puts the spaced words into its winery, so the winery column lays out both
    // kinds of long value.
    makeCellar({longest, bottle(words, "1991", 1, 2, 3)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("Long"));
    const db::Result<ReportDocument> document = engine.document();
    ASSERT_TRUE(document.ok());
    int cutShort = 0;
    for (const Page& page : document->pages) {
        for (const PageText& text : page.texts) {
            // No laid-out text reaches 200 characters, so long values are cut during layout
            // instead of being carried whole onto the page.
            EXPECT_LT(text.text.size(), 200) << text.text.left(20).toStdString();
            if (text.text.endsWith(QChar(0x2026))) ++cutShort;
        }
    }
    // Each column's long value ends in a line cut short: the winery twice (the group
    // heading is cut on one line), the type, the appellation.
    EXPECT_GE(cutShort, 6);
}

TEST_F(ReportEngineTest, BadInputStopsTheRunWithAMessage) {
    makeCellar({bottle("Beaulieu", "1995", 4, 20, 25)});
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("x"));
    // The quote opens at position 23: 17 characters of field, a blank, then like at 19 to 22.
    engine.setSelectionFormula(QStringLiteral("{Cabernet.Winery} like\"Ch*"));
    // A failed selection adds a second line that quotes the whole selection formula.
    EXPECT_EQ(failure(), QStringLiteral("The formula cannot be read at position 23: the text in "
                                        "quotes is not closed.\nThe selection formula is: "
                                        "{Cabernet.Winery} like\"Ch*"));

    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("x"));
    // Slot 2 names a formula field that the report file does not hold.
    engine.setFormula(2, QStringLiteral("Owner=\"me\""));
    EXPECT_EQ(failure(),
              QStringLiteral("The report file winewinery.rpt has no formula field named Owner."));

    startRun(QStringLiteral("wineother.rpt"), QStringLiteral("x"));
    EXPECT_EQ(failure(), QStringLiteral("The report file wineother.rpt is missing from the program "
                                        "folder. Reinstall the program's report files."));

    // Replaces wineyear.rpt with a file whose sort line has no direction sign and no braces.
    ASSERT_TRUE(folder.write(QStringLiteral("wineyear.rpt"),
                             "vintrove-report 1\nformula PDB \"\"\nsort Year\n"
                             "column Year \"Year\" 10 text\n"));
    startRun(QStringLiteral("wineyear.rpt"), QStringLiteral("x"));
    // Only the start is checked; the rest comes from the sort field reader.
    EXPECT_TRUE(failure().startsWith(QStringLiteral("The sort field \"Year\" cannot be read")));
}

TEST_F(ReportEngineTest, ACellarThatCannotBeOpenedIsToldAndNothingIsMade) {
    // makeCellar is not called in this test, so there is no cellar file to open.
    startRun(QStringLiteral("winewinery.rpt"), QStringLiteral("x"));
    EXPECT_TRUE(failure().startsWith(
        QStringLiteral("The cellar Wine.mdb cannot be opened for the report: ")));
    // A file of that name filled with 4096 x bytes is refused the same way.
    ASSERT_TRUE(folder.write(data::kDatabaseFile, QByteArray(4096, 'x')));
    EXPECT_TRUE(failure().startsWith(
        QStringLiteral("The cellar Wine.mdb cannot be opened for the report: ")));
}

TEST_F(ReportEngineTest, ThePreviewShowsThePagesAndSavesThemAsPdf) {
    std::vector<Bottle> bottles;
    for (int i = 0; i < 90; ++i)
        bottles.push_back(bottle("Mondavi", QString::number(1900 + i), 1, 2, 3));
    makeCellar(bottles);
    test::ScriptedPrompter prompter;
    // A United States locale makes the report use Letter paper, as checked below, and messages go
    // to the scripted prompter.
    CellarReportEngine previewing(&prompter, QLocale(QLocale::English, QLocale::UnitedStates));
    previewing.setReportFile(folder.filePath(QStringLiteral("winewinery.rpt")));
    previewing.setFormula(0, QStringLiteral("PDB=\"Vintrove Report By  All Wineries \""));
    QWidget owner;
    owner.show();
    ASSERT_SUCCEEDED(previewing.previewReport(&owner));
    auto* preview = owner.findChild<ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    preview->activateWindow();
    // Keys are sent to the preview below, so it must first be the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    EXPECT_EQ(preview->document().pageLayout.pageSize().id(), QPageSize::Letter);
    // "Fit width" fills the room the page has once the window is laid out.
    QApplication::processEvents();
    const int room = preview->findChild<QScrollArea*>()->viewport()->width();
    // scale() turns points into screen pixels. Fit width must use more than 80% of the viewport,
    // and never more than all of it.
    const double shownWidth = preview->scale() * preview->document().pageSizePoints().width();
    EXPECT_GT(shownWidth, 0.8 * room);
    EXPECT_LE(shownWidth, room);
    const int count = preview->pageCount();
    ASSERT_GE(count, 3);
    auto* pageLabel = preview->findChild<QLabel*>(QStringLiteral("pageLabel"));
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Page 1 of %1").arg(count));
    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
    EXPECT_EQ(pageLabel->text(), QStringLiteral("Page 2 of %1").arg(count));
    // Ctrl+End goes to the last page, where Next is disabled, and Page Up then goes back one page.
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview->pageIndex(), count - 1);
    EXPECT_FALSE(preview->findChild<QPushButton*>(QStringLiteral("nextPage"))->isEnabled());
    QTest::keyClick(preview, Qt::Key_PageUp);
    EXPECT_EQ(preview->pageIndex(), count - 2);

    auto* zoom = preview->findChild<QComboBox*>(QStringLiteral("zoom"));
    zoom->setCurrentText(QStringLiteral("200%"));
    // At 200% one point is twice 96/72 pixels, about 2.667.
    EXPECT_NEAR(preview->scale(), 2 * 96.0 / 72.0, 1e-9);

    // The proposed name is the heading with its double blank made single and its trailing blank
    // dropped, followed by .pdf.
    EXPECT_EQ(preview->proposedFileName(), QStringLiteral("Vintrove Report By All Wineries.pdf"));
    QString proposed;
    const QString saved = folder.filePath(QStringLiteral("report"));
    // The chooser records the path it is offered and answers with a name lacking .pdf, which the
    // save adds, as the file opened below shows.
    preview->setFileChooser([&](QWidget*, const QString& path) {
        proposed = path;
        return saved;
    });
    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("savePdf")), Qt::LeftButton);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("/Vintrove Report By All Wineries.pdf")));
    QFile pdf(saved + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with the bytes %PDF-.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    preview->setFileChooser([&](QWidget*, const QString&) {
        return folder.filePath(QStringLiteral("no/such/folder/r.pdf"));
    });
    // A folder that does not exist makes the save fail. The prompter expects exactly this message,
    // answered with Ok, and only one message in all.
    prompter.expect(QStringLiteral("The PDF file r.pdf cannot be written: No such file or "
                                   "directory. Choose another folder or name."),
                    platform::Answer::Ok);
    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("savePdf")), Qt::LeftButton);
    EXPECT_TRUE(prompter.texts().size() == 1);

    QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    // close leaves the preview for deferred deletion, so delivering the deferred deletes here lets
    // the check see that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.findChild<ReportPreview*>(), nullptr);
}

}  // namespace
}  // namespace vt::reportengine
