#include <QFile>
#include <QTest>

#include "MainWindowFixture.h"
#include "data/Cellar.h"

namespace vt::test {
namespace {

// The first bottle's totals stand as the main window works them out, so showing it
// changes nothing.
const std::vector<Bottle> kTwoBottles = {
    {{"Winery", "Acacia"},
     {"Cost", 10},
     {"value", 12},
     {"Stock", 2},
     {"TotalCost", 20},
     {"TotalValue", 24}},
    {{"Winery", "Beringer"},
     {"Cost", 5},
     {"value", 6},
     {"Stock", 1},
     {"TotalCost", 5},
     {"TotalValue", 6}},
};

const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";

QString totals(const QVariant& cost, const QVariant& value) {
    const auto shown = [](const QVariant& total) {
        return total.isValid() ? total.toString() : QStringLiteral("NULL");
    };
    return shown(cost) + " / " + shown(value);
}

class StoredTotalsTest : public MainWindowTest {
protected:
    QString storedTotals(const char* winery) const {
        const QString where = QStringLiteral(" FROM cabernet WHERE Winery = '%1'").arg(winery);
        return totals(stored("SELECT TotalCost" + where), stored("SELECT TotalValue" + where));
    }
    // Between the cases of a table: the window goes without a question, and so does the file.
    void closeWindow() {
        window->dataControl().close();
        delete window.data();
        QFile::remove(folder.filePath(data::kDatabaseFile));
    }
    void replaceText(const char* box, const QString& text) {
        focus(box);
        edit(box)->selectAll();
        QTest::keyClick(edit(box), Qt::Key_Delete);
        QTest::keyClicks(edit(box), text);
    }
};

// A changed bottle is written with the totals of its fields as written, so the summary
// and the list, which add up the stored totals, count it as the main window shows it.
TEST_F(StoredTotalsTest, ChangedBottleIsWrittenWithItsNewTotals) {
    struct Case {
        const char* box;
        QString text;
        QString written;  // TotalCost / TotalValue
    };
    const Case cases[] = {
        {"TxtInventory", "5", "50 / 60"},
        {"txtCost", "11", "22 / 24"},
        {"txtValue", "", "20 / 20"},  // worth its cost
        {"TxtInventory", "", "NULL / NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text.toStdString());
        makeCellar(kTwoBottles);
        openWindow();
        replaceText(c.box, c.text);
        prompter.expect(kChanged, platform::Answer::Yes);
        click("cmdForward");
        EXPECT_EQ(storedTotals("Acacia"), c.written);
        EXPECT_EQ(storedTotals("Beringer"), "5 / 6");
        closeWindow();
    }
}

TEST_F(StoredTotalsTest, AnsweringNoKeepsTheTotalsOfTheStoredFields) {
    makeCellar(kTwoBottles);
    openWindow();
    replaceText("TxtInventory", "5");
    prompter.expect(kChanged, platform::Answer::No);
    click("cmdForward");
    EXPECT_EQ(storedTotals("Acacia"), "20 / 24");
}

// A saved bottle carries its totals from the first write, before it is ever left.
TEST_F(StoredTotalsTest, NewBottleIsSavedWithItsTotals) {
    for (const bool emptyCellar : {false, true}) {
        SCOPED_TRACE(emptyCellar ? "empty cellar" : "two bottles");
        makeCellar(emptyCellar ? std::vector<Bottle>{} : kTwoBottles);
        openWindow();
        click("cmdNew");
        typeInto("txtWinery", "Caymus");
        typeInto("txtCost", "12.5");
        typeInto("TxtInventory", "2");
        click("cmdSave");
        EXPECT_EQ(text("txtWinery"), "Caymus");
        EXPECT_EQ(storedTotals("Caymus"), "25 / 25");
        closeWindow();
    }
}

}  // namespace
}  // namespace vt::test
