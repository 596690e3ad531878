/*
 * Checks the CSV that the query command prints, against a four-bottle cellar and against the rows
 * the main window's DataControl walks, then the sample command and the usage errors. QueryTest
 * builds its cellar with createCellar and one INSERT, so each expected line traces to a row.
 * QueryStreamTest compares runCli output with walkedView, which reads the same source through
 * DataControl and formats it with csvLine. Most refusals also check that no file appears or
 * changes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/DataControl.h"
#include "db/Query.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// Gives empty bytes when the file cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists files and folders but not . and .., so an empty list means the folder holds nothing at
// all.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
}

// The columns in the order the query prints them; ID is not among them, and the line ends in a
// bare newline.
const QString kHeader = QStringLiteral(
    "Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,value,TasteLocation,"
    "Comments,Rating,Mature,Cellar,TotalCost,TotalValue\n");

// Four bottles whose wineries sort apart from their order of entry, one of them with a
// comma and quotes in its name and a note of two lines.
class QueryTest : public ::testing::Test {
public:
    // createCellar makes an empty cellar; the four bottles go in as text, with char(10) joining
    // the two lines of a comment and NULL for fields left blank.
    void SetUp() override {
        path = folder.filePath(data::kDatabaseFile);
        ASSERT_SUCCEEDED(data::createCellar(path));
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "INSERT INTO cabernet (Type, Winery, Year, Cost, Stock, PDate, value, Comments,"
            " Rating, Cellar, TotalCost, TotalValue) VALUES"
            " ('Merlot', 'Smith, \"Big\" Wines', '1990', '12.50', '3', '1994-05-06', NULL,"
            "  'Soft tannins' || char(10) || 'long finish', 88, 'A12', '37.5', '37.5'),"
            " ('Cabernet', 'beaulieu vineyard', '1985', '20', '1', NULL, '35', NULL, NULL,"
            "  'Rack 3 Row 7', '20', '35'),"
            " ('Port', 'Acacia', '2001', '8.25', '0', NULL, '9.1', 'Gift', 91, NULL, '0', '0'),"
            " ('Pinot Noir', 'Beaulieu Vineyard', '1999', '45', '2', NULL, NULL, NULL, NULL,"
            "  NULL, '90', '90');")));
    }

    test::TempFolder folder;
    QString path;
};

TEST_F(QueryTest, PrintsTheViewInItsOrderAsCsv) {
    const Outcome run = runCli({"query", folder.path(), data::kDefaultView});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    // Rows come as Acacia, beaulieu vineyard, Beaulieu Vineyard, Smith; NULL prints as nothing,
    // '12.50' as 12.5, and 'Smith, "Big" Wines' as "Smith, ""Big"" Wines".
    EXPECT_EQ(run.out, kHeader +
                           "Port,Acacia,2001,,,8.25,0,,9.1,,Gift,91,,,0,0\n"
                           "Cabernet,beaulieu vineyard,1985,,,20,1,,35,,,,,Rack 3 Row 7,20,35\n"
                           "Pinot Noir,Beaulieu Vineyard,1999,,,45,2,,,,,,,,90,90\n"
                           "Merlot,\"Smith, \"\"Big\"\" Wines\",1990,,,12.5,3,1994-05-06,,,"
                           "\"Soft tannins\nlong finish\",88,,A12,37.5,37.5\n");
}

TEST_F(QueryTest, PrintsOnlyTheRowsOfASearch) {
    // Access-style syntax: a double-quoted pattern, * as the wildcard, and no space before order.
    const Outcome run =
        runCli({"query", folder.path(),
                R"(select * from cabernet where winery like "Beau*"order by winery desc)"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Wineries equal without regard to case follow the order of entry backwards, as the
    // view is descending.
    EXPECT_EQ(run.out, kHeader +
                           "Pinot Noir,Beaulieu Vineyard,1999,,,45,2,,,,,,,,90,90\n"
                           "Cabernet,beaulieu vineyard,1985,,,20,1,,35,,,,,Rack 3 Row 7,20,35\n");
}

TEST_F(QueryTest, AStoredQueryPrintsItsOwnColumnsAndTheFileIsFoundInAnyCase) {
    // The file renamed to upper case must still be found; totalstock in lower case names the
    // stored query, whose sum of Stock is 3 + 1 + 0 + 2 = 6.
    ASSERT_TRUE(QFile::rename(path, folder.filePath("WINE.MDB")));
    const Outcome run = runCli({"query", folder.path(), "totalstock"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Total Stock\n6\n");
}

// A source that does not read is refused before the cellar is touched, whether or not
// there is one.
TEST_F(QueryTest, ASourceThatDoesNotReadIsRefusedAndNothingRuns) {
    const QByteArray before = fileBytes(path);
    test::TempFolder empty;
    // Each source fails to parse for its own reason: a misspelt column, an unknown table, ORDER
    // without BY, and a second statement.
    for (const QString& source : {QStringLiteral("select * from cabernet where wnery = 1"),
                                  QStringLiteral("select * from bottles"),
                                  QStringLiteral("select * from cabernet order winery"),
                                  QStringLiteral("select * from cabernet; drop table cabernet")}) {
        SCOPED_TRACE(source.toStdString());
        // The expected message comes from the parser itself, so the CLI must print it unchanged
        // behind its 'vintrove-cli: ' prefix.
        const db::Result<db::RecordSource> parsed =
            db::parseRecordSource(source, data::cellarCatalog());
        ASSERT_FALSE(parsed.ok());
        // The refusal must come with and without a cellar present, with status 2 and nothing on
        // stdout.
        for (const QString& where : {folder.path(), empty.path()}) {
            const Outcome run = runCli({"query", where, source});
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.out, QString());
            EXPECT_EQ(run.err, "vintrove-cli: " + parsed.error().message + "\n");
        }
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(filesIn(folder.path()), QStringList{data::kDatabaseFile});
    EXPECT_EQ(filesIn(empty.path()), QStringList());
}

// A CSV line as the query prints it: fields with a comma, a quote or a line break quoted.
QString csvLine(const QStringList& fields) {
    QStringList written;
    // Each field is taken by value, so doubling its quotes leaves the caller's list as it was.
    for (QString field : fields) {
        if (field.contains(',') || field.contains('"') || field.contains('\n') ||
            field.contains('\r')) {
            // A quote becomes two and the whole field is wrapped, so a"b is written as "a""b".
            field = '"' + field.replace('"', "\"\"") + '"';
        }
        written << field;
    }
    return written.join(',') + '\n';
}

// The view as the main window walks it: the data control's keyset, a row read at a time.
QString walkedView(const QString& path, const QString& source) {
    // One TextField per cellar column is bound before the source is set and refreshed; the fields
    // are then read after each move until eof.
    db::DataControl control(data::cellarCatalog());
    std::vector<std::unique_ptr<db::TextField>> fields;
    for (const QString& column : data::cellarColumns()) {
        fields.push_back(std::make_unique<db::TextField>(column));
        control.bind(fields.back().get());
    }
    control.setDatabaseName(path);
    control.setRecordSource(source);
    EXPECT_SUCCEEDED(control.refresh());
    QString csv = kHeader;
    // moveNext's result is dropped; the loop ends on eof alone.
    for (; !control.eof(); (void)control.moveNext()) {
        QStringList row;
        for (const auto& field : fields) row << field->text();
        csv += csvLine(row);
    }
    return csv;
}

// The query reads the whole view with one statement; the rows and their order are still
// those of the main window's walk, bottles of equal value included.
TEST(QueryStreamTest, PrintsTheRowsOfTheMainWindowsWalkInItsOrder) {
    test::TempFolder folder;
    ASSERT_SUCCEEDED(data::createSampleCellar(folder.path(), 400));
    const QString path = folder.filePath(data::kDatabaseFile);
    // The sources cover the default view, sorts on one and on three columns, and LIKE patterns
    // with *, a [BC] set and #.
    for (const QString& source :
         {data::kDefaultView, QStringLiteral("SELECT * FROM cabernet ORDER BY Rating Desc"),
          QStringLiteral("SELECT * FROM cabernet ORDER BY Type Asc,Year Desc,Cost Asc"),
          QStringLiteral(R"(select * from cabernet where type like "*Noir*"order by winery asc)"),
          QStringLiteral(R"(select * from cabernet where winery like "[BC]*" order by year desc)"),
          QStringLiteral(
              R"(select * from cabernet where cellar like "Rack #*" and rating >=90)")}) {
        SCOPED_TRACE(source.toStdString());
        const Outcome run = runCli({"query", folder.path(), source});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString walked = walkedView(path, source);
        // More than ten newlines means a header plus at least ten rows, so no source is compared
        // on a near-empty result.
        EXPECT_GT(walked.count('\n'), 10);
        EXPECT_EQ(run.out, walked);
    }
}

TEST(QueryMissingCellarTest, FailsAndCreatesNothing) {
    test::TempFolder folder;
    const Outcome run = runCli({"query", folder.path(), data::kDefaultView});
    // A missing cellar is a failure with status 1, not a usage error, and the message names
    // Wine.mdb.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.startsWith("vintrove-cli: ") && run.err.contains("Wine.mdb"))
        << run.err.toStdString();
    // The folder stays empty, so query never creates a cellar.
    EXPECT_EQ(filesIn(folder.path()), QStringList());
}

qint64 bottleCount(const QString& path) {
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly).failed()) return -1;
    db::Result<db::Statement> count = db.prepare("SELECT count(*) FROM cabernet");
    // Gives -1 when the file cannot be opened or the count cannot be read.
    return count && count.value().step().value() ? count->int64(0) : -1;
}

TEST(SampleTest, CreatesTheBottlesAndRefusesAFolderThatHoldsACellar) {
    test::TempFolder folder;
    // The target's parent folders do not exist yet; sample makes them.
    const QString target = folder.filePath("new/cellar");
    const Outcome made = runCli({"sample", target, "250"});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, "Created " + target + "/Wine.mdb with 250 bottles.\n");
    EXPECT_EQ(bottleCount(target + "/Wine.mdb"), 250);

    // A second run on the same folder fails with status 1 and leaves the 250 bottles as they were.
    const Outcome again = runCli({"sample", target, "10"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains("already holds a cellar")) << again.err.toStdString();
    EXPECT_EQ(bottleCount(target + "/Wine.mdb"), 250);
}

TEST(UsageTest, WrongArgumentsPrintTheUsageAndTouchNothing) {
    test::TempFolder folder;
    const QString target = folder.filePath("cellar");
    // Among the wrong counts are signed numbers, trailing letters, 10000001, and a number too
    // large for a 64-bit integer.
    const std::vector<QStringList> wrong = {
        {},
        {"sample", target},
        {"sample", target, "-5"},
        {"sample", target, "+5"},
        {"sample", target, "12x"},
        {"sample", target, "10000001"},
        {"sample", target, "99999999999999999999"},
        {"query", target},
        {"query", target, "TotalStock", "extra"},
        {"export", target, "x"},
    };
    for (const QStringList& arguments : wrong) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const Outcome run = runCli(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.startsWith("usage: vintrove-cli")) << run.err.toStdString();
    }
    // No wrong call created the target folder or anything else.
    EXPECT_EQ(filesIn(folder.path()), QStringList());
}

}  // namespace
}  // namespace vt::cli
