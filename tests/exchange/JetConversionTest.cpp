// The earlier program's cellar converted: every bottle with its fields as the Jet file held
// them, each column by its name and kind, and the totals worked out anew.

#include "JetExchangeFixture.h"
#include "data/Cellar.h"
#include "data/SafeReplace.h"
#include "exchange/JetCellar.h"
#include "exchange/JetConversion.h"
#include "exchange/JetFile.h"
#include "maintenance/Backup.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

const QString kAllColumns =
    "SELECT Type, Winery, Year, Appelation, PurchasePlace, Cost, Stock, PDate, value, "
    "TasteLocation, Comments, Rating, Mature, Cellar, TotalCost, TotalValue FROM cabernet "
    "ORDER BY ID";

class JetConversionTest : public JetExchangeTest,
                          public ::testing::WithParamInterface<jf::JetVersion> {};

TEST_P(JetConversionTest, EveryBottleComesOverWithItsFields) {
    const QString original = writeJet("Wine.mdb", jf::sampleJetCellar(GetParam()));
    const QByteArray before = contents().value("Wine.mdb");
    EXPECT_EQ(exchange::jetSignatureOf(original), GetParam() == jf::JetVersion::Jet3
                                                      ? exchange::JetSignature::Jet3
                                                      : exchange::JetSignature::Jet4);

    const exchange::JetCellarOutcome outcome = exchange::ConvertJetCellar(
        data::CellarFiles::resolve(folder.path()), "Wine-jet-20261213-120000.mdb");
    ASSERT_TRUE(outcome.converted) << outcome.message.toStdString();
    EXPECT_FALSE(outcome.leftSomethingOut);
    EXPECT_EQ(outcome.message,
              "4 bottles were converted. Your earlier cellar is kept unchanged as "
              "'Wine-jet-20261213-120000.mdb'.");
    // The original sits beside the new cellar, byte for byte.
    EXPECT_EQ(contents().value("Wine-jet-20261213-120000.mdb"), before);
    EXPECT_EQ(contents().keys(), QStringList({"Wine-jet-20261213-120000.mdb", "Wine.mdb"}));
    EXPECT_EQ(exchange::jetSignatureOf(original), exchange::JetSignature::None);

    const QList<QStringList> bottles = rows(original, kAllColumns);
    ASSERT_EQ(bottles.size(), 4);
    // The time of day of the purchase is dropped; the file's totals are worked out again.
    EXPECT_EQ(bottles[0],
              QStringList({"Cabernet Sauvignon", "Château Montelena", "1990", "Napa Valley",
                           "Wine Shop", "30.25", "2", "1995-03-04", "45.1", "Home",
                           jf::sampleLongNote(), "92", "2000", "A1", "60.5", "90.2"}));
    // Without a value a bottle is worth its cost, as the main window counts it.
    EXPECT_EQ(bottles[1], QStringList({"Pinot Noir", "Acacia", "1995", "", "", "0.07", "3", "", "",
                                       "", "", "", "", "", "0.21", "0.21"}));
    EXPECT_EQ(bottles[2],
              QStringList({"", "", "", "", "", "", "", "", "", "", "", "", "", "B2", "", ""}));
    EXPECT_EQ(bottles[3], QStringList({"Riesling", "Weingut Müller – Ständer", "2001", "Mosel",
                                       "Café", "19.99", "12", "2002-11-30", "25", "", "Short note",
                                       "88", "2010", "Rack 7", "239.88", "300"}));
    // Text stays text, numbers are numbers: the cellar's views sort and compare them so.
    EXPECT_EQ(rows(original,
                   "SELECT typeof(Year), typeof(Cost), typeof(Stock) FROM cabernet "
                   "WHERE ID = 1")[0],
              QStringList({"text", "real", "integer"}));
    EXPECT_EQ(rows(original,
                   "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                   "'cabernet'")[0][0],
              QString::number(data::cellarIndexNames().size()));
    // The converted cellar has its drinking history, empty.
    EXPECT_EQ(rows(original, "SELECT count(*) FROM consumed")[0][0], "0");
    // The earlier program kept no details and no pictures: the tables come empty.
    EXPECT_EQ(rows(original,
                   "SELECT (SELECT count(*) FROM details) + (SELECT count(*) FROM pictures)")[0][0],
              "0");
}

INSTANTIATE_TEST_SUITE_P(Versions, JetConversionTest,
                         ::testing::Values(jf::JetVersion::Jet3, jf::JetVersion::Jet4),
                         versionName);

// Any Jet type goes into the kind of the cellar column of its name.
TEST_F(JetExchangeTest, ColumnsAreTakenByNameAndKind) {
    struct Case {
        const char* column;
        jf::JetType type;
        const char* value;
        const char* stored;  // SQLite's text of the stored value; "" for NULL
        const char* typeOf;
    };
    const Case cases[] = {
        {"Cost", jf::JetType::Currency, "1234567.8912", "1234567.8912", "real"},
        {"Cost", jf::JetType::Currency, "-0.01", "-0.01", "real"},
        {"Cost", jf::JetType::Double, "12.5", "12.5", "real"},
        {"Cost", jf::JetType::Text, "12.50", "12.5", "real"},
        {"Cost", jf::JetType::Text, "about ten", "", "null"},
        {"Stock", jf::JetType::Long, "24", "24", "integer"},
        {"Stock", jf::JetType::Byte, "7", "7", "integer"},
        {"Rating", jf::JetType::Single, "87.5", "87.5", "real"},
        {"RATING", jf::JetType::Integer, "91", "91", "integer"},
        {"Year", jf::JetType::Integer, "1990", "1990", "text"},
        {"Year", jf::JetType::Text, "NV", "NV", "text"},
        {"Year", jf::JetType::DateTime, "1990-06-01", "1990", "text"},
        {"PDate", jf::JetType::Text, "3/4/1995", "1995-03-04", "text"},
        {"PDate", jf::JetType::Text, "spring of 95", "spring of 95", "text"},
        {"PDate", jf::JetType::DateTime, "1899-12-29 06:00:00", "1899-12-29", "text"},
        {"PDate", jf::JetType::DateTime, "2024-02-29 23:59:59", "2024-02-29", "text"},
        {"Cellar", jf::JetType::YesNo, "1", "Yes", "text"},
        {"Cellar", jf::JetType::YesNo, "0", "No", "text"},
        {"comments", jf::JetType::Memo, "a note", "a note", "text"},
        {"Winery", jf::JetType::Text, "", "", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        jf::JetDatabase database;
        // Beside a column that holds something, so that no bottle reads empty.
        database.tables << jf::JetTable{
            "cabernet",
            {{c.column, c.type, 50}, {"Appelation", jf::JetType::Text, 50}},
            {{QString(c.value), QString("Napa")}}};
        const QString jet = writeJet("old.mdb", database);
        const QString cellar = folder.filePath("new.mdb");
        QFile::remove(cellar);
        const db::Result<exchange::JetConversion> conversion =
            exchange::writeCellarFromJet(jet, cellar);
        ASSERT_TRUE(conversion.ok()) << conversion.error().message.toStdString();
        const QString column = QString(c.column).toLower() == "rating" ? "Rating"
                               : QString(c.column) == "comments"       ? "Comments"
                                                                       : c.column;
        const QStringList stored =
            rows(cellar, QString("SELECT %1, typeof(%1) FROM cabernet").arg(column))[0];
        EXPECT_EQ(stored[0], c.stored);
        EXPECT_EQ(stored[1], c.typeOf);
        EXPECT_EQ(conversion->leftSomethingOut(), QString(c.value) == "about ten");
    }
}

TEST_F(JetExchangeTest, WhatTheCellarHasNoPlaceForIsListed) {
    jf::JetDatabase database;
    jf::JetTable table{"cabernet",
                       {{"Winery", jf::JetType::Text, 50},
                        {"Cost", jf::JetType::Text, 50},
                        {"Vineyard Block", jf::JetType::Text, 50},
                        {"Organic", jf::JetType::YesNo, 0}},
                       {{QString("Acacia"), QString("ten"), QString("B7"), QString("1")},
                        {QString("Caymus"), QString("12"), std::nullopt, QString("0")}}};
    database.tables << table;
    writeJet("Wine.mdb", database);
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(data::CellarFiles::resolve(folder.path()), "kept.mdb");
    ASSERT_TRUE(outcome.converted);
    EXPECT_TRUE(outcome.leftSomethingOut);
    EXPECT_EQ(outcome.message,
              "2 bottles were converted. Columns the cellar has no place for were left out: "
              "Vineyard Block, Organic. 1 value that does not fit its column was left out: "
              "Cost of bottle 1: 'ten'. Your earlier cellar is kept unchanged as 'kept.mdb'.");
    EXPECT_EQ(rows(folder.filePath("Wine.mdb"), "SELECT Winery, Cost FROM cabernet ORDER BY ID"),
              QList<QStringList>({{"Acacia", ""}, {"Caymus", "12"}}));
}

// The restore takes a Jet backup (the program folder's or the drive's) the same way and
// leaves the backup as it was.
TEST_F(JetExchangeTest, RestoreConvertsAJetBackup) {
    writeJet("winebak.mdb", jf::sampleJetCellar(jf::JetVersion::Jet3));
    const QByteArray backup = contents().value("winebak.mdb");
    ASSERT_SUCCEEDED(data::createCellar(folder.filePath("Wine.mdb")));
    EXPECT_FALSE(maintenance::RestoreCellarFrom(folder.path(), folder.filePath("winebak.mdb"),
                                                platform::systemFileOps(), nullptr,
                                                &exchange::jetCellarFormat()));
    EXPECT_EQ(rows(folder.filePath("Wine.mdb"), "SELECT count(*), sum(Stock) FROM cabernet")[0],
              QStringList({"4", "17"}));
    EXPECT_EQ(contents().value("winebak.mdb"), backup);
    EXPECT_EQ(contents().keys(), QStringList({"Wine.mdb", "winebak.mdb"}));
}

TEST(JetValues, CurrencyAndDatesAreExact) {
    EXPECT_EQ(exchange::currencyText(302500), "30.25");
    EXPECT_EQ(exchange::currencyText(1), "0.0001");
    EXPECT_EQ(exchange::currencyText(-700), "-0.07");
    EXPECT_EQ(exchange::currencyText(0), "0");
    EXPECT_EQ(exchange::currencyText(std::numeric_limits<qint64>::min()), "-922337203685477.5808");
    EXPECT_EQ(exchange::jetDateText(0), "1899-12-30");
    EXPECT_EQ(exchange::jetDateText(-1.25), "1899-12-29");
    EXPECT_EQ(exchange::jetDateText(36526.99), "2000-01-01");
    EXPECT_EQ(exchange::jetDateText(1e300), "");
}

}  // namespace
}  // namespace vt::test
