// Files as users bring them, kept in tests/exchange/data (and Jet cellars the jet-fixture
// tool makes from data/jet-cellar.csv at build time): each test guards a fault that a file
// of that kind once could bring.

#include <QFile>

#include "ExchangeFixture.h"
#include "JetExchangeFixture.h"
#include "exchange/JetCellar.h"
#include "exchange/JetFile.h"

namespace vt::test {
namespace {

// Joins a name onto the data folder fixed at build time by VINTROVE_EXCHANGE_DATA_DIR.
QString dataFile(const QString& name) {
    return QStringLiteral(VINTROVE_EXCHANGE_DATA_DIR "/") + name;
}

// A file that will not open fails the test through EXPECT but still returns, handing empty bytes
// to the import.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST_F(ExchangeTest, ServiceInventoryRowsOfOneWineBecomeOneRecordFromARealExport) {
    db::Database cellar;
    openCellar(cellar, "cellar");
    const auto outcome = import(cellar, bytesOf(dataFile("cellar-service-inventory.csv")));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    // The export's four good rows fold into two wines.
    EXPECT_EQ(outcome->goodRows, 4);
    EXPECT_EQ(outcome->added, 2);
    EXPECT_EQ(count(cellar), 2);
    // Ridge's three rows, apart in the file, are one wine with three bottles on hand.
    const auto ridge = bottleWhere(cellar, "Winery = 'Ridge'");
    EXPECT_EQ(ridge.at("Stock").toInt(), 3);
    EXPECT_EQ(ridge.at("Cellar").toString(), "Rack 1 4");
    EXPECT_EQ(ridge.at("TotalCost").toDouble(), 106.5);
    EXPECT_EQ(bottleWhere(cellar, "Winery LIKE 'Ch%'").at("Winery").toString(),
              QString::fromUtf8("Ch\xC3\xA2teau Musar"));
}

TEST_F(ExchangeTest, AWindows1252SpreadsheetFileKeepsItsAccentsAndDecimalCommas) {
    const QString path = dataFile("spreadsheet-windows-1252.csv");
    // The file is opened once through CsvFile to check what was detected. It is then imported from
    // its raw bytes, which go through detection again.
    const db::Result<exchange::CsvFile> file = exchange::CsvFile::open(path);
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    EXPECT_EQ(file->encoding(), exchange::TextEncoding::Windows1252);
    EXPECT_EQ(file->separator(), u';');

    db::Database cellar;
    openCellar(cellar, "cellar");
    const auto outcome = import(cellar, bytesOf(path));
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_EQ(outcome->added, 2);
    EXPECT_EQ(outcome->rowsWithProblems, 0);
    // The bottle is found by its Cost of 185, which was written with a decimal comma.
    const auto margaux = bottleWhere(cellar, "Cost = 185");
    EXPECT_EQ(margaux.at("Winery").toString(), QString::fromUtf8("Ch\xC3\xA2teau Margaux"));
    EXPECT_EQ(margaux.at("Type").toString(), QString::fromUtf8("Ros\xC3\xA9"));
    EXPECT_EQ(margaux.at("Comments").toString(),
              QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 cadeau"));
    EXPECT_EQ(margaux.at("value").toDouble(), 1234.5);
    EXPECT_EQ(bottleWhere(cellar, "Winery = 'Caymus'").at("Cost").toDouble(), 42.5);
}

// The file jet-fixture made for a version, and the signature the conversion must find in it.
struct MadeJet {
    QString path;
    exchange::JetSignature signature;
};

// Any version other than Jet3 gets the Jet4 file and signature.
MadeJet madeJet(jf::JetVersion version) {
    const QString folder = QStringLiteral(VINTROVE_MADE_JET_DIR "/");
    if (version == jf::JetVersion::Jet3) return {folder + "jet3.mdb", exchange::JetSignature::Jet3};
    return {folder + "jet4.mdb", exchange::JetSignature::Jet4};
}

// Joins the Jet fixture, which supplies folder and rows, to a Jet version parameter, so each test
// runs once per version.
class MadeJetFileTest : public JetExchangeTest,
                        public ::testing::WithParamInterface<jf::JetVersion> {};

TEST_P(MadeJetFileTest, AJetFileFromTheFixtureToolConvertsWithItsCodePageText) {
    const MadeJet made = madeJet(GetParam());
    const QString original = folder.filePath("Wine.mdb");
    // The made file is copied to Wine.mdb in the test's own folder, so the conversion works on a
    // copy and the built fixture file stays as it was.
    ASSERT_TRUE(QFile::copy(made.path, original)) << made.path.toStdString();
    EXPECT_EQ(exchange::jetSignatureOf(original), made.signature);

    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(data::CellarFiles::resolve(folder.path()), "Wine-jet-kept.mdb");
    ASSERT_TRUE(outcome.converted) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.leftSomethingOut);
    // The rows are read back from Wine.mdb. Its code-page text is expected as UTF-8, amounts and
    // counts as plain text, and a missing date as empty.
    EXPECT_EQ(
        rows(original, "SELECT Winery, Comments, Cost, Stock, PDate FROM cabernet ORDER BY ID"),
        (QList<QStringList>{{QString::fromUtf8("Weingut M\xC3\xBCller \xE2\x80\x93 St\xC3\xA4nder"),
                             QString::fromUtf8("Caf\xC3\xA9 note"), "19.99", "12", "2002-11-30"},
                            {"Acacia", "", "0.07", "3", ""}}));
}

// versionName, passed as the name generator, gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Versions, MadeJetFileTest,
                         ::testing::Values(jf::JetVersion::Jet3, jf::JetVersion::Jet4),
                         versionName);

}  // namespace
}  // namespace vt::test
