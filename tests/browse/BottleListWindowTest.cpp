#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <set>

#include "BottleListTesting.h"
#include "browse/BottleListWindow.h"
#include "browse/ViewTotal.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/LocaleDates.h"
#include "data/Settings.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

// Records the orders the list asks of the main window's view.
class RecordingListHost : public browse::BottleListHost {
public:
    bool orderViewBy(const QString& column, bool descending) override {
        orders.push_back({column, descending});
        return agrees;
    }
    void drinkShownBottle() override { ++drinks; }
    void openDetails() override { ++detailsOpened; }
    int detailsOpened = 0;
    std::vector<std::pair<QString, bool>> orders;
    int drinks = 0;
    bool agrees = true;  // false: the main window's bottle could not be left
};

// The bottle list on its own, over a data control that shows the cellar's default view,
// as the main window's does, in a cellar made in a temporary program folder.
class BottleListWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        delete list_.data();
        data.close();
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }
    void makeCellar(const std::vector<Bottle>& bottles) {
        makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
    }
    // The view read and the list shown on it, its worth worked out.
    browse::BottleListWindow* openList() {
        data.setDatabaseName(folder.filePath(data::kDatabaseFile));
        data.setRecordSource(data::kDefaultView);
        const db::Status shown = data.refresh();
        EXPECT_SUCCEEDED(shown);
        list_ = new browse::BottleListWindow(
            data, {&prompter, &host, folder.filePath(data::kSettingsFile), locale}, nullptr);
        list_->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list_));
        auto total = list_->findChild<browse::ViewTotal*>();
        EXPECT_NE(total, nullptr);
        if (total) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !total->isWorking(); }, 20000));
        }
        return list_;
    }
    QTableView* table() const {
        return list_->findChild<QTableView*>(QStringLiteral("lstBottles"));
    }
    QString cell(int row, int column) const {
        return table()->model()->index(row, column).data().toString();
    }
    QStringList column(int column) const {
        QStringList texts;
        for (int row = 0; row < table()->model()->rowCount(); ++row) texts << cell(row, column);
        return texts;
    }
    void clickHeader(int section) {
        QHeaderView* header = table()->horizontalHeader();
        const int middle =
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(middle, header->height() / 2));
    }
    browse::BottleListWindow* list() const { return list_; }
    int currentRow() const { return listCurrentRow(*table()); }
    void keyInList(Qt::Key key) {
        QTest::keyClick(table(), key);
        QApplication::processEvents();
    }
    // The header's menu as it pops up: its entries, after the one named is chosen.
    QStringList chooseInHeaderMenu(const QString& entry) {
        QStringList entries;
        QTimer::singleShot(0, list_, [&] {
            auto menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                entries << action->text();
                if (action->text() == entry) action->trigger();
            }
            menu->close();
        });
        QHeaderView* header = table()->horizontalHeader();
        const QPoint inside(4, header->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, inside,
                                header->viewport()->mapToGlobal(inside));
        QApplication::sendEvent(header->viewport(), &event);
        return entries;
    }
    int section(const QString& caption) const {
        const QAbstractItemModel& model = *table()->model();
        for (int i = 0; i < model.columnCount(); ++i) {
            if (model.headerData(i, Qt::Horizontal).toString() == caption) return i;
        }
        return -1;
    }
    QString countLine() const {
        return list_->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    RecordingListHost host;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    db::DataControl data{data::cellarCatalog()};

private:
    QPointer<browse::BottleListWindow> list_;
};

const QStringList kCaptions = {"Winery",          "Type of Wine",    "Vintage",
                               "Appelation",      "Cellar Location", "Bottles On Hand",
                               "Cost Per Bottle", "Bottle Value",    "Rating",
                               "Best Enjoyed In", "Purchase Date"};

// The captions of the columns in sight.
QStringList headers(const QTableView& table, int role) {
    QStringList texts;
    for (int i = 0; i < table.model()->columnCount(); ++i) {
        if (table.isColumnHidden(i)) continue;
        texts << table.model()->headerData(i, Qt::Horizontal, role).toString();
    }
    return texts;
}

TEST_F(BottleListWindowTest, ShowsTheViewsBottlesAndTheirWorth) {
    makeCellar(kListBottles);
    browse::BottleListWindow* opened = openList();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle(), "Bottle List");
    EXPECT_TRUE(opened->isWindow());

    EXPECT_EQ(headers(*table(), Qt::DisplayRole), kCaptions);
    EXPECT_EQ(headers(*table(), Qt::AccessibleTextRole), kCaptions);
    EXPECT_EQ(table()->accessibleName(), "Bottle List");
    EXPECT_EQ(column(0), kByWinery);
    const QStringList caymus = {"Caymus",
                                "Cabernet",
                                "1992",
                                "Napa",
                                "B2",
                                "3",
                                "40.00",
                                "55.50",
                                "88",
                                "2026",
                                data::formatShortDate(QDate(2019, 4, 7), locale)};
    QStringList shown;
    for (int i = 0; i < kCaptions.size(); ++i) shown << cell(2, i);
    EXPECT_EQ(shown, caymus);
    EXPECT_EQ(cell(1, 7), "1,234.50");  // amounts as the reports show them
    const auto alignment = [this](int column) {
        return table()->model()->index(0, column).data(Qt::TextAlignmentRole).toInt() &
               Qt::AlignHorizontal_Mask;
    };
    for (int number : {5, 6, 7, 8}) EXPECT_EQ(alignment(number), Qt::AlignRight) << number;
    for (int text : {0, 1, 2, 3, 4, 9, 10}) EXPECT_EQ(alignment(text), Qt::AlignLeft) << text;
    EXPECT_EQ(countLine(), "3 bottles in this view      Total value: $15,040.50");
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

TEST_F(BottleListWindowTest, NumbersAndDatesInTheLocalesForm) {
    locale = QLocale(QLocale::German, QLocale::Germany);
    makeCellar(kListBottles);
    openList();
    EXPECT_EQ(cell(2, 7), "55,50");
    EXPECT_EQ(cell(2, 10), data::formatShortDate(QDate(2019, 4, 7), locale));
    EXPECT_EQ(countLine(), "3 bottles in this view      Total value: $15.040,50");
}

TEST_F(BottleListWindowTest, ListShowsAmountsWithTwoDecimalsAndTheCostForAnEmptyValue) {
    makeCellar(kMixedCellar);
    openList();
    constexpr int kCost = 6;
    constexpr int kValue = 7;
    EXPECT_EQ(column(kCost), QStringList({"20.00", "44.50", "10.00", "15.00", "100.00"}));
    EXPECT_EQ(column(kValue), QStringList({"30.00", "44.50", "12.25", "18.00", "150.75"}));
    EXPECT_EQ(column(5), QStringList({"3", "2", "", "two", "1"}));  // counts stay as they are
}

TEST_F(BottleListWindowTest, PlaceSizeAndColumnsAreKeptAndEscapeCloses) {
    makeCellar(kListBottles);
    QPointer<browse::BottleListWindow> first = openList();
    first->setGeometry(40, 50, 420, 300);
    table()->setColumnWidth(0, 250);
    keyInList(Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    const QString ini = folder.filePath(data::kSettingsFile);
    EXPECT_EQ(data::ReadIniValue(ini, "BottleList", "Width"), "420");
    EXPECT_EQ(data::ReadIniValue(ini, "BottleList", "Open"), "False");
    EXPECT_TRUE(data::ReadIniValue(ini, "BottleList", "Columns").startsWith("250,"));

    openList();
    EXPECT_EQ(list()->geometry(), QRect(40, 50, 420, 300));
    EXPECT_EQ(table()->columnWidth(0), 250);
}

// The details' columns stay out of sight until chosen in the header's menu, below its orders,
// and the choice is there again when the list next opens.
TEST_F(BottleListWindowTest, DetailColumnsAreChosenInTheHeadersMenuAndKept) {
    makeCellar(kListBottles);
    openList();
    EXPECT_EQ(headers(*table(), Qt::DisplayRole), kCaptions);
    const QStringList entries = chooseInHeaderMenu("Drink By");
    EXPECT_EQ(entries, QStringList({"&Drink a Bottle...", "Bottle De&tails"}) + kCaptions +
                           QStringList({"Drink By", "Size", "Country", "Region", "Label"}));
    chooseInHeaderMenu("Label");
    EXPECT_EQ(headers(*table(), Qt::DisplayRole), kCaptions + QStringList({"Drink By", "Label"}));
    EXPECT_TRUE(chooseInHeaderMenu({}).contains("Drink By"));  // now an order as well

    keyInList(Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString ini = folder.filePath(data::kSettingsFile);
    EXPECT_EQ(data::ReadIniValue(ini, "BottleList", "Details"), "DrinkBy,Label");
    openList();
    EXPECT_EQ(headers(*table(), Qt::DisplayRole), kCaptions + QStringList({"Drink By", "Label"}));
    chooseInHeaderMenu("Label");
    EXPECT_EQ(headers(*table(), Qt::DisplayRole), kCaptions + QStringList({"Drink By"}));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// The view's query cannot name a detail, so the list orders its own rows by it, empty ones
// first, and leaves the main window's view and its bottle as they are; a row chosen then is
// still the main window's bottle.
TEST_F(BottleListWindowTest, HeaderClicksOrderTheListByDrinkBy) {
    makeCellar(kListBottles);  // Caymus, Acacia, Beaulieu by their keys
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        ASSERT_SUCCEEDED(data::writeDetails(db, 1, {"2024", "750ml", {}, {}}));
        ASSERT_SUCCEEDED(data::writeDetails(db, 2, {"2031", {}, {}, {}}));
    }
    openList();
    chooseInHeaderMenu("Drink By");
    const int drinkBy = section("Drink By");
    EXPECT_EQ(column(drinkBy), QStringList({"2031", "", "2024"}));
    clickHeader(drinkBy);
    EXPECT_EQ(column(0), QStringList({"Beaulieu", "Caymus", "Acacia"}));
    EXPECT_EQ(column(drinkBy), QStringList({"", "2024", "2031"}));
    EXPECT_EQ(currentRow(), 2);  // the main window's bottle, Acacia
    EXPECT_EQ(table()->horizontalHeader()->sortIndicatorSection(), drinkBy);
    clickHeader(drinkBy);
    EXPECT_EQ(column(0), QStringList({"Acacia", "Caymus", "Beaulieu"}));
    EXPECT_EQ(table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(host.orders.empty());
    EXPECT_EQ(data.absolutePosition(), 0);

    keyInList(Qt::Key_Down);
    QTRY_COMPARE(data.absolutePosition(), 2);  // Caymus, third in the view by winery
    EXPECT_EQ(currentRow(), 1);
    clickHeader(0);
    EXPECT_EQ(host.orders, (std::vector<std::pair<QString, bool>>{{"Winery", false}}));
    EXPECT_EQ(column(0), kByWinery);  // the view's own order again
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

// The label column shows the front label's thumbnail, and nothing for a bottle without one.
TEST_F(BottleListWindowTest, TheLabelColumnShowsTheFrontLabelsThumbnail) {
    makeCellar(kListBottles);
    QImage thumbnail(6, 8, QImage::Format_RGB32);
    thumbnail.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && thumbnail.save(&buffer, "PNG"));
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(folder.filePath(data::kDatabaseFile)));
        data::NewPicture back{data::PictureKind::Back, "back", "png", 6, 8, {}};
        data::NewPicture front{data::PictureKind::Front, "front", "png", 6, 8, png};
        ASSERT_TRUE(data::insertPicture(db, 3, back).ok());
        ASSERT_TRUE(data::insertPicture(db, 3, front).ok());
    }
    openList();
    chooseInHeaderMenu("Label");
    const auto shown = [this](int row) {
        return table()
            ->model()
            ->index(row, section("Label"))
            .data(Qt::DecorationRole)
            .value<QImage>();
    };
    const QImage beaulieu = shown(1);
    ASSERT_EQ(beaulieu.size(), QSize(6, 8));
    EXPECT_EQ(beaulieu.pixelColor(2, 3), QColor(Qt::red));
    EXPECT_TRUE(shown(0).isNull());
    EXPECT_TRUE(shown(2).isNull());
}

// A click on a header asks the main window to order its view; a second click on the same
// column reverses the order. An order the main window did not take moves no mark.
TEST_F(BottleListWindowTest, HeaderClicksAskTheHostAndMarkOnlyTheOrdersItTook) {
    using Order = std::pair<QString, bool>;
    constexpr int kRatingColumn = 8;
    makeCellar(kListBottles);
    openList();
    QHeaderView* header = table()->horizontalHeader();
    clickHeader(kRatingColumn);
    clickHeader(kRatingColumn);
    EXPECT_EQ(host.orders, (std::vector<Order>{{"Rating", false}, {"Rating", true}}));
    EXPECT_EQ(header->sortIndicatorSection(), kRatingColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    host.agrees = false;
    clickHeader(0);
    clickHeader(0);
    EXPECT_EQ(host.orders.back(), Order("Winery", false));  // still the first click on it
    EXPECT_EQ(header->sortIndicatorSection(), kRatingColumn);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Ctrl+D asks the main window to drink the chosen row's bottle, once it shows that bottle;
// a list without rows asks nothing.
TEST_F(BottleListWindowTest, CtrlDAsksTheHostToDrinkTheChosenRow) {
    makeCellar(kListBottles);
    openList();
    keyInList(Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(host.drinks, 1);
    EXPECT_EQ(data.absolutePosition(), 1);
    EXPECT_EQ(currentRow(), 1);
}

// Ctrl+I and the row's menu entry show the chosen row's bottle in the main window and open
// its details there.
TEST_F(BottleListWindowTest, CtrlIOpensTheDetailsOfTheChosenRow) {
    makeCellar(kListBottles);
    browse::BottleListWindow* openedList = openList();
    keyInList(Qt::Key_Down);
    QTest::keyClick(table(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(host.detailsOpened, 1);
    EXPECT_EQ(data.absolutePosition(), 1);
    auto* entry = openedList->findChild<QAction*>("mnuDetails");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Bottle De&tails");
    entry->trigger();
    EXPECT_EQ(host.detailsOpened, 2);
}

TEST_F(BottleListWindowTest, CtrlDInAnEmptyListAsksNothing) {
    makeCellar({});
    openList();
    QTest::keyClick(table(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(host.drinks, 0);
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// With the list open on a large view, another program writes without waiting for the
// window, and the view read on holds every bottle once, the new one at most once.
TEST_F(BottleListWindowTest, AnotherProgramWritesBesideTheOpenList) {
    constexpr int kBottleCount = 20'000;
    makeCellar({});
    const QString path = folder.filePath(data::kDatabaseFile);
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
            " INSERT INTO cabernet (Winery, Type, Stock) SELECT printf('Winery %05d', i),"
            " 'Merlot', 1 FROM n")));
    }
    openList();
    table()->scrollTo(table()->model()->index(1200, 0));
    EXPECT_EQ(cell(1200, 0), QStringLiteral("Winery 01201"));
    EXPECT_FALSE(data.database().hasStatementInProgress());
    db::Database other;
    ASSERT_SUCCEEDED(other.open(path));
    ASSERT_SUCCEEDED(other.exec(QStringLiteral(
        "PRAGMA busy_timeout = 1000; BEGIN IMMEDIATE; INSERT INTO cabernet (Winery, Type,"
        " Stock) VALUES ('Winery 12500a', 'Merlot', 1); COMMIT")));
    std::vector<qint64> keys;
    while (const std::optional<qint64> key = data.keyAt(int(keys.size()))) keys.push_back(*key);
    const std::set<qint64> distinct(keys.begin(), keys.end());
    EXPECT_EQ(distinct.size(), keys.size());
    for (qint64 key = 1; key <= kBottleCount; ++key) EXPECT_EQ(distinct.count(key), 1u) << key;
}

}  // namespace
}  // namespace vt::test
