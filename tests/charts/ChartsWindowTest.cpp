/*
 * Tests the charts window through a fixture that builds a cellar in a temporary folder and opens a
 * ChartsWindow on it with a fixed clock, a scripted prompter and a US English locale. Each test
 * then drives the window through showKind, button clicks and key presses, and checks the charts,
 * tables, labels, clipboard, saved files and settings. Every test opens its window through
 * openCharts, and TearDown destroys the last one and checks that every scripted answer was asked
 * for. Two tests use no window: they build ChartFigures by hand and pass them to newChart to check
 * the maturity axis and legend.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include "ChartCellars.h"
#include "charts/ChartPicture.h"
#include "charts/ChartsWindow.h"
#include "data/Cellar.h"
#include "data/Settings.h"
#include "db/Sqlite.h"
#include "platform/Clock.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

using charts::ChartKind;
using charts::ChartsWindow;

// The charts window on its own, on a cellar in a temporary program folder with the year
// pinned to 2025, as the program opens it: on the cellar and settings files by name.
class ChartsWindowTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the clock and prompter the window points at
    // outlive it.
    void TearDown() override {
        // The QPointer turns null once the window is destroyed, so deleting its data is then a
        // delete of nullptr and does nothing.
        delete charts_.data();
        // A test that scripts an answer must reach the prompt that uses it; a leftover answer
        // means the expected question was never asked.
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }
    void makeCellar(const std::vector<Bottle>& bottles) {
        makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    }
    // A new window on the cellar, shown; the one open before is closed first.
    ChartsWindow* openCharts() {
        // Closing the window that is still shown lets it write its page and size to the settings
        // file, which the new window then reads.
        if (charts_ && charts_->isVisible()) charts_->close();
        // Carries out any deleteLater pending from that close now, so the old window is gone
        // before a new one opens on the same files.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The window is given the cellar and settings files by path, plus the fixture's clock,
        // prompter and locale, all of which the fixture keeps alive.
        charts_ =
            new ChartsWindow({folder.filePath(data::kDatabaseFile),
                              folder.filePath(data::kSettingsFile), &clock, &prompter, locale});
        charts_->show();
        // Waiting for exposure makes isVisible checks and widget sizes meaningful for the rest of
        // the test.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(charts_));
        return charts_;
    }
    // The charts window opened on the cellar, showing the figures of one kind.
    QTableWidget* figuresShown(ChartKind kind) {
        ChartsWindow* charts = openCharts();
        charts->showKind(kind);
        return charts->figuresTable(kind);
    }
    // Texts of one column from top to bottom. Each cell must hold an item, since item() gives null
    // for a cell without one.
    static QStringList column(QTableWidget* table, int column) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
        return texts;
    }
    // Reads one key of the Charts section of the settings file as text, for example "Page",
    // "Width" or "Height".
    QString settings(const QString& key) const {
        return data::ReadIniValue(folder.filePath(data::kSettingsFile), "Charts", key);
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    // The maturity chart takes 2025 from this clock as its present year, which is why "2025 (now)"
    // is the label expected in the saved drawing.
    platform::FixedClock clock{QDate(2025, 6, 1)};
    // US English gives the dollar amounts with a point before the cents that the table texts are
    // compared with.
    QLocale locale{QLocale::English, QLocale::UnitedStates};

private:
    // A QPointer rather than a raw pointer, so openCharts and TearDown can tell whether the window
    // still exists.
    QPointer<ChartsWindow> charts_;
};

TEST_F(ChartsWindowTest, EveryPageShowsItsChartTableAndCounts) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    // Each kind's page is shown in turn before its view, table and label are checked. Every page
    // counts the same 8 bottles on hand.
    for (ChartKind kind : charts::kChartKinds) {
        charts->showKind(kind);
        SCOPED_TRACE(charts::chartKindName(kind).toStdString());
        ASSERT_NE(charts->chartView(kind), nullptr);
        EXPECT_EQ(charts->chartView(kind)->chart()->title(), charts::chartTitle(kind));
        EXPECT_GT(charts->figuresTable(kind)->rowCount(), 0);
        EXPECT_TRUE(charts->countsLabel(kind)->text().startsWith("This chart counts 8 bottles"));
    }
    QTableWidget* maturity = charts->figuresTable(ChartKind::Maturity);
    // With the year at 2025, the bottle maturing in 2024 is past its year and the one maturing in
    // 2025 is to drink now.
    EXPECT_EQ(column(maturity, 0), (QStringList{"2024", "2025"}));
    EXPECT_EQ(column(maturity, 3),
              (QStringList{"Past its year: may be over the top", "Drink now: matures this year"}));
    // Column 2 of the value table is the total value, after the type and cost columns.
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Value), 2),
              (QStringList{"$100.00", "$45.00"}));
}

TEST_F(ChartsWindowTest, TheLastPageShowsTheBottlesTakenOutByYearAndReason) {
    makeCellar(kChartBottles);
    addChartHistory(folder.filePath(data::kDatabaseFile), kChartHistory);
    ChartsWindow* charts = openCharts();
    charts->showKind(ChartKind::Drunk);
    auto* tabs = charts->findChild<QTabWidget*>("tabCharts");
    EXPECT_EQ(tabs->tabText(tabs->count() - 1), "Drunk by year");
    EXPECT_FALSE(charts->showsEmptyCellar());
    QChartView* view = charts->chartView(ChartKind::Drunk);
    ASSERT_NE(view, nullptr);
    QTableWidget* table = charts->figuresTable(ChartKind::Drunk);
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(column(table, 0), (QStringList{"2022", "2024", "No date"}));
    EXPECT_EQ(column(table, 2), (QStringList{"$120.00", "$87.75", "$5.00"}));
    EXPECT_TRUE(
        charts->countsLabel(ChartKind::Drunk)->text().endsWith("worth $212.75 at bottle value."));
    // The legend names the reasons that took bottles out; pointing at a stack tells its
    // bottles and their value.
    QStringList legend;
    for (QLegendMarker* marker : view->chart()->legend()->markers()) legend << marker->label();
    // Only reasons that took bottles out are named, so "Other", which holds none in this history,
    // has no legend entry.
    EXPECT_EQ(legend, (QStringList{"Drunk", "Given away", "Sold", "Broken or spoilt"}));
    auto* series = qobject_cast<QStackedBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    QBarSet* drunk = series->barSets().value(0);
    ASSERT_NE(drunk, nullptr);
    // Index 2 is 2024: the gap year 2023 keeps its own category at index 1, after 2022 at index 0.
    emit drunk->hovered(true, 2);
    EXPECT_EQ(view->chart()->toolTip(), "2024, Drunk: 3 bottles worth $72.25");
    // Leaving the stack clears the tool tip again.
    emit drunk->hovered(false, 2);
    EXPECT_TRUE(view->chart()->toolTip().isEmpty());
    EXPECT_TRUE(charts->findChild<QPushButton*>("cmdSaveChart")->isEnabled());
}

// A page with nothing to chart says so in its place while the others show their charts:
// a cellar that never took a bottle out, and one whose every bottle has left it.
TEST_F(ChartsWindowTest, EachPageSaysWhenItHasNothingToChart) {
    struct Case {
        std::vector<Bottle> bottles;
        std::vector<TakenOut> history;
        ChartKind emptyKind;
        ChartKind chartedKind;
    };
    // The first case has bottles but no history, so only the Drunk page is empty. The second has a
    // history but no bottles, so only Types is.
    const Case cases[] = {
        {kChartBottles, {}, ChartKind::Drunk, ChartKind::Types},
        {{}, kChartHistory, ChartKind::Types, ChartKind::Drunk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(charts::chartKindName(c.emptyKind).toStdString());
        // Each case starts from a new cellar file; openCharts closes the window of the case
        // before.
        QFile::remove(folder.filePath(data::kDatabaseFile));
        makeCellar(c.bottles);
        if (!c.history.empty()) addChartHistory(folder.filePath(data::kDatabaseFile), c.history);
        ChartsWindow* charts = openCharts();
        QPushButton* save = charts->findChild<QPushButton*>("cmdSaveChart");
        charts->showKind(c.emptyKind);
        EXPECT_TRUE(charts->showsEmptyCellar());
        EXPECT_TRUE(charts->emptyCellarLabel()->isVisible());
        EXPECT_EQ(charts->emptyCellarLabel()->text(), charts::emptySentence(c.emptyKind));
        // The save button follows the page shown: disabled on a page with nothing to chart,
        // enabled again on a charted one.
        EXPECT_FALSE(save->isEnabled());
        charts->showKind(c.chartedKind);
        EXPECT_FALSE(charts->showsEmptyCellar());
        EXPECT_NE(charts->chartView(c.chartedKind), nullptr);
        EXPECT_TRUE(charts->figuresTable(c.chartedKind)->isVisible());
        EXPECT_TRUE(save->isEnabled());
    }
    // A page with nothing to chart is not an error, so no message is ever put to the user.
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ChartsWindowTest, AnEmptyCellarShowsOneSentenceInPlaceOfTheCharts) {
    makeCellar({});
    ChartsWindow* charts = openCharts();
    EXPECT_TRUE(charts->showsEmptyCellar());
    EXPECT_TRUE(charts->emptyCellarLabel()->isVisible());
    EXPECT_EQ(charts->emptyCellarLabel()->text(), charts::kEmptyCellarSentence);
    EXPECT_FALSE(charts->findChild<QPushButton*>("cmdSaveChart")->isEnabled());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Ctrl+C copies every selected cell, a tab between cells and a line a row, in the order
// the table shows its columns.
TEST_F(ChartsWindowTest, CtrlCCopiesTheSelectionAsTabSeparatedRows) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    charts->showKind(ChartKind::Types);
    QTableWidget* table = charts->figuresTable(ChartKind::Types);
    ASSERT_EQ(table->rowCount(), 2);
    // Joins one row's cells with tabs in the given column order, giving the text the copy is
    // expected to produce.
    const auto rowText = [table](int row, const std::vector<int>& columns) {
        QStringList cells;
        for (int c : columns) cells << table->item(row, c)->text();
        return cells.join('\t');
    };
    std::vector<int> columns;
    for (int c = 0; c < table->columnCount(); ++c) columns.push_back(c);
    ASSERT_GE(columns.size(), 2u);
    table->setFocus();
    QApplication::clipboard()->clear();
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // Rows are separated by a newline, with none after the last row.
    EXPECT_EQ(QApplication::clipboard()->text(), rowText(0, columns) + '\n' + rowText(1, columns));
    // The first column dragged to the end is copied at the end.
    table->horizontalHeader()->moveSection(0, table->columnCount() - 1);
    std::rotate(columns.begin(), columns.begin() + 1, columns.end());
    table->clearSelection();
    table->selectRow(1);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), rowText(1, columns));
}

// The copy is meant for pasting into a spreadsheet, which runs a pasted "=..." as a
// formula: the names from the cellar are guarded as the export guards them, the figures not.
TEST_F(ChartsWindowTest, CtrlCGuardsNamesASpreadsheetWouldRun) {
    // A type that a spreadsheet would run as a formula, and a negative value, which should still
    // be copied exactly as the table shows it.
    makeCellar({{{"Type", "=1+1"}, {"Stock", 2}, {"TotalValue", -5}}});
    QTableWidget* table = figuresShown(ChartKind::Value);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 1);
    table->setFocus();
    QApplication::clipboard()->clear();
    table->selectAll();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    const QStringList cells = QApplication::clipboard()->text().split('\t');
    // One row and no trailing newline, so splitting on tabs must give exactly one piece per
    // column.
    ASSERT_EQ(cells.size(), table->columnCount());
    EXPECT_EQ(cells[0], "'=1+1");
    for (int c = 1; c < table->columnCount(); ++c) EXPECT_EQ(cells[c], table->item(0, c)->text());
}

// Two labels side by side on the maturity axis run into each other: the bar without a
// year, named by the legend in its colour, gives way there and keeps its label alone.
TEST(MaturityAxisTest, TheBarWithoutAYearGivesWayToACloseLabel) {
    using data::MaturityCase;
    // Builds a bare maturity figure with 2026 as its present year and no cellar, and returns the
    // labels of the horizontal category axes. It also checks that the legend always names the bar
    // without a year.
    const auto axisLabels = [](const std::vector<charts::ChartBar>& bars) {
        charts::ChartFigures figures;
        figures.kind = ChartKind::Maturity;
        figures.presentYear = 2026;
        figures.bars = bars;
        // The chart is created by newChart and owned here, so it is freed when the lambda returns.
        std::unique_ptr<QChart> chart(charts::newChart(figures, QLocale::c()));
        QStringList labels;
        for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
            if (auto* years = qobject_cast<QCategoryAxis*>(axis))
                labels << years->categoriesLabels();
        }
        QStringList legend;
        for (QLegendMarker* marker : chart->legend()->markers()) legend << marker->label();
        EXPECT_TRUE(legend.contains("No maturity year"));
        return labels;
    };
    const auto bar = [](const char* label, MaturityCase maturity) {
        charts::ChartBar made;
        made.label = label;
        made.bottles = 2;
        made.records = 1;
        made.maturity = maturity;
        return made;
    };
    // The present year's bar is labelled "(now)". The bar without a year, next to "2028 and
    // later", is dropped from the axis and left to the legend.
    EXPECT_EQ(axisLabels({bar("2026", MaturityCase::ThisYear), bar("2027", MaturityCase::Later),
                          bar("2028 and later", MaturityCase::Later),
                          bar("No maturity year", MaturityCase::NoYear)}),
              (QStringList{"2026 (now)", "2027", "2028 and later"}));
    // With no neighbour to collide with, the bar without a year keeps its axis label.
    EXPECT_EQ(axisLabels({bar("No maturity year", MaturityCase::NoYear)}),
              QStringList{"No maturity year"});
}

// The legend names the bottles past their window, in a colour of their own, only where the
// chart has them; the three cases of the advice are always named.
TEST(MaturityLegendTest, NamesThePastWindowOnlyWhereTheChartHasIt) {
    using data::MaturityCase;
    // Turns each case into one bar, labelled "Past its window" for that case and "2026" otherwise,
    // and returns the legend texts.
    const auto legendOf = [](const std::vector<MaturityCase>& cases) {
        charts::ChartFigures figures;
        figures.kind = ChartKind::Maturity;
        figures.presentYear = 2026;
        for (MaturityCase maturity : cases) {
            charts::ChartBar bar{maturity == MaturityCase::PastWindow ? "Past its window" : "2026"};
            bar.bottles = 1;
            bar.maturity = maturity;
            figures.bars.push_back(bar);
        }
        std::unique_ptr<QChart> chart(charts::newChart(figures, QLocale::c()));
        QStringList legend;
        std::set<QRgb> colours;
        for (QLegendMarker* marker : chart->legend()->markers()) {
            legend << marker->label();
            colours.insert(marker->brush().color().rgb());
        }
        // One colour per legend entry, so no two entries share a brush.
        EXPECT_EQ(colours.size(), size_t(legend.size()));
        return legend;
    };
    const QStringList advice = {"Drink now: matures this year", "Past its year", "Matures later"};
    // The three advice entries come first, and the past-window entry is appended only when a bar
    // has that case.
    EXPECT_EQ(legendOf({MaturityCase::PastWindow, MaturityCase::ThisYear}),
              advice + QStringList({"Past its window"}));
    EXPECT_EQ(legendOf({MaturityCase::ThisYear}), advice);
}

TEST_F(ChartsWindowTest, RefreshShowsTheCellarAsItIsNow) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    {
        // The scope closes this connection before the window reads the cellar again.
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        ASSERT_SUCCEEDED(db.exec("UPDATE cabernet SET Stock = 20 WHERE Type = 'Cabernet'"));
    }
    // The window keeps the figures it read at opening until Refresh is pressed.
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Types), 1), (QStringList{"5", "3"}));
    QTest::mouseClick(charts->findChild<QPushButton*>("cmdRefresh"), Qt::LeftButton);
    // Cabernet, now at 20 bottles, has the most, so it leads the largest-first order.
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Types), 0),
              (QStringList{"Cabernet", "Merlot"}));
}

TEST_F(ChartsWindowTest, RemembersItsSizeAndPageInTheSettingsFile) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    charts->showKind(ChartKind::Maturity);
    charts->resize(900, 600);
    // Closing writes the page, by its kind's name, and the size to the settings file.
    charts->close();
    EXPECT_EQ(settings("Page"), "maturity");
    EXPECT_EQ(settings("Width"), "900");
    EXPECT_EQ(settings("Height"), "600");
    // The old window is already closed, so openCharts only opens the new one, which restores page
    // and size from the settings.
    charts = openCharts();
    EXPECT_EQ(charts->currentKind(), ChartKind::Maturity);
    EXPECT_EQ(charts->size(), QSize(900, 600));
}

TEST_F(ChartsWindowTest, SavesTheChartAsAPictureAndAsADrawingWithItsTexts) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    charts->showKind(ChartKind::Maturity);
    // Lets pending layout finish so the view's size is final before it is measured.
    QApplication::processEvents();
    const QSize shown = charts->chartView(ChartKind::Maturity)->size();

    const QString png = folder.filePath("when.png");
    // Stands in for the file dialog: it checks the name proposed from the kind and returns the
    // path to save to.
    charts->setFileChooser([&](const QString& suggested) {
        EXPECT_EQ(suggested, "maturity.png");
        return png;
    });
    QTest::mouseClick(charts->findChild<QPushButton*>("cmdSaveChart"), Qt::LeftButton);
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), shown);
    QSet<QRgb> colours;
    // Samples every seventh pixel in each direction; more than ten distinct colours means
    // something was drawn.
    for (int y = 0; y < picture.height(); y += 7) {
        for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 10);  // not a blank page

    const QString svg = folder.filePath("when.svg");
    // The ending picks the format. A drawing keeps its texts as text, so the title, legend and
    // axis labels can be searched.
    ASSERT_TRUE(charts->saveChart(svg));
    QFile drawing(svg);
    ASSERT_TRUE(drawing.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(drawing.readAll());
    for (const char* expected :
         {"When to drink", "Drink now: matures this year", "Past its year", "2025 (now)", "2024"}) {
        EXPECT_TRUE(text.contains(expected)) << expected;
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(ChartsWindowTest, AFileThatCannotBeWrittenIsToldAndNothingIsLeft) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    // A folder that does not exist makes saving fail, and one message is shown.
    EXPECT_FALSE(charts->saveChart(folder.filePath("nowhere/chart.png")));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith("The chart could not be saved as "));
    // An ending that is not a picture format is refused with its own message before any file is
    // written.
    EXPECT_FALSE(charts->saveChart(folder.filePath("chart.gif")));
    EXPECT_EQ(prompter.lastText(), charts::kPictureEndingsMessage);
    EXPECT_FALSE(QFile::exists(folder.filePath("chart.gif")));
}

TEST_F(ChartsWindowTest, CopyPutsThePictureOnTheClipboard) {
    makeCellar(kChartBottles);
    ChartsWindow* charts = openCharts();
    QApplication::clipboard()->clear();
    QTest::mouseClick(charts->findChild<QPushButton*>("cmdCopyChart"), Qt::LeftButton);
    // The new window shows the Types page, and the copied image has that chart view's size.
    EXPECT_EQ(QApplication::clipboard()->image().size(),
              charts->chartView(ChartKind::Types)->size());
}

}  // namespace
}  // namespace vt::test
