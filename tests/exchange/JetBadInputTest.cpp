// Files that cannot be converted are refused with a reason, and nothing in the folder
// changes: not the file, not its name, no file left beside it.

#include <QRandomGenerator>

#include "JetExchangeFixture.h"
#include "exchange/JetCellar.h"

namespace vt::test {
namespace {

QByteArray sampleBytes(jf::JetVersion version,
                       const std::function<void(jf::JetDatabase&)>& change) {
    jf::JetDatabase database = jf::sampleJetCellar(version);
    if (change) change(database);
    TempFolder scratch;
    const QString path = scratch.filePath("x.mdb");
    EXPECT_FALSE(jf::writeJetDatabase(path, database));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

QByteArray garbageAfterFirstPage(QByteArray bytes) {
    QRandomGenerator random(7);
    for (qsizetype i = 2048; i < bytes.size(); ++i) bytes[i] = char(random.bounded(256));
    return bytes;
}

QByteArray asAccessDatabase2007(QByteArray bytes) {
    bytes.replace(4, 15, "Standard ACE DB");
    bytes[0x14] = 0x02;
    return bytes;
}

TEST_F(JetExchangeTest, BadFilesAreRefusedAndChangeNothing) {
    const auto jet3 = jf::JetVersion::Jet3;
    const auto jet4 = jf::JetVersion::Jet4;
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const QByteArray sample = sampleBytes(jet4, {});
    const Case cases[] = {
        {"cut in the middle of a page", sample.left(sample.size() - 100), "it was cut short"},
        {"cut at a page's end", sample.left(sample.size() - 3 * 4096), "cannot be converted"},
        {"no table of bottles",
         sampleBytes(jet4, [](jf::JetDatabase& d) { d.tables[0].name = "bottles"; }),
         "it holds no table of bottles (cabernet)"},
        {"garbage pages", garbageAfterFirstPage(sampleBytes(jet3, {})), "cannot be converted"},
        {"encoded pages", sampleBytes(jet4, [](jf::JetDatabase& d) { d.pageKey = 0x5eed; }),
         "it is encrypted"},
        {"Jet 3 password", sampleBytes(jet3, [](jf::JetDatabase& d) { d.password = "cork"; }),
         "it is protected by a password"},
        {"Jet 4 password", sampleBytes(jet4, [](jf::JetDatabase& d) { d.password = "cork"; }),
         "it is protected by a password"},
        {"Access 2007 file", asAccessDatabase2007(sample), "Access 2007 or later"},
        {"only the first page", sample.left(4096), "it was cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(folder.write("Wine.mdb", c.bytes));
        const QMap<QString, QByteArray> before = contents();
        const exchange::JetCellarOutcome outcome =
            exchange::ConvertJetCellar(folder.path(), "Wine-jet-kept.mdb");
        EXPECT_FALSE(outcome.converted);
        EXPECT_TRUE(outcome.message.contains(c.reason)) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.endsWith(" Nothing was changed."))
            << outcome.message.toStdString();
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(JetExchangeTest, AFileWithoutTheJetSignatureIsNotTakenForOne) {
    ASSERT_TRUE(folder.write("Wine.mdb", "Standard Jet DB, says the name, and nothing else"));
    EXPECT_FALSE(exchange::cellarIsJet(folder.path()));
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(folder.path(), "kept.mdb");
    EXPECT_FALSE(outcome.converted);
    EXPECT_TRUE(outcome.message.contains("is not a cellar of the earlier cellar program"));
}

}  // namespace
}  // namespace vt::test
