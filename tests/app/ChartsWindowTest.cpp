#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTableWidget>
#include <QTest>

#include "MainWindowFixture.h"
#include "charts/ChartCellars.h"
#include "charts/ChartsWindow.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using charts::ChartKind;
using charts::ChartsWindow;

// The charts window as the main window's File menu opens it (the window on its own is
// tested beside it), on the fixture's cellar with
// the year pinned to 2025.
class ChartsFromMainWindowTest : public MainWindowTest {
protected:
    ChartsWindow* openCharts() {
        action("mnuCharts")->trigger();
        auto* charts = window->findChild<ChartsWindow*>();
        EXPECT_NE(charts, nullptr);
        return charts;
    }
    static QStringList column(QTableWidget* table, int column) {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row) texts << table->item(row, column)->text();
        return texts;
    }
};

TEST_F(ChartsFromMainWindowTest, TheFileMenuOpensItBelowTheSummaryWithUniqueAccessKeys) {
    makeCellar(kChartBottles);
    openWindow();
    QStringList captions;
    for (QAction* entry : find<QMenu>("mnuFile")->actions()) captions << entry->text();
    ASSERT_GE(captions.indexOf("Cellar C&harts..."), 1);
    EXPECT_EQ(captions[captions.indexOf("Cellar C&harts...") - 1], "&Cellar Summary");
    QSet<QChar> keys;
    for (const QString& caption : captions) {
        const qsizetype amp = caption.indexOf('&');
        if (amp < 0) continue;
        EXPECT_FALSE(keys.contains(caption[amp + 1].toLower())) << caption.toStdString();
        keys.insert(caption[amp + 1].toLower());
    }
    ChartsWindow* charts = openCharts();
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(charts->windowTitle(), "Cellar Charts");
    EXPECT_TRUE(charts->isVisible());
    EXPECT_FALSE(charts->isModal());
    EXPECT_FALSE(charts->showsEmptyCellar());
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Types), 0),
              (QStringList{"Merlot", "Cabernet"}));
    EXPECT_EQ(charts->countsLabel(ChartKind::Types)->text(),
              "This chart counts 8 bottles in 2 records.");
}

// While a new bottle is entered the main window offers nothing else.
TEST_F(ChartsFromMainWindowTest, TheEntryWaitsWhileANewBottleIsEntered) {
    makeCellar(kChartBottles);
    openWindow();
    click("cmdNew");
    EXPECT_FALSE(action("mnuCharts")->isEnabled());
    click("cmdCancel");
    EXPECT_TRUE(action("mnuCharts")->isEnabled());
    EXPECT_TRUE(action("mnuCharts")->isVisible());
}

// The menu entry brings the one window forward and reads the cellar again.
TEST_F(ChartsFromMainWindowTest, ReopeningShowsTheCellarAsItIsNow) {
    makeCellar(kChartBottles);
    openWindow();
    ChartsWindow* charts = openCharts();
    ASSERT_NE(charts, nullptr);
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Types), 1), (QStringList{"5", "3"}));
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        ASSERT_SUCCEEDED(db.exec("UPDATE cabernet SET Stock = 1 WHERE Type = 'Cabernet'"));
    }
    EXPECT_EQ(openCharts(), charts);  // the one window, brought forward and read again
    EXPECT_EQ(column(charts->figuresTable(ChartKind::Types), 1), (QStringList{"5", "1"}));
}

}  // namespace
}  // namespace vt::test
