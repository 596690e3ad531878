#include <QApplication>
#include <QLabel>

#include "MainWindowFixture.h"
#include "extras/SummaryWindow.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using platform::Answer;

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";
const QString kEmptyCellar = "Your cellar is empty so no summary is available at this time";

Bottle bottle(const char* winery, QVariant cost, QVariant value, QVariant stock) {
    const double bottles = stock.toDouble();
    Bottle made = {{"Winery", winery}, {"Cost", cost}, {"value", value}, {"Stock", stock}};
    if (!cost.isNull()) made["TotalCost"] = cost.toDouble() * bottles;
    if (!value.isNull()) made["TotalValue"] = value.toDouble() * bottles;
    return made;
}

class SummaryWindowTest : public MainWindowTest {
protected:
    QWidget* openSummary() {
        action("mnuSummary")->trigger();
        return summary();
    }
    QWidget* summary() const { return window->findChild<QWidget*>("frmSummary"); }
    QLabel* label(const char* name) const {
        return summary() ? summary()->findChild<QLabel*>(name) : nullptr;
    }
    // The four figures as the window shows them, and the colour of the last.
    QString figures() const {
        QStringList shown;
        for (const char* name : {"Label2", "Label3", "Label4", "Label5"}) {
            shown << label(name)->text();
        }
        const bool red =
            label("Label5")->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
        return shown.join(" | ") + (red ? " red" : "");
    }
    // Lets a closing window go as it would between two events of the user.
    static void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(SummaryWindowTest, FiguresOfTheCellar) {
    struct Case {
        const char* what;
        std::vector<Bottle> bottles;
        const char* figures;
    };
    const std::vector<Case> cases = {
        {"value above cost",
         {bottle("Acacia", 22, 25, 3), bottle("Caymus", 30, 45, 2)},
         "5 | $126.00 | $165.00 | $39.00"},
        {"value equal to cost",
         {bottle("Acacia", 1000, 1000, 2), bottle("Caymus", 250.5, 250.5, 1)},
         "3 | $2,250.50 | $2,250.50 | $0.00"},
        {"value below cost",
         {bottle("Acacia", 40, 30, 2), bottle("Caymus", 12.25, 12.25, 1)},
         "3 | $92.25 | $72.25 | -$20.00 red"},
        {"no totals", {{{"Winery", "Acacia"}}, {{"Winery", "Caymus"}}}, " | $0.00 | $0.00 | $0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeCellar(c.bottles);
        openWindow();
        ASSERT_NE(openSummary(), nullptr);
        EXPECT_EQ(figures(), QString::fromLatin1(c.figures));
        EXPECT_EQ(summary()->windowTitle(), "Cellar Summary");
        const Qt::WindowFlags flags = summary()->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
        EXPECT_TRUE(summary()->isVisible());
        // The bottle on show stays on show.
        EXPECT_EQ(text("txtWinery"), "Acacia");
        window->dataControl().close();
        delete window.data();
        QFile::remove(folder.filePath("Wine.mdb"));
    }
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
}

TEST_F(SummaryWindowTest, EmptyCellarGetsTheNoticeAndNoWindow) {
    makeCellar({});
    openWindow();
    EXPECT_FALSE(action("mnuSummary")->isVisible());
    EXPECT_EQ(extras::loadCellarSummary(window->dataControl(), {&prompter, locale}, window),
              nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{kEmptyCellar});
    EXPECT_EQ(prompter.buttons(), QList{platform::Buttons::Ok});
    EXPECT_EQ(prompter.icons(), QList{platform::Icon::None});
    EXPECT_EQ(summary(), nullptr);
}

// The bottle in the middle of the view is changed: leaving it stores the change, and its
// totals, worked out again when it is shown again, are stored before the figures are read.
TEST_F(SummaryWindowTest, ChangedBottleIsStoredWithItsTotalsBeforeTheFiguresAreRead) {
    makeCellar(
        {bottle("Acacia", 10, 20, 1), bottle("Beringer", 10, 15, 2), bottle("Caymus", 10, 10, 1)});
    openWindow();
    click("cmdForward");
    ASSERT_EQ(text("txtWinery"), "Beringer");
    typeInto("TxtInventory", "0");  // 2 becomes 20
    prompter.expect(kChanged, Answer::Yes);
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "22 | $220.00 | $330.00 | $110.00");
    EXPECT_EQ(stored("SELECT TotalValue FROM cabernet WHERE Winery='Beringer'").toDouble(), 300);
    EXPECT_EQ(text("txtWinery"), "Beringer");
    EXPECT_EQ(text("TxtInventory"), "20");
}

TEST_F(SummaryWindowTest, AnsweringNoLeavesTheChangeOutOfTheFigures) {
    makeCellar({bottle("Acacia", 10, 20, 1), bottle("Caymus", 10, 10, 1)});
    openWindow();
    typeInto("TxtInventory", "0");
    prompter.expect(kChanged, Answer::No);
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "2 | $20.00 | $30.00 | $10.00");
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery='Acacia'").toInt(), 1);
}

TEST_F(SummaryWindowTest, ClicksOnTheWindowTheInvestmentCaptionAndTheFiguresClose) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    openWindow();
    struct Case {
        const char* clicked;  // nullptr: the window itself, away from every label
        bool closes;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"Label1", true}, Case{"Label2", true},
                          Case{"Label3", true}, Case{"Label4", true}, Case{"Label5", true},
                          Case{"Label6", false}, Case{"Label7", false}, Case{"Label8", false}}) {
        SCOPED_TRACE(c.clicked ? c.clicked : "window");
        QPointer<QWidget> opened = openSummary();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
        if (c.clicked) {
            QLabel* target = label(c.clicked);
            QTest::mouseClick(opened, Qt::LeftButton, {},
                              target->mapTo(opened.data(), target->rect().center()));
        } else {
            QTest::mouseClick(opened, Qt::LeftButton, {}, QPoint(opened->width() - 3, 3));
        }
        settle();
        EXPECT_EQ(opened.isNull(), c.closes);
        if (opened) {
            QTest::keyClick(opened, Qt::Key_Escape);
            settle();
            EXPECT_TRUE(opened.isNull()) << "Escape leaves it";
        }
    }
}

TEST_F(SummaryWindowTest, ClosesWhenTheMainWindowTakesTheFocusWhichShowsItsFirstBottle) {
    makeCellar({bottle("Acacia", 22, 25, 3), bottle("Caymus", 30, 45, 2)});
    openWindow();
    click("cmdForward");
    QPointer<QWidget> opened = openSummary();
    ASSERT_TRUE(QTest::qWaitForWindowActive(opened));
    EXPECT_EQ(text("txtWinery"), "Caymus");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    settle();
    EXPECT_TRUE(opened.isNull());
    EXPECT_EQ(text("txtWinery"), "Acacia");
    // Opened again, it is a new window with the totals read again.
    ASSERT_NE(openSummary(), nullptr);
    EXPECT_EQ(figures(), "5 | $126.00 | $165.00 | $39.00");
}

TEST_F(SummaryWindowTest, UnreadableTotalsAreToldAndNoWindowOpens) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    {
        db::Database db;
        ASSERT_SUCCEEDED(
            db.open(folder.filePath("Wine.mdb"), db::Database::OpenMode::ExistingReadWrite));
        ASSERT_SUCCEEDED(db.exec("DROP VIEW totalcost"));
    }
    openWindow();
    action("mnuSummary")->trigger();
    EXPECT_EQ(summary(), nullptr);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.lastText().startsWith(
        "The totals of your cellar could not be read, so no summary is available at this time. "))
        << prompter.lastText().toStdString();
}

// A stored query that another tool changed could run without end: it is not run.
TEST_F(SummaryWindowTest, AStoredQueryThatIsNotTheProgramsOwnIsNotRun) {
    makeCellar({bottle("Acacia", 22, 25, 3)});
    {
        db::Database db;
        ASSERT_SUCCEEDED(
            db.open(folder.filePath("Wine.mdb"), db::Database::OpenMode::ExistingReadWrite));
        ASSERT_SUCCEEDED(
            db.exec("DROP VIEW TotalStock; CREATE VIEW TotalStock AS WITH RECURSIVE n(i) AS "
                    "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT sum(i) AS \"Total Stock\" "
                    "FROM n"));
    }
    openWindow();
    action("mnuSummary")->trigger();
    EXPECT_EQ(summary(), nullptr);
    EXPECT_EQ(prompter.texts(),
              QStringList{"The totals of your cellar could not be read, so no summary is "
                          "available at this time. The stored query 'TotalStock' is not the "
                          "program's own. Repair Database, in Maintenance, puts the program's "
                          "own back."});
}

}  // namespace
}  // namespace vt::test
