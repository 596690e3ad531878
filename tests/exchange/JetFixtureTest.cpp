// The generated Jet files are what mdbtools reads: its own schema and export programs see
// the columns, types and every value the generator was given.

#include <QProcess>

#include "JetExchangeFixture.h"

namespace vt::test {
namespace {

// Runs a program to its end, waiting at most 30 seconds, and returns its standard output as UTF-8.
// A timeout or a nonzero exit is recorded as a failure that names the tool, with its standard
// error shown for the exit. The output is still returned, so the checks after it run.
QString runTool(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << tool.toStdString() << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// One instance per Jet version; versionName gives each instance its name.
class JetFixtureTest : public JetExchangeTest,
                       public ::testing::WithParamInterface<jf::JetVersion> {};

TEST_P(JetFixtureTest, MdbtoolsReadTheSchemaAndEveryValue) {
    const QString path = writeJet("Wine.mdb", jf::sampleJetCellar(GetParam()));
    // mdb-ver prints the format it recognised, so this shows that the header marks the version
    // asked for.
    EXPECT_EQ(runTool("mdb-ver", {path}).trimmed(),
              GetParam() == jf::JetVersion::Jet3 ? "JET3" : "JET4");

    const QString schema = runTool("mdb-schema", {path});
    // mdb-schema writes each column as its bracketed name, three tabs and the type, so each of
    // these must appear exactly.
    for (const char* column :
         {"[Winery]\t\t\tText (255)", "[Cost]\t\t\tCurrency", "[Stock]\t\t\tInteger",
          "[PDate]\t\t\tDateTime", "[Comments]\t\t\tMemo/Hyperlink", "[Cellar]\t\t\tText (20)"}) {
        EXPECT_TRUE(schema.contains(QString::fromUtf8(column))) << column << schema.toStdString();
    }

    // ISO dates and unquoted numbers, so the rows compare as the generator was given them.
    const QStringList lines =
        runTool("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", "-Q", "-d", "|", path, "cabernet"})
            .split('\n', Qt::SkipEmptyParts);
    // The header and four rows. It is asserted so the indexing below never runs past the list.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0],
              "Type|Winery|Year|Appelation|PurchasePlace|Cost|Stock|PDate|value|TasteLocation|"
              "Comments|Rating|Mature|Cellar|TotalCost|TotalValue");
    EXPECT_EQ(lines[1],
              "Cabernet Sauvignon|Château Montelena|1990|Napa Valley|Wine Shop|30.2500|2|"
              "1995-03-04 10:30:00|45.1000|Home|" +
                  jf::sampleLongNote() + "|92|2000|A1|999.0000|1.0000");
    // Null fields export as nothing between the bars, and a Cost of 0.07 shows with four decimals.
    EXPECT_EQ(lines[2], "Pinot Noir|Acacia|1995|||0.0700|3|||||||||");
    // A row whose only value is the Cellar, the fourteenth field.
    EXPECT_EQ(lines[3], "|||||||||||||B2||");
    EXPECT_EQ(lines[4],
              "Riesling|Weingut Müller – Ständer|2001|Mosel|Café|19.9900|12|"
              "2002-11-30 00:00:00|25.0000||Short note|88|2010|Rack 7||");
}

// 400 rows, each holding about 450 characters of text.
TEST_P(JetFixtureTest, RowsLongerThanTheShortOffsetsAndManyPages) {
    jf::JetTable table{"cabernet", jf::cellarJetColumns(), {}};
    for (int i = 0; i < 400; ++i) {
        jf::JetRow row(16);
        row[1] = QString(250, QChar(u'a' + i % 26));
        row[3] = QString(200, u'z');
        row[5] = QString::number(i) + ".5";
        table.rows << row;
    }
    jf::JetDatabase database;
    database.version = GetParam();
    database.tables << table;
    const QString path = writeJet("Wine.mdb", database);
    const QStringList lines =
        runTool("mdb-export", {"-Q", "-d", "|", path, "cabernet"}).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 401);
    // The last row has i = 399, and 399 % 26 = 9, so its Winery is 250 of the letter 'j'. Field 5
    // is Cost: "399.5" exports with four decimals.
    EXPECT_EQ(lines[400].section('|', 1, 1), QString(250, QChar(u'a' + 399 % 26)));
    EXPECT_EQ(lines[400].section('|', 5, 5), "399.5000");
}

INSTANTIATE_TEST_SUITE_P(Versions, JetFixtureTest,
                         ::testing::Values(jf::JetVersion::Jet3, jf::JetVersion::Jet4),
                         versionName);

}  // namespace
}  // namespace vt::test
