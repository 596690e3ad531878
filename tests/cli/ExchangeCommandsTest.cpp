/*
 * Drives the export and import commands on a cellar folder that sits beside the files being read
 * and written, all in one temporary folder. freshCellar() rebuilds the one-bottle cellar, so a
 * loop can run each case from the same start. file() writes the bytes to import as in.csv and
 * returns its path. stored() and bottles() read the result through a read-only connection. The
 * tests cover mapping columns, exit statuses for full, partial and refused imports, service
 * exports that must not come in twice, an export and import round trip, and pictures written
 * beside the CSV file.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>

#include "RunCli.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/ServiceExports.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// A cellar folder and files beside it, for export and import from the command line.
class ExchangeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cellar lives in a subfolder, so in.csv and the exported files sit beside it rather
        // than inside it.
        ASSERT_TRUE(QDir().mkpath(cellarFolder()));
        freshCellar();
    }
    // A cellar of one bottle, made anew.
    void freshCellar() {
        // The old file is removed first, so nothing from an earlier case is left in the new cellar
        // of one bottle named Kept.
        QFile::remove(cellarFolder() + "/Wine.mdb");
        test::makeCellarWithBottles(cellarFolder() + "/Wine.mdb", {{{"Winery", "Kept"}}});
    }
    QString cellarFolder() const { return folder.filePath("cellar"); }
    // Always the same name, so each call replaces what the previous case wrote.
    QString file(const QByteArray& bytes) {
        EXPECT_TRUE(folder.write("in.csv", bytes));
        return folder.filePath("in.csv");
    }
    // Returns the first column of the first row; a statement that finds no row gives an invalid
    // QVariant.
    QVariant stored(const QString& sql) const {
        db::Database db;
        EXPECT_SUCCEEDED(
            db.open(cellarFolder() + "/Wine.mdb", db::Database::OpenMode::ExistingReadOnly));
        auto statement = db.prepare(sql);
        EXPECT_TRUE(statement.ok());
        return statement.ok() && statement.value().step().value() ? statement.value().value(0)
                                                                  : QVariant();
    }
    // A fresh cellar gives 1 here, so each bottle an import adds raises the count above 1.
    qint64 bottles() const { return stored("SELECT count(*) FROM cabernet").toLongLong(); }

    test::TempFolder folder;
};

// The service's column names on CRLF lines, with a store name and a note that are quoted because
// they hold commas, and a winery name in UTF-8.
const QByteArray kServiceFile =
    "iWine,Producer,Varietal,Vintage,Appellation,StoreName,Price,Quantity,PurchaseDate,Location,"
    "Bin,MY,BottleNote\r\n"
    "1,Ch\xC3\xA2teau Margaux,Cabernet Sauvignon,1001,Margaux,\"Smith, Jones\",450,2,3/4/2019,"
    "Cellar A,B12,96,\"Deep, long\"\r\n";

TEST_F(ExchangeCommandsTest, ImportsAServiceFileWithTheRightFields) {
    const Outcome outcome = runCli({"import", cellarFolder(), file(kServiceFile)});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out.trimmed(), "Added 1 bottle.");
    // The one row becomes one bottle beside Kept, so there are two in all.
    EXPECT_EQ(bottles(), 2);
    // The fields are joined into one string, with ifnull so that a NULL Year still shows. The
    // expected value maps Producer to Winery, Varietal to Type and StoreName to PurchasePlace. The
    // month-first 3/4/2019 becomes 2019-03-04, Location and Bin are joined by a space into Cellar,
    // and BottleNote goes to Comments. This row's Vintage of 1001 is stored as no Year.
    EXPECT_EQ(stored("SELECT Winery || '|' || Type || '|' || ifnull(Year, 'none') || '|' || "
                     "PurchasePlace || '|' || PDate || '|' || Cellar || '|' || Comments "
                     "FROM cabernet WHERE Cost = 450")
                  .toString(),
              QString::fromUtf8("Ch\xC3\xA2teau Margaux|Cabernet Sauvignon|none|Smith, Jones|"
                                "2019-03-04|Cellar A B12|Deep, long"));
}

TEST_F(ExchangeCommandsTest, StatusesSayWhatWasDone) {
    const QByteArray good = "Winery,Cost\r\nA,1\r\n";
    const QByteArray mixed = "Winery,Cost\r\nA,1\r\nB,cheap\r\n";
    // bottlesAfter counts the cellar's own bottle, so 1 means nothing was added and 2 means one
    // row went in. An empty errorPart matches any error output.
    const struct {
        QStringList extra;
        QByteArray bytes;
        int status;
        qint64 bottlesAfter;
        QString errorPart;
    } cases[] = {
        {{"--dry-run"}, good, 0, 1, ""},
        {{}, mixed, 1, 1, "row 3, Cost \"cheap\": is not a number"},
        {{"--dry-run"}, mixed, 1, 1, "row 3, Cost"},
        {{"--skip-bad-rows"}, mixed, 1, 2, "row 3"},
        {{"--map", "Cost=Bottles"}, good, 2, 1, "\"Bottles\" is not a field of a bottle"},
        {{"--map", "Price=Cost"}, good, 2, 1, "The file has no column \"Price\"."},
        {{"--map", "Cost=Winery"}, good, 2, 1, "are all mapped to Winery"},
        {{"--map", "cost=ignore", "--map", "winery=Comments"}, good, 0, 2, ""},
        {{"--date-order", "ydm"}, good, 2, 1, "--date-order takes ymd, mdy or dmy"},
        {{}, "", 2, 1, "is empty"},
        {{}, good, 0, 2, ""},
    };
    // freshCellar() runs for every case, so each bottlesAfter counts from the single Kept bottle.
    for (const auto& c : cases) {
        freshCellar();
        const Outcome outcome =
            runCli(QStringList{"import", cellarFolder(), file(c.bytes)} + c.extra);
        // Rows count from the header, so in mixed the line B,cheap is row 3. Without options
        // nothing is added and the status is 1; --skip-bad-rows adds row 2 only, with status 1
        // still.
        const std::string name = c.extra.join(' ').toStdString() + " " + c.bytes.toStdString();
        EXPECT_EQ(outcome.exitCode, c.status) << name << outcome.err.toStdString();
        EXPECT_EQ(bottles(), c.bottlesAfter) << name;
        EXPECT_TRUE(outcome.err.contains(c.errorPart)) << name << outcome.err.toStdString();
    }
    // A cellar folder that does not exist is refused with status 2.
    const Outcome missing = runCli({"import", folder.filePath("nowhere"), file(good)});
    EXPECT_EQ(missing.exitCode, 2);
}

// --map takes a field by its cellar column or by the caption the main window gives its box.
TEST_F(ExchangeCommandsTest, MapTakesTheMainWindowsCaptionsAsWellAsTheColumns) {
    // None of these headers matches a field by itself, so each column needs --map. The names are
    // given in mixed case, and one with a trailing colon, as the captions are written.
    const QByteArray bytes = "Wine,Qty,Bought,Worth\r\nAcacia,3,2020-01-02,12.5\r\n";
    const Outcome outcome = runCli({"import", cellarFolder(), file(bytes), "--map", "Wine=winery",
                                    "--map", "Qty=Bottles On Hand", "--map", "bought=purchase date",
                                    "--map", "Worth=Bottle Value :"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(stored("SELECT Stock || '|' || PDate || '|' || value FROM cabernet "
                     "WHERE Winery = 'Acacia'")
                  .toString(),
              "3|2020-01-02|12.5");
    // A caption close to a real one but not the same is refused, and the message lists the
    // captions that are taken.
    const Outcome unknown =
        runCli({"import", cellarFolder(), file(bytes), "--map", "Qty=Bottles In Hand"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.contains("as the main window names them, Type of Wine, Winery,"))
        << unknown.err.toStdString();
}

// The service's List and Inventory of the same wines come in alike; a second import of
// either adds nothing, says so, and ends with status 1, as not all of the file went in.
TEST_F(ExchangeCommandsTest, ServiceExportsComeInOncePerWineAndNotTwice) {
    // The last number is the bottle count: the Inventory file gives 6 rows for 5 plus 1. The
    // rating 92.5 is stored as 93, and that is the one rating the list note counts as rounded.
    const std::vector<test::ServiceWine> wines = {
        {"7", "Ridge", "Zinfandel", "2018", "35.50", "5/6/2021", "Rack 1", "4", "92.5", 5},
        {"8", "Acacia", "Pinot Noir", "2020", "20", "", "", "", "", 1}};
    const struct {
        const char* name;
        QByteArray bytes;
        QString firstNote;
    } files[] = {
        {"list", test::serviceListFile(wines), "1 rating was rounded to whole points."},
        {"inventory", test::serviceInventoryFile(wines),
         "6 rows, 2 wines: each wine comes in once, its rows counted as its bottles on hand."},
    };
    // Each file starts from a fresh cellar, so both formats are judged from the same one bottle.
    for (const auto& f : files) {
        freshCellar();
        const QString path = file(f.bytes);
        const Outcome first = runCli({"import", cellarFolder(), path});
        EXPECT_EQ(first.exitCode, 0) << f.name << first.err.toStdString();
        // The first line of output is the summary, and the second is the note that the format
        // brings.
        EXPECT_EQ(first.out.split('\n').value(0), "Added 2 bottles.") << f.name;
        EXPECT_EQ(first.out.split('\n').value(1), f.firstNote) << f.name;
        EXPECT_EQ(
            stored("SELECT Stock || ' ' || Rating FROM cabernet WHERE Winery = 'Ridge'").toString(),
            "5 93")
            << f.name;

        // Once the wines are in, the same file has nothing left to add; even a dry run says so and
        // ends with status 1.
        const Outcome dry = runCli({"import", cellarFolder(), path, "--dry-run"});
        EXPECT_EQ(dry.exitCode, 1) << f.name;
        EXPECT_TRUE(dry.out.startsWith("0 bottles can be added; 0 rows have problems.\n"))
            << dry.out.toStdString();
        const Outcome second = runCli({"import", cellarFolder(), path});
        EXPECT_EQ(second.exitCode, 1) << f.name;
        EXPECT_TRUE(second.out.startsWith("Added 0 bottles.\n")) << second.out.toStdString();
        EXPECT_TRUE(
            second.out.contains("2 bottles are already in the cellar and left out.\n"
                                "(--add-again adds them all the same.)"))
            << second.out.toStdString();
        // Kept plus the two wines of the first import makes 3; the second import added none.
        EXPECT_EQ(bottles(), 3) << f.name;

        const Outcome again = runCli({"import", cellarFolder(), path, "--add-again"});
        EXPECT_EQ(again.exitCode, 0) << f.name;
        EXPECT_TRUE(again.out.contains("2 bottles are already in the cellar and added again."));
        // --add-again brings the two wines in once more, so the count goes from 3 to 5.
        EXPECT_EQ(bottles(), 5) << f.name;
    }
}

// One row is "1 row" in every summary of the command.
TEST_F(ExchangeCommandsTest, OneRowWithProblemsIsCountedInTheSingular) {
    // One good row and one bad one, so every mode's summary uses the singular for both counts; all
    // three end with status 1, since one row did not go in.
    const QByteArray mixed = "Winery,Cost\r\nA,1\r\nB,cheap\r\n";
    const struct {
        QStringList extra;
        QString said;
    } cases[] = {
        {{"--dry-run"}, "1 bottle can be added; 1 row has problems.\n"},
        {{}, "Nothing was added: 1 row has problems (--skip-bad-rows adds the good rows only).\n"},
        {{"--skip-bad-rows"}, "Added 1 bottle; 1 row with problems was left out.\n"},
    };
    for (const auto& c : cases) {
        freshCellar();
        const Outcome outcome =
            runCli(QStringList{"import", cellarFolder(), file(mixed)} + c.extra);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.out, c.said) << c.extra.join(' ').toStdString();
    }
}

TEST_F(ExchangeCommandsTest, ExportThenImportIntoAnEmptyCellarGivesTheSameFile) {
    const QString first = folder.filePath("first.csv");
    const Outcome exported = runCli({"export", cellarFolder(), "--out", first});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    ASSERT_TRUE(QDir().mkpath(folder.filePath("empty")));
    // A cellar of no bottles, so what is exported from it is only what came in from first.csv.
    test::makeCellarWithBottles(folder.filePath("empty/Wine.mdb"), {});
    ASSERT_EQ(runCli({"import", folder.filePath("empty"), first}).exitCode, 0);
    // Without --out the CSV goes to standard output, and it must match the written file byte for
    // byte.
    const Outcome again = runCli({"export", folder.filePath("empty")});
    ASSERT_EQ(again.exitCode, 0);
    QFile written(first);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.out.toUtf8(), written.readAll());

    // --source and --columns are refused with status 2 for values the command does not know.
    EXPECT_EQ(runCli({"export", cellarFolder(), "--source", "select * from wines"}).exitCode, 2);
    EXPECT_EQ(runCli({"export", cellarFolder(), "--columns", "other"}).exitCode, 2);
    const Outcome service = runCli({"export", cellarFolder(), "--columns", "service"});
    EXPECT_TRUE(service.out.startsWith("Producer,Varietal,"));
    // The one bottle, Kept, has no other fields filled; in the service layout its vintage column
    // holds 1001.
    EXPECT_TRUE(service.out.endsWith("Kept,,1001,,,,,,,,,,,,,,,\r\n"));
}

// The front label goes out as its own file, beside the CSV file, and comes back byte for
// byte; mapping the column to nothing brings in the bottles without it.
TEST_F(ExchangeCommandsTest, PicturesGoOutAsFilesAndComeBackIn) {
    // A small one-colour PNG is made in memory, so its bytes can be compared after the round trip.
    QImage label(24, 16, QImage::Format_RGB32);
    label.fill(QColor(120, 20, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(label.save(&buffer, "PNG"));
    const QByteArray png = buffer.data();
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellarFolder() + "/Wine.mdb"));
        // Bottle 1 is given Drink By and Size, so the export carries details as well as the
        // picture.
        ASSERT_SUCCEEDED(data::writeDetails(db, 1, {"2030", "Magnum", "", ""}));
        data::NewPicture front{data::PictureKind::Front, png, "png", 24, 16, {}};
        ASSERT_TRUE(data::insertPicture(db, 1, front).ok());
    }
    // --pictures is refused without --out, as the picture files go beside the CSV file.
    EXPECT_EQ(runCli({"export", cellarFolder(), "--pictures"}).exitCode, 2);
    const QString out = folder.filePath("out.csv");
    const Outcome exported = runCli({"export", cellarFolder(), "--out", out, "--pictures"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();

    // A new, empty cellar, so the import adds exactly the exported bottle.
    QFile::remove(cellarFolder() + "/Wine.mdb");
    test::makeCellarWithBottles(cellarFolder() + "/Wine.mdb", {});
    const Outcome imported = runCli({"import", cellarFolder(), out});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.out, "Added 1 bottle.\n");
    EXPECT_EQ(stored("SELECT DrinkBy || Size FROM details"), "2030Magnum");
    // hex() on both sides compares the stored image with the original PNG bytes.
    EXPECT_EQ(stored("SELECT hex(Image) FROM pictures"), QString(png.toHex().toUpper()));

    const Outcome without =
        runCli({"import", cellarFolder(), out, "--map", "Picture=ignore", "--add-again"});
    EXPECT_EQ(without.exitCode, 0) << without.err.toStdString();
    EXPECT_EQ(bottles(), 2);
    EXPECT_EQ(stored("SELECT count(*) FROM pictures"), 1);
}

}  // namespace
}  // namespace vt::cli
