// A Wine.mdb of the earlier cellar program at start-up: the question in place of the data
// error, Yes converts and the bottles are browsed as the Jet file held them, No leaves it.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "DamagedJet.h"
#include "JetFixture.h"
#include "MainWindowFixture.h"
#include "app/JetStartup.h"
#include "app/Program.h"
#include "support/BuiltJetReader.h"

namespace vt::test {
namespace {

namespace jf = jetfixture;

class JetStartupTest : public MainWindowTest, public ::testing::WithParamInterface<jf::JetVersion> {
protected:
    void SetUp() override {
        ASSERT_FALSE(
            jf::writeJetDatabase(folder.filePath("Wine.mdb"), jf::sampleJetCellar(GetParam())));
        QFile file(folder.filePath("Wine.mdb"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
    }

    QStringList keptFiles() const {
        return QDir(folder.path()).entryList({"Wine-jet-*.mdb"}, QDir::Files);
    }

    QByteArray original;
    JetReadLimitsInUse jetReading;
};

TEST_P(JetStartupTest, YesConvertsAndTheBottlesAreBrowsed) {
    prompter.answer(platform::Answer::Yes);
    openWindow();
    ASSERT_EQ(keptFiles().size(), 1);
    const QString kept = keptFiles().first();
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts()[0], app::jetConversionQuestion("Wine.mdb", kept));
    EXPECT_TRUE(kept.contains(QRegularExpression("^Wine-jet-\\d{8}-\\d{6}\\.mdb$")));
    EXPECT_EQ(prompter.texts()[1],
              "4 bottles were converted. Your earlier cellar is kept "
              "unchanged as '" +
                  kept + "'.");
    EXPECT_EQ(prompter.texts().size(), 2);  // no data error
    QFile file(folder.filePath(kept));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);

    // The default view orders by winery: the bottle without one comes first.
    EXPECT_EQ(bottleCount(), 4);
    EXPECT_EQ(window->dataControl().recordCount(), 4);
    EXPECT_EQ(text("txtWinery"), "");
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(text("txtCost"), "0.07");
    EXPECT_EQ(text("TxtInventory"), "3");
    // A bottle without a value shows its cost as the value, which the window counts as a
    // change; the converted cellar keeps the value empty, as the Jet file held it.
    EXPECT_EQ(text("txtValue"), "0.07");
    prompter.answer(platform::Answer::No);
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Château Montelena");
    EXPECT_EQ(text("TxtVintage"), "1990");
    EXPECT_EQ(text("txtCost"), "30.25");
    EXPECT_EQ(text("txtValue"), "45.1");
    EXPECT_EQ(text("txtPDate"), "3/4/95");
    EXPECT_EQ(text("txtNotes"), jf::sampleLongNote());
    EXPECT_EQ(text("txtBin"), "A1");
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Weingut Müller – Ständer");
    EXPECT_EQ(text("txtPOP"), "Café");
    EXPECT_EQ(stored("SELECT value FROM cabernet WHERE Winery = 'Acacia'"), QVariant());
}

// The question and the count of the converted bottles stand clear of the splash.
TEST_P(JetStartupTest, TheQuestionAndItsOutcomeComeOnceTheSplashHasGone) {
    prompter.answer(platform::Answer::Yes);
    app::Program program(makeContext());
    const QList<bool> splashOverMessage = startNotingTheSplash(program);
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[1].startsWith("4 bottles were converted."));
    EXPECT_EQ(splashOverMessage, QList<bool>({false, false}));
    EXPECT_EQ(program.splashWindow(), nullptr);
}

TEST_P(JetStartupTest, NoLeavesTheFileAndGivesTheDataError) {
    prompter.answer(platform::Answer::No);
    openWindow();
    EXPECT_TRUE(keptFiles().isEmpty());
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(
        prompter.texts()[0].startsWith("Your cellar 'Wine.mdb' was made by the earlier "
                                       "cellar program."));
    EXPECT_TRUE(prompter.texts()[1].startsWith("Data error event hit err:"))
        << prompter.texts()[1].toStdString();
    EXPECT_TRUE(prompter.texts()[1].endsWith(
        "This cellar is still in the earlier program's format. To convert it, start Vintrove "
        "again and answer Yes to its question, or run: vintrove-cli convert '" +
        folder.path() + "'"))
        << prompter.texts()[1].toStdString();
    QFile file(folder.filePath("Wine.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), original);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Wine.mdb"}));
}

// With the file left as it was there is no cellar to chart or to import into: each says so
// before its window opens.
TEST_P(JetStartupTest, AfterNoChartsAndImportSayNoCellarIsOpen) {
    prompter.answer(platform::Answer::No);
    openWindow();
    for (const char* entry : {"mnuCharts", "mnuImport"}) {
        SCOPED_TRACE(entry);
        prompter.clear();
        // A window that opened anyway is closed, so the test fails rather than waits.
        QTimer::singleShot(0, window, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        });
        action(entry)->trigger();
        EXPECT_EQ(prompter.texts(), QStringList({"No cellar database is open."}));
        for (QWidget* top : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(top != window && top->isVisible() && top->parent() == window)
                << top->metaObject()->className();
        }
    }
}

// The shell takes the folder whole in the command the advice gives.
TEST(JetConversionLaterTest, QuotesTheFolderForTheShell) {
    EXPECT_TRUE(app::jetConversionLater("/home/a b/it's")
                    .endsWith("vintrove-cli convert '/home/a b/it'\\''s'"));
}

INSTANTIATE_TEST_SUITE_P(Versions, JetStartupTest,
                         ::testing::Values(jf::JetVersion::Jet3, jf::JetVersion::Jet4),
                         [](const ::testing::TestParamInfo<jf::JetVersion>& version) {
                             return version.param == jf::JetVersion::Jet3 ? "Jet3" : "Jet4";
                         });

TEST_F(MainWindowTest, AConversionThatFailsSaysWhyAndChangesNothing) {
    const JetReadLimitsInUse jetReading;
    jf::JetDatabase database = jf::sampleJetCellar(jf::JetVersion::Jet4);
    database.pageKey = 0x77;
    ASSERT_FALSE(jf::writeJetDatabase(folder.filePath("Wine.mdb"), database));
    prompter.answer(platform::Answer::Yes);
    openWindow();
    ASSERT_EQ(prompter.texts().size(), 3);
    EXPECT_TRUE(prompter.texts()[1].endsWith("it is encrypted. Nothing was changed."))
        << prompter.texts()[1].toStdString();
    EXPECT_TRUE(prompter.texts()[2].startsWith("Data error event hit err:"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Wine.mdb"}));
}

// A file that once crashed libmdb, and the window with it: the conversion says the file is
// damaged, the window stays, and the file is left as it was.
TEST_F(MainWindowTest, YesOnADamagedJetFileSaysSoAndTheWindowStays) {
    const JetReadLimitsInUse jetReading;
    const QByteArray damaged = jf::jetCatalogWithItsUsageMapMissing();
    ASSERT_TRUE(folder.write("Wine.mdb", damaged));
    prompter.answer(platform::Answer::Yes);
    openWindow();
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[1].contains("is damaged")) << prompter.texts()[1].toStdString();
    EXPECT_TRUE(prompter.texts()[1].endsWith("Nothing was changed."));
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Wine.mdb"}));
    QFile file(folder.filePath("Wine.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
}

}  // namespace
}  // namespace vt::test
