#include "MainWindowFixture.h"
#include "data/LocaleDates.h"

namespace vt::test {
namespace {

using platform::Answer;

const QString kNumeric = "You must enter a numeric value";
const QString kChanged =
    "You have changed information about this bottle.Would you like to save change(s)??";

// The main window in one locale after another, each on a cellar of its own.
class LocaleTest : public MainWindowTest {
protected:
    void openIn(const char* name, const std::vector<Bottle>& bottles) {
        if (window) {
            window->dataControl().close();
            delete window.data();
        }
        QFile::remove(folder.filePath("Wine.mdb"));
        locale = QLocale(QString::fromLatin1(name));
        prompter.clear();
        makeCellar(bottles);
        openWindow();
    }
};

// Numbers are typed, shown and read back in one form, the locale's; the cellar holds them
// as numbers.
struct NumberForm {
    const char* locale;
    const char* shownValue;  // the stored 1234.5
    const char* amount;      // 1234.5 x 2
    QString typedCost;       // 12.5 as typed
    QChar refused;           // the other separator
    const char* newAmount;   // 12.5 x 3
};

TEST_F(LocaleTest, NumbersAreTypedShownAndStoredInOneForm) {
    const NumberForm forms[] = {
        {"en_US", "1234.5", "2,469.00", "12.5", QLatin1Char(','), "37.50"},
        {"de_DE", "1234,5", "2.469,00", "12,5", QLatin1Char('.'), "37,50"},
    };
    for (const NumberForm& form : forms) {
        SCOPED_TRACE(form.locale);
        openIn(form.locale,
               {{{"Winery", "Acacia"}, {"Cost", 1000}, {"value", 1234.5}, {"Stock", 2}}});
        EXPECT_EQ(text("txtValue"), form.shownValue);
        EXPECT_EQ(text("Label14"), form.amount);

        click("cmdNew");
        typeInto("txtWinery", "Beringer");
        typeInto("txtCost", form.typedCost + form.refused);
        EXPECT_EQ(text("txtCost"), form.typedCost);
        EXPECT_EQ(prompter.texts(), QStringList{kNumeric});
        typeInto("TxtInventory", "3");
        click("cmdSave");

        EXPECT_EQ(stored("SELECT typeof(Cost) || ' ' || Cost || ' ' || typeof(value) || ' ' || "
                         "value FROM cabernet WHERE Winery = 'Beringer'")
                      .toString(),
                  "real 12.5 real 12.5");
        EXPECT_EQ(text("txtCost"), form.typedCost);
        EXPECT_EQ(text("txtValue"), form.typedCost);
        EXPECT_EQ(text("Label14"), form.newAmount);
    }
}

TEST_F(LocaleTest, AmountBeforeAnyBottleUsesTheLocalesSeparator) {
    openIn("de_DE", {});
    EXPECT_EQ(text("Label14"), "0,00");
}

// A purchase date survives being shown and saved in the locales whose short form once
// moved it a century or could not be read back at all.
TEST_F(LocaleTest, PurchaseDateNeverMovesWhenTheBottleIsSaved) {
    for (const char* name : {"en_US", "ko_KR", "bg_BG", "hr_BA", "bn_BD", "my_MM", "ccp_BD"}) {
        SCOPED_TRACE(name);
        openIn(name, {{{"Winery", "Acacia"}, {"PDate", "2005-03-04"}},
                      {{"Winery", "Beaulieu"}, {"PDate", "1997-01-02"}}});
        EXPECT_EQ(text("txtPDate"), data::formatShortDate(QDate(2005, 3, 4), locale));
        focus("txtPDate");  // leaving the box rewrites it in the short form
        edit("txtWinery")->clear();
        typeInto("txtWinery", "Acacia Estate");
        prompter.expect(kChanged, Answer::Yes);
        click("cmdForward");
        EXPECT_EQ(stored("SELECT PDate FROM cabernet WHERE Winery = 'Acacia Estate'").toString(),
                  "2005-03-04");
        EXPECT_EQ(prompter.texts(), QStringList{kChanged});
    }
}

}  // namespace
}  // namespace vt::test
