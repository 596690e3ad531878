// vintrove-cli convert FOLDER: 0 converted, 1 converted with something left out, 2 refused.

#include <QDir>
#include <QFile>

#include "DamagedJet.h"
#include "JetFixture.h"
#include "RunCli.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

namespace jf = jetfixture;

TEST(ConvertCommand, StatusSaysWhatBecameOfTheCellar) {
    jf::JetDatabase whole = jf::sampleJetCellar(jf::JetVersion::Jet3);
    jf::JetDatabase withExtra = jf::sampleJetCellar(jf::JetVersion::Jet4);
    withExtra.tables[0].columns << jf::JetColumn{"Vineyard", jf::JetType::Text, 20};
    jf::JetDatabase encoded = jf::sampleJetCellar(jf::JetVersion::Jet4);
    encoded.pageKey = 9;
    struct Case {
        const char* what;
        jf::JetDatabase database;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"whole", whole, 0, "4 bottles were converted."},
        {"a column left out", withExtra, 1, "left out: Vineyard."},
        {"refused", encoded, 2, "it is encrypted. Nothing was changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ASSERT_FALSE(jf::writeJetDatabase(folder.filePath("Wine.mdb"), c.database));
        const cli::Outcome outcome = cli::runCli({"convert", folder.path()});
        EXPECT_EQ(outcome.exitCode, c.status);
        EXPECT_TRUE((outcome.out + outcome.err).contains(c.says))
            << (outcome.out + outcome.err).toStdString();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        EXPECT_EQ(files.size(), c.status == 2 ? 1 : 2) << files.join(' ').toStdString();
        if (c.status != 2) {
            EXPECT_EQ(
                cli::runCli({"query", folder.path(), "SELECT * FROM cabernet"}).out.count('\n'), 5);
        }
    }
    TempFolder missing;
    EXPECT_EQ(cli::runCli({"convert", missing.filePath("nowhere")}).exitCode, 2);
    EXPECT_EQ(cli::runCli({"convert"}).exitCode, 2);
}

// What libmdb writes as it reads a damaged file only shows that the file is damaged: its lines
// never reach the terminal, on their own or in the message.
TEST(ConvertCommand, LibmdbsOwnLinesNeverReachStandardError) {
    TempFolder folder;
    const QByteArray damaged = jf::jetMemoPastTheEnd();
    ASSERT_FALSE(damaged.isEmpty());
    ASSERT_TRUE(folder.write("Wine.mdb", damaged));
    ASSERT_TRUE(folder.write("old.mdb", damaged));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("new")));
    ASSERT_EQ(cli::runCli({"sample", folder.filePath("new"), "0"}).exitCode, 0);
    const cli::Outcome runs[] = {
        cli::runCli({"convert", folder.path()}),
        cli::runCli({"import", folder.filePath("new"), folder.filePath("old.mdb"), "--dry-run"})};
    for (const cli::Outcome& outcome : runs) {
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("the file is damaged: libmdb complained of its pages."))
            << outcome.err.toStdString();
        EXPECT_FALSE(outcome.err.contains("beyond EOF")) << outcome.err.toStdString();
    }
}

// The bottles of the earlier program's cellar join a cellar that already has bottles, through
// the same checks and the one transaction as a CSV file; the old file is only read.
TEST(ImportCommand, AddsTheBottlesOfAJetCellarAllOrNone) {
    TempFolder folder;
    ASSERT_EQ(cli::runCli({"sample", folder.path(), "3"}).exitCode, 0);
    const QString jetPath = folder.filePath("old.mdb");
    jf::JetDatabase bad = jf::sampleJetCellar(jf::JetVersion::Jet4);
    bad.tables[0].rows[1][2] = QStringLiteral("NV");  // a vintage the vintage box refuses
    ASSERT_FALSE(jf::writeJetDatabase(jetPath, bad));
    const auto bottles = [&] {
        return cli::runCli({"query", folder.path(), "SELECT * FROM cabernet"}).out.count('\n') - 1;
    };

    cli::Outcome outcome = cli::runCli({"import", folder.path(), jetPath});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("row 2, Year \"NV\"")) << outcome.err.toStdString();
    EXPECT_EQ(bottles(), 3);

    outcome = cli::runCli({"import", folder.path(), jetPath, "--skip-bad-rows"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.contains("Added 3 bottles")) << outcome.out.toStdString();
    EXPECT_EQ(bottles(), 6);

    ASSERT_FALSE(jf::writeJetDatabase(jetPath, jf::sampleJetCellar(jf::JetVersion::Jet3)));
    QFile jet(jetPath);
    ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
    const QByteArray before = jet.readAll();
    jet.close();
    // Three of its bottles are in the cellar already: added again only when asked.
    const cli::Outcome again = cli::runCli({"import", folder.path(), jetPath, "--dry-run"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.out.contains("3 bottles are already in the cellar and left out."))
        << again.out.toStdString();
    EXPECT_EQ(cli::runCli({"import", folder.path(), jetPath, "--add-again"}).exitCode, 0);
    EXPECT_EQ(bottles(), 10);
    ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
    EXPECT_EQ(jet.readAll(), before);
    EXPECT_TRUE(cli::runCli({"query", folder.path(),
                             "SELECT * FROM cabernet WHERE Winery LIKE \"Ch\u00e2teau Montelena\""})
                    .out.contains("30.25"));
}

// A file that once crashed libmdb, sent it into a loop without end, or makes it complain on
// its standard error: convert and import say it is damaged, in the command's own words only
// (libmdb's never reach the terminal), and refuse it whole.
TEST(ConvertCommand, ADamagedJetFileIsRefusedInWords) {
    for (const QByteArray& damaged : {jf::jetCatalogWithItsUsageMapMissing(),
                                      jf::jetTableOfTooManyColumns(), jf::jetRowMoved()}) {
        TempFolder folder;
        ASSERT_TRUE(folder.write("Wine.mdb", damaged));
        cli::Outcome outcome = cli::runCli({"convert", folder.path()});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("is damaged") &&
                    outcome.err.endsWith("Nothing was changed.\n"))
            << outcome.err.toStdString();
        EXPECT_EQ(outcome.err.count('\n'), 1) << outcome.err.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"Wine.mdb"}));

        TempFolder cellar;
        ASSERT_EQ(cli::runCli({"sample", cellar.path(), "2"}).exitCode, 0);
        outcome = cli::runCli({"import", cellar.path(), folder.filePath("Wine.mdb")});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("is damaged")) << outcome.err.toStdString();
        EXPECT_EQ(cli::runCli({"query", cellar.path(), "SELECT * FROM cabernet"}).out.count('\n'),
                  3);
    }
}

}  // namespace
}  // namespace vt::test
