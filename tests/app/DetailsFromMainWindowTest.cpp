/*
 * Checks that the details window, opened from the Sort menu with Ctrl+I, follows the bottle the
 * main window shows. SetUp writes a two-bottle cellar, adds the details tables and stores details
 * for bottle 2 only. It closes that handle before the window opens the file. The test sees the
 * first bottle's empty country, steps forward, and waits for the second bottle's stored details.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "MainWindowFixture.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "details/DetailsWindow.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

// Only bottle 2 gets stored details, so bottle 1 shows empty fields.
const std::vector<Bottle> kCellar = {
    {{"ID", 1}, {"Winery", "Acacia"}, {"Type", "Pinot Noir"}, {"Year", "1995"}, {"Stock", 3}},
    {{"ID", 2}, {"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Stock", 1}},
};

// The details window over the main window: opened from the Sort menu, it follows the
// bottle the main window shows.
class DetailsFromMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        makeCellar(kCellar);
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(folder.filePath(data::kDatabaseFile)));
        ASSERT_SUCCEEDED(data::addDetailsTables(cellar));
        // The test later reads 2019 back as the drink-by field and USA as the country.
        ASSERT_SUCCEEDED(data::writeDetails(cellar, 2, {"2019", "Magnum", "USA", "Napa"}));
        cellar.close();
        openWindow();
    }
    QString detailsText(const char* name) const {
        return find<details::DetailsWindow>("frmDetails")->findChild<QLineEdit*>(name)->text();
    }
};

TEST_F(DetailsFromMainWindowTest, CtrlIOpensTheDetailsWhichFollowTheBottleOnShow) {
    QAction* entry = action("mnuDetails");
    EXPECT_EQ(entry->text(), "Bottle &Details");
    EXPECT_EQ(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QStringList keys;
    for (const QAction* item : find<QMenu>("mnuSort")->actions()) {
        const qsizetype amp = item->text().indexOf('&');
        if (amp >= 0) keys << item->text().mid(amp + 1, 1).toLower();
    }
    // removeDuplicates returns how many entries it dropped, so zero means no two Sort entries
    // share an access key.
    EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(' ').toStdString();

    QTest::keyClick(window, Qt::Key_I, Qt::ControlModifier);
    auto* details = find<details::DetailsWindow>("frmDetails");
    // QTRY_VERIFY keeps processing events until the window appears or the wait times out.
    QTRY_VERIFY(details->isVisible());
    EXPECT_EQ(detailsText("txtCountry"), "");
    EXPECT_TRUE(details->findChild<QLabel*>("lblBottle")->text().contains("Acacia"));

    click("cmdForward");
    // Waits because the details window may only update after the move has been handled.
    QTRY_COMPARE(detailsText("txtCountry"), QStringLiteral("USA"));
    EXPECT_EQ(detailsText("txtDrinkBy"), "2019");
    EXPECT_TRUE(details->findChild<QLabel*>("lblBottle")->text().contains("Caymus"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
}

}  // namespace
}  // namespace vt::test
