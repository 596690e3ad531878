// vintrove-cli convert FOLDER: 0 converted, 1 converted with something left out, 2 refused.

#include <QDir>
#include <QFile>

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

}  // namespace
}  // namespace vt::test
