/*
 * Checks how CSV import settles the decimal separator and handles rows that fail to decode or
 * parse. findDecimalSeparator takes a parsed CsvFile and the column mapping built from its header.
 * It reports a separator and whether the numbers themselves decided it. pointDecimalText turns one
 * comma-written number into point form, or into no value. The fixture tests import whole files
 * into a freshly opened cellar, read the stored bottles back, and check the amounts, the count of
 * added rows and the row, column and wording of each problem.
 */
#include "ExchangeFixture.h"
#include "exchange/Csv.h"

namespace vt::test {
namespace {

using exchange::CsvFile;
using exchange::DecimalSeparator;

TEST(DecimalSeparators, FoundFromTheNumbersOfASemicolonOrTabFile) {
    // Each case gives the file bytes, the separator expected and whether digits in the number
    // columns decided it. When fromNumbers is false, no number gave a clue and the expected answer
    // is Point.
    const struct {
        QByteArray bytes;
        DecimalSeparator separator;
        bool fromNumbers;
    } cases[] = {
        {"Winery;Cost;value\nA;185;\nB;185,00;200\n", DecimalSeparator::Comma, true},
        {"Winery;Cost\nA;1.234,50\n", DecimalSeparator::Comma, true},
        {"Winery\tCost\nA\t185,00\n", DecimalSeparator::Comma, true},
        {"Winery;Cost\nA;185\nB;12.50\nC;185,00\n", DecimalSeparator::Point, true},
        // 1.234 reads as a number both ways: no clue.
        {"Winery;Cost\nA;185\nB;1.234\n", DecimalSeparator::Point, false},
        // A comma-separated file never has decimal commas, even quoted ones.
        {"Winery,Cost\nA,\"185,00\"\n", DecimalSeparator::Point, false},
        // Only the number columns count.
        {"Winery;Comments\nA;1,5\n", DecimalSeparator::Point, false},
    };
    for (const auto& c : cases) {
        auto file = CsvFile::fromBytes(c.bytes, "t.csv");
        ASSERT_TRUE(file.ok()) << c.bytes.toStdString();
        // The mapping must come from the file's own header, since only the columns it maps to
        // number fields are looked at.
        const auto mapping =
            exchange::mappingFromHeader(file->header(), exchange::HeaderReading::Auto);
        // In the fourth case 12.50 and 185,00 disagree, and the expected result is Point, still
        // marked as found from the numbers.
        const auto finding = exchange::findDecimalSeparator(*file, mapping);
        ASSERT_TRUE(finding.ok());
        EXPECT_EQ(finding->separator, c.separator) << c.bytes.toStdString();
        EXPECT_EQ(finding->fromNumbers, c.fromNumbers) << c.bytes.toStdString();
    }
}

TEST(DecimalSeparators, CommaNumbersReadAsTheImportReadsNumbers) {
    // read is the text in point form, or nullopt when the written text is not a comma-decimal
    // number. A point is taken only as a group of three digits: 1.234 gives 1234, while 12.5,
    // 1.234.56 and 1234.50 give nothing.
    const struct {
        QString written;
        std::optional<QString> read;
    } cases[] = {
        {"185,00", "185.00"},
        {"1.234,50", "1234.50"},
        {"-1.234.567,5", "-1234567.5"},
        {" 7 ", "7"},
        {",5", ".5"},
        {"1.234", "1234"},
        {"12.5", std::nullopt},
        {"1.23,4", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1.234.56", std::nullopt},
        {"abc", std::nullopt},
        {"1234.50", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exchange::pointDecimalText(c.written), c.read) << c.written.toStdString();
    }
}

TEST_F(ExchangeTest, ACommaDecimalSpreadsheetFileComesInWithItsAmounts) {
    db::Database db;
    openCellar(db, "cellar");
    const QByteArray file =
        "Winery;Type;Cost;Stock;value\r\n"
        "Ch\xC3\xA2teau Margaux;Red;185,00;2;1.234,50\r\n"
        "Caymus;Red;42,5;1;\r\n";
    // import uses the fixture's default bad-row rule here, with CRLF line ends and a Caymus row
    // whose value field is empty.
    const auto outcome = import(db, file);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_EQ(outcome->added, 2);
    EXPECT_EQ(outcome->rowsWithProblems, 0);
    const auto margaux = bottleWhere(db, "Winery LIKE 'Ch%'");
    EXPECT_EQ(margaux.at("Cost").toDouble(), 185);
    EXPECT_EQ(margaux.at("value").toDouble(), 1234.5);
    // Stock 2 times value 1.234,50 gives a TotalValue of 2469, so the derived total is checked
    // against an amount read with a decimal comma.
    EXPECT_EQ(margaux.at("TotalValue").toDouble(), 2469);
    EXPECT_EQ(bottleWhere(db, "Winery = 'Caymus'").at("Cost").toDouble(), 42.5);

    // Once the file reads with decimal commas, a number with a point is a problem, never
    // read as 125.
    const auto mixed = import(db, "Winery;Cost\nA;185,00\nB;12.5\n");
    ASSERT_TRUE(mixed.ok());
    // A;185,00 is valid yet is not added, because under the default rule a single problem row
    // keeps the whole file out.
    EXPECT_EQ(mixed->added, 0);
    ASSERT_EQ(mixed->problems.size(), 1u);
    // Rows count from the header as row 1, so B;12.5 is row 3.
    EXPECT_EQ(mixed->problems[0].row, 3);
    EXPECT_EQ(mixed->problems[0].column, "Cost");
    EXPECT_EQ(mixed->problems[0].what, "is not a number written with a decimal comma");
}

TEST_F(ExchangeTest, RowsThatDoNotReadCleanlyAreProblemsAndTheOthersComeInWhole) {
    db::Database db;
    openCellar(db, "cellar");
    // SkipThem keeps the good rows, so only the first data row comes in. The test expects the next
    // row to fail as UTF-8 and the last to have text after a closing quote.
    const auto outcome = import(db,
                                "Winery,Type\nCh\xC3\xA2teau Margaux,Red\nCh\xE2teau Latour,Red\n"
                                "Ab,\"Red\"x\n",
                                exchange::BadRows::SkipThem);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    EXPECT_EQ(outcome->added, 1);
    EXPECT_EQ(outcome->rowsWithProblems, 2);
    ASSERT_EQ(outcome->problems.size(), 2u);
    EXPECT_EQ(outcome->problems[0].row, 3);
    EXPECT_EQ(outcome->problems[0].column, "Winery");
    // The problem's value is the field as decoded, not its raw bytes.
    EXPECT_EQ(outcome->problems[0].value, QString::fromUtf8("Ch\xEF\xBF\xBDteau Latour"));
    EXPECT_EQ(outcome->problems[0].what, "does not read cleanly as UTF-8");
    EXPECT_EQ(outcome->problems[1].row, 4);
    EXPECT_EQ(outcome->problems[1].column, "Type");
    EXPECT_EQ(outcome->problems[1].what, "has text after the closing quote of its field");
    EXPECT_EQ(count(db), 1);
    EXPECT_EQ(bottleWhere(db, "1").at("Winery").toString(),
              QString::fromUtf8("Ch\xC3\xA2teau Margaux"));

    // A NUL in a field is stored nowhere: its row is a problem.
    const auto nul = import(db, QByteArray("Winery,Type\nA") + '\0' + "b,Red\nC,Red\n");
    ASSERT_TRUE(nul.ok()) << nul.error().message.toStdString();
    // C,Red is valid, but the default rule adds nothing, and the count stays at the one bottle
    // from the first import.
    EXPECT_EQ(nul->added, 0);
    ASSERT_EQ(nul->problems.size(), 1u);
    EXPECT_EQ(nul->problems[0].what, "holds a NUL character");
    EXPECT_EQ(count(db), 1);
}

}  // namespace
}  // namespace vt::test
