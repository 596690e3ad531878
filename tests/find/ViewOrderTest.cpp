/*
 * Checks how the default view is chosen from the settings file, how the check mark and the view
 * are stored, how sort levels join into a view text, and how showView falls back when a saved view
 * will not read. defaultView takes the saved text and the check mark as read through
 * data::Settings, viewQuery builds the text the sort dialog saves, and showView applies a text to
 * Data1.
 */
#include "CellarFixture.h"
#include "data/Settings.h"
#include "find/ViewOrder.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

class ViewOrderTest : public CellarTest {};

const QString kByRating = QStringLiteral("SELECT * FROM cabernet ORDER BY Rating Desc");

struct SettingsCase {
    const char* what;
    QByteArray ini;  // nothing: no settings file
    QString view;
};

// Start-up and "Refresh Data" both read the settings this way.
TEST_F(ViewOrderTest, TheDefaultViewFollowsTheSettings) {
    const QString builtIn = data::kDefaultView;
    // The saved view is used only when YesNo is exactly True and Sort holds text; a missing mark,
    // False, an empty Sort or a hand-typed yes all give the built-in view.
    const SettingsCase cases[] = {
        {"no settings file", {}, builtIn},
        {"a saved view, checked", "[DefaultView]\nYesNo=True\nSort=" + kByRating.toLatin1(),
         kByRating},
        {"a saved view, unchecked", "[DefaultView]\nYesNo=False\nSort=" + kByRating.toLatin1(),
         builtIn},
        {"a saved view, no check mark", "[DefaultView]\nSort=" + kByRating.toLatin1(), builtIn},
        {"checked, no saved view", "[DefaultView]\nYesNo=True\n", builtIn},
        {"checked, an empty saved view", "[DefaultView]\nYesNo=True\nSort=\n", builtIn},
        {"a hand-edited check mark", "[DefaultView]\nYesNo=yes\nSort=" + kByRating.toLatin1(),
         builtIn},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no file. A null ini, the empty braces, writes none, so that case
        // reads the defaults.
        QFile::remove(settingsFile());
        if (!c.ini.isNull()) {
            ASSERT_TRUE(folder.write(data::kSettingsFile, c.ini));
        }
        const data::Settings settings(settingsFile());
        const QString view = find::defaultView(settings.text(data::keys::kSavedView),
                                               settings.flag(data::keys::kShowSavedView));
        EXPECT_EQ(view, c.view);
    }
}

TEST_F(ViewOrderTest, TheCheckMarkAndTheViewAreWrittenAsText) {
    const data::Settings settings(settingsFile());
    settings.setFlag(data::keys::kShowSavedView, true);
    settings.setText(data::keys::kSavedView, kByRating);
    EXPECT_TRUE(settings.flag(data::keys::kShowSavedView));
    EXPECT_EQ(settings.text(data::keys::kSavedView), kByRating);
    settings.setFlag(data::keys::kShowSavedView, false);
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // The file is read back raw to see that the flag is stored as the word False.
    EXPECT_TRUE(written.contains("YesNo=False")) << written.toStdString();
    EXPECT_TRUE(written.contains("Sort=" + kByRating.toLatin1())) << written.toStdString();
}

TEST_F(ViewOrderTest, ViewTextsJoinTheirLevels) {
    EXPECT_EQ(find::viewQuery({{"Winery", false}}), data::kDefaultView);
    EXPECT_EQ(find::viewQuery({{"Winery", false}, {"Year", true}}),
              "SELECT * FROM cabernet ORDER BY Winery Asc,Year Desc");
    // The longest view text fits the 127 characters the settings file gives back.
    EXPECT_EQ(find::viewQuery({{"Mature", true}, {"Winery", true}, {"Rating", true}}).size(), 67);
}

// A hand-edited saved view that does not read is reported once and the cellar is shown
// in the built-in order; the settings file is left as the user wrote it.
TEST_F(ViewOrderTest, AViewThatDoesNotReadFallsBackToTheBuiltInOrder) {
    for (const QString& view :
         {QStringLiteral("SELECT * FROM cabernet ORDER BY Vintage"),
          QStringLiteral("SELECT * FROM cabernet ORDER BY Winery; DROP TABLE cabernet")}) {
        SCOPED_TRACE(view.toStdString());
        // Cleared for each view, so each bad view must report exactly one error.
        errors.clear();
        // showView still succeeds because it replaces the bad text with the built-in view, which
        // puts Acacia first and shows all 7 bottles.
        EXPECT_SUCCEEDED(find::showView(Data1, view));
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(Data1.recordSource(), data::kDefaultView);
        EXPECT_EQ(winery.text(), "Acacia");
        EXPECT_EQ(Data1.recordCount(), 7);
    }
    // A view that reads is applied as given, so Caymus comes first by rating.
    EXPECT_SUCCEEDED(find::showView(Data1, kByRating));
    EXPECT_EQ(winery.text(), "Caymus");
}

}  // namespace
}  // namespace vt::test
