/*
 * Imports CSV files with other separators, decimal marks and encodings into an empty cellar
 * through the command line. It then reads the bottles back with export to see how each value was
 * read. One fixture cellar lives through a whole test, so bottles from earlier imports stay and
 * later checks pick rows by position. Each check also pins the status and the notice on standard
 * error that says how the file was read.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "RunCli.h"
#include "support/CellarWithBottles.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// Files of other locales and encodings imported from the command line.
class ImportFileFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(cellar()));
        test::makeCellarWithBottles(cellar() + "/Wine.mdb", {});
    }
    QString cellar() const { return folder.filePath("cellar"); }
    QString file(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("in.csv", bytes));
        return folder.filePath("in.csv");
    }
    // The bottles of the cellar as export writes them (Type, Winery, Year, Appelation,
    // PurchasePlace, Cost, Stock, PDate, value, ...), without the header. A file without a
    // column of bottles on hand brings each wine with its number of rows as its bottles.
    QStringList exportedRows() const {
        const Outcome outcome = runCli({"export", cellar()});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        // Rows end in CRLF; empty pieces are skipped, and mid(1) drops the header.
        return outcome.out.split("\r\n", Qt::SkipEmptyParts).mid(1);
    }
    QString exportedRow(qsizetype index) const {
        const QStringList rows = exportedRows();
        // A negative index counts from the end, so -1 is the last row; an index out of range gives
        // an empty string.
        return index < 0 ? rows.value(rows.size() + index) : rows.value(index);
    }

    test::TempFolder folder;
};

TEST_F(ImportFileFormatTest, DecimalCommasAreFoundOrGiven) {
    const QByteArray semicolons = "Winery;Cost;Stock;value\r\nA;185,00;2;1.234,50\r\n";
    Outcome outcome = runCli({"import", cellar(), file(semicolons)});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err.trimmed(),
              "The numbers of in.csv are read with a decimal comma, as they are written "
              "(--decimal-point reads them otherwise).");
    // With a decimal comma, 185,00 becomes 185 in Cost and 1.234,50 becomes 1234.5 in value, the
    // point being read as a thousands mark. Stock 2 comes from the file.
    EXPECT_EQ(exportedRow(0), ",A,,,,185,2,,1234.5,,,,,,,,,");

    // Forcing a decimal point makes 185,00 unreadable; the dry run reports it with status 1 and
    // adds nothing.
    outcome = runCli({"import", cellar(), file(semicolons), "--decimal-point", "--dry-run"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("row 2, Cost \"185,00\": is not a number"))
        << outcome.err.toStdString();

    // 1.234 reads both ways: the file leaves it open, the option settles it.
    outcome = runCli({"import", cellar(), file("Winery\tCost\nB\t1.234\n"), "--decimal-comma"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // Under the comma option the tab-separated 1.234 becomes 1234, read here from the last
    // exported row. With no Stock column, the single row brings 1 bottle.
    EXPECT_EQ(exportedRow(-1), ",B,,,,1234,1,,,,,,,,,,,");

    outcome = runCli(
        {"import", cellar(), file(semicolons), "--decimal-comma", "--decimal-point", "--dry-run"});
    // Giving both decimal options is a usage error, status 2.
    EXPECT_EQ(outcome.exitCode, 2);
}

TEST_F(ImportFileFormatTest, EncodingsAreFoundOrGivenAndBadRowsListed) {
    // The first data row is valid UTF-8, while the second holds a byte that UTF-8 cannot read.
    const QByteArray mixed = "Winery,Type\nCh\xC3\xA2teau,Red\nCh\xE2teau,Red\n";
    Outcome outcome = runCli({"import", cellar(), file(mixed)});
    // A UTF-8 file with an unreadable row fails with status 1, names that row as it reads under
    // UTF-8, and adds no bottle.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("in.csv is UTF-8 text with rows that are not"))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(
        QString::fromUtf8("row 3, Winery \"Ch\xEF\xBF\xBDteau\": does not read cleanly as UTF-8")))
        << outcome.err.toStdString();
    EXPECT_TRUE(exportedRows().isEmpty());

    // A file whose only text is not UTF-8 is read as Windows-1252 with a notice, and the bottle is
    // checked as export writes it in UTF-8.
    outcome = runCli({"import", cellar(), file("Winery\nCh\xE2teau\n")});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err.trimmed(),
              "in.csv is not UTF-8 text: it is read as Windows-1252 (--encoding gives another "
              "encoding).");
    EXPECT_EQ(exportedRows(), QStringList({QString::fromUtf8(",Ch\xC3\xA2teau,,,,,1,,,,,,,,,,,")}));

    outcome = runCli({"import", cellar(), file(mixed), "--encoding", "windows-1252"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err, "");
    // Under windows-1252 the UTF-8 row's two bytes become two characters, while the second row
    // gives the same winery as the import before. mid(1) skips the first exported row, where the
    // earlier import's bottle is expected.
    EXPECT_EQ(exportedRows().mid(1),
              QStringList({QString::fromUtf8("Red,Ch\xC3\x83\xC2\xA2teau,,,,,1,,,,,,,,,,,"),
                           QString::fromUtf8("Red,Ch\xC3\xA2teau,,,,,1,,,,,,,,,,,")}));

    outcome = runCli({"import", cellar(), file(mixed), "--encoding", "latin-9"});
    // An encoding outside the four listed is a usage error, status 2.
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains(
        "--encoding takes utf-8, windows-1252, utf-16le or utf-16be, not \"latin-9\"."))
        << outcome.err.toStdString();
}

// A spreadsheet's "Unicode text": UTF-16 LE with its mark, tab-separated, decimal commas.
TEST_F(ImportFileFormatTest, UnicodeTextOfASpreadsheetComesInWhole) {
    const QString text = QString::fromUtf8(
        "Winery\tType\tCost\r\nCh\xC3\xA2teau d'Yquem\tS\xC3\xA9millon\t1.185,50\r\n");
    // Builds UTF-16 LE by hand: the byte-order mark, then each UTF-16 unit as its low byte
    // followed by its high byte. Every character here fits in one unit.
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    const Outcome outcome = runCli({"import", cellar(), file(bytes)});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // Tabs, CRLF and the decimal comma are all found from the file itself. 1.185,50 becomes 1185.5
    // in Cost, and the row brings one bottle.
    EXPECT_EQ(exportedRows(),
              QStringList({QString::fromUtf8(
                  "S\xC3\xA9millon,Ch\xC3\xA2teau d'Yquem,,,,1185.5,1,,,,,,,,,,,")}));
}

}  // namespace
}  // namespace vt::cli
