// A bottle's details and its front label picture in and out of CSV files.

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

#include "ExchangeFixture.h"
#include "data/BottleDetails.h"
#include "exchange/ColumnNames.h"

namespace vt::test {
namespace {

using exchange::ColumnSet;

// Stands in for the program's image reader: takes any bytes that begin as a PNG does.
db::Result<data::NewPicture> readAnyPng(const QByteArray& bytes) {
    // Only the first four bytes are checked. Width and height are fixed at 2 by 3, and the import
    // test later expects width 2 back.
    if (!bytes.startsWith("\x89PNG")) return db::Error{1, QStringLiteral("is not a picture")};
    data::NewPicture picture;
    picture.bytes = bytes;
    picture.format = QStringLiteral("png");
    picture.width = 2;
    picture.height = 3;
    return picture;
}

// Every byte value, so that nothing on the way may change one.
QByteArray pictureBytes() {
    // The eight-byte PNG signature is followed by bytes 0 to 255, 264 bytes in all, so readAnyPng
    // accepts the result.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 256; ++i) bytes += char(i);
    return bytes;
}

// Returns the ID of the first bottle with that winery; a missing row fails by EXPECT rather than
// stopping the test.
qint64 idOf(db::Database& db, const QString& winery) {
    auto statement = db.prepare(QStringLiteral("SELECT ID FROM cabernet WHERE Winery = ?"));
    EXPECT_TRUE(statement.ok());
    EXPECT_SUCCEEDED(statement.value().bind(1, winery));
    EXPECT_TRUE(statement.value().step().value());
    return statement.value().int64(0);
}

qint64 rowsOf(db::Database& db, const QString& table) {
    // A cellar without the details tables counts as zero rows instead of failing the prepare.
    if (!data::hasDetailsTables(db)) return 0;
    auto statement = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    EXPECT_TRUE(statement.ok());
    EXPECT_TRUE(statement.value().step().ok());
    return statement.value().int64(0);
}

// The fields are in the order DrinkBy, Size, Country, Region, matching the last four columns the
// export writes.
const data::BottleDetails kMargauxDetails{"2035", "Magnum", "France", "Bordeaux"};

class DetailsExchangeTest : public ExchangeTest {
protected:
    // A cellar of two bottles; Margaux has its details and a front label, Caymus nothing.
    void openCellarWithPicture(db::Database& db) {
        // The slash in Margaux's winery is there to test how the picture file is named.
        openCellar(db, "first", {{{"Winery", "Ch\u00e2teau Margaux/1"}}, {{"Winery", "Caymus"}}});
        const qint64 margaux = idOf(db, "Ch\u00e2teau Margaux/1");
        ASSERT_SUCCEEDED(data::writeDetails(db, margaux, kMargauxDetails));
        // A back picture is stored as well, yet the export writes only one picture file, the front
        // one.
        data::NewPicture back{data::PictureKind::Back, "\x89PNG back", "png", 1, 1, {}};
        ASSERT_TRUE(data::insertPicture(db, margaux, back).ok());
        const db::Result<data::NewPicture> front = readAnyPng(pictureBytes());
        ASSERT_TRUE(data::insertPicture(db, margaux, *front).ok());
    }

    // The CSV file and its pictures written from `db`.
    QString exportWithPictures(db::Database& db) {
        const QString path = folder.filePath("out/cellar.csv");
        EXPECT_TRUE(QDir().mkpath(folder.filePath("out")));
        // Exports with the Vintrove columns; the header checked in the picture test shows these
        // options add a Picture column.
        const auto written =
            exchange::exportBottlesToFile(db, {{}, ColumnSet::Vintrove, true}, path);
        EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
        return path;
    }
};

TEST_F(DetailsExchangeTest, TheDetailsFollowTheFieldsInBothSetsOfColumns) {
    db::Database db;
    openCellarWithPicture(db);
    const struct {
        ColumnSet columns;
        QByteArray header;
        QByteArray margaux;
    } cases[] = {
        {ColumnSet::Vintrove,
         "Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,value,TasteLocation,"
         "Comments,Rating,Mature,Cellar,DrinkBy,Size,Country,Region\r\n",
         ",Ch\xC3\xA2teau Margaux/1,,,,,,,,,,,,,2035,Magnum,France,Bordeaux\r\n"},
        {ColumnSet::Service,
         "Producer,Varietal,Vintage,Appellation,StoreName,Price,Quantity,PurchaseDate,"
         "Valuation,Location,Bin,MY,BeginConsume,BottleNote,EndConsume,Size,Country,"
         "Region\r\n",
         "Ch\xC3\xA2teau Margaux/1,,1001,,,,,,,,,,,,2035,Magnum,France,Bordeaux\r\n"},
    };
    for (const auto& c : cases) {
        // exported writes the same cellar with each column set. Both must end with DrinkBy, Size,
        // Country and Region, whatever the other columns are called.
        const QByteArray file = exported(db, c.columns);
        EXPECT_TRUE(file.startsWith(c.header + c.margaux)) << file.toStdString();
        EXPECT_TRUE(file.endsWith(",,,,\r\n")) << file.toStdString();  // Caymus: none
    }
}

TEST_F(DetailsExchangeTest, ImportKeepsTheDetailsOfEitherSet) {
    const struct {
        QByteArray file;
        data::BottleDetails details;
    } cases[] = {
        {"Winery,DrinkBy,Size,Country,Region\r\nA, 2031 ,750ml,Italy,Piedmont\r\n",
         {"2031", "750ml", "Italy", "Piedmont"}},
        // The service's EndConsume is the last year to drink; its Region also stands in for
        // an empty Appellation, as before.
        {"Producer,Appellation,Region,Country,Size,BeginConsume,EndConsume\r\n"
         "A,,Rioja,Spain,1.5L,2024,2040\r\n",
         {"2040", "1.5L", "Spain", "Rioja"}},
        {"Winery,Size\r\nA,\r\n", {}},
    };
    for (const auto& c : cases) {
        db::Database db;
        // The pointer difference is the case index, giving each case its own cellar name and so a
        // fresh cellar.
        openCellar(db, QStringLiteral("cellar%1").arg(&c - cases));
        const auto outcome = import(db, c.file);
        ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
        ASSERT_EQ(outcome->added, 1) << c.file.toStdString();
        // The spaces around 2031 are trimmed, BeginConsume is not kept, and an empty Size leaves
        // every detail empty.
        EXPECT_EQ(data::readDetails(db, idOf(db, "A")).value(), c.details) << c.file.toStdString();
        // Only the service case fills Appelation from Region.
        if (c.file.contains("Rioja")) {
            EXPECT_EQ(bottleWhere(db, "Winery = 'A'").at("Appelation").toString(), "Rioja");
        }
    }
}

// A column of another name goes into a detail as into a field, by its name or caption.
TEST_F(DetailsExchangeTest, AColumnIsMappedToADetailByHand) {
    const QStringList header = {"Winery", "Bottle", "Last Year"};
    // The target may be named by field name in another letter case, as size, or by caption, as
    // Drink By.
    auto mapping = exchange::mappingFromHeader(header, exchange::HeaderReading::Auto);
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, header, "Bottle", "size"));
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, header, "Last Year", "Drink By"));
    // detailOfColumn runs parallel to the header and is empty where a column goes to a field.
    EXPECT_EQ(mapping.detailOfColumn, QStringList({"", "Size", "DrinkBy"}));
    EXPECT_EQ(exchange::columnsLine(header, mapping, false),
              "Importing every column (Winery, Bottle, Last Year).");
    // Two columns mapped to one detail are accepted by remapColumn but reported by mappingProblem.
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, header, "Last Year", "Size"));
    EXPECT_EQ(exchange::mappingProblem(mapping, header).value_or(""),
              "The columns \"Bottle\", \"Last Year\" are all mapped to Size: a field takes one "
              "column.");
    // Moving Bottle to Winery frees Size, leaving Last Year alone on it.
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, header, "Bottle", "Winery"));
    EXPECT_EQ(mapping.detailOfColumn, QStringList({"", "", "Size"}));
}

TEST_F(DetailsExchangeTest, DetailsThatCannotBeKeptAreProblemsOfTheirRow) {
    // A DrinkBy must be a full four-digit year, so 20x5 and 203 fail. 256 characters is one more
    // than the 255 a Size takes.
    const struct {
        QByteArray row;
        QString column;
        QString what;
    } cases[] = {
        {"A,20x5,,", "DrinkBy", "is not a complete year such as 1992"},
        {"A,203,,", "DrinkBy", "is not a complete year such as 1992"},
        {"A,," + QByteArray(256, 'm') + ",", "Size",
         "is longer than the box takes (255 characters)"},
    };
    db::Database db;
    openCellar(db, "cellar");
    // One database serves every case, so the final counts show that no failing row left a bottle
    // or a details row behind.
    for (const auto& c : cases) {
        const auto outcome = import(db, "Winery,DrinkBy,Size,Country\r\n" + c.row + "\r\n");
        ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
        EXPECT_EQ(outcome->added, 0);
        ASSERT_EQ(outcome->problems.size(), 1u) << c.row.toStdString();
        EXPECT_EQ(outcome->problems[0].column, c.column);
        EXPECT_EQ(outcome->problems[0].what, c.what);
    }
    EXPECT_EQ(count(db), 0);
    EXPECT_EQ(rowsOf(db, "details"), 0);
}

// Out with the front label's own file, into an empty cellar, and back byte for byte.
TEST_F(DetailsExchangeTest, PicturesTravelAsFilesBesideTheCsvFile) {
    db::Database first;
    openCellarWithPicture(first);
    // The CSV goes to out/cellar.csv, with its pictures in out/cellar-pictures beside it.
    const QString path = exportWithPictures(first);

    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray lines = csv.readAll();
    EXPECT_TRUE(
        lines.startsWith("Type,Winery,Year,Appelation,PurchasePlace,Cost,Stock,PDate,value,"
                         "TasteLocation,Comments,Rating,Mature,Cellar,DrinkBy,Size,"
                         "Country,Region,Picture\r\n"))
        << lines.toStdString();
    // The winery's slash cannot lead the file elsewhere.
    const QString named = QStringLiteral("cellar-pictures/1-Ch\u00e2teau_Margaux_1.png");
    // The Picture field holds a path relative to the CSV's folder, with the winery's slash turned
    // into an underscore.
    EXPECT_TRUE(lines.contains("Bordeaux," + named.toUtf8() + "\r\n")) << lines.toStdString();
    EXPECT_TRUE(lines.endsWith(",Caymus,,,,,,,,,,,,,,,,,\r\n")) << lines.toStdString();
    QFile picture(folder.filePath("out/" + named));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), pictureBytes());
    // Only one file is written, because the back picture is not exported.
    EXPECT_EQ(QDir(folder.filePath("out/cellar-pictures")).entryList(QDir::Files).size(), 1);

    db::Database second;
    openCellar(second, "second");
    // readAnyPng reads the picture back, so its fixed width of 2 is what the database holds, while
    // the bytes must match exactly.
    const auto outcome = importFile(second, path, exchange::BadRows::AddNothing, false, readAnyPng);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
    ASSERT_EQ(outcome->added, 2);
    const qint64 margaux = idOf(second, "Ch\u00e2teau Margaux/1");
    EXPECT_EQ(data::readDetails(second, margaux).value(), kMargauxDetails);
    const auto pictures = data::listPictures(second, margaux).value();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].kind, data::PictureKind::Front);
    EXPECT_EQ(pictures[0].width, 2);
    EXPECT_EQ(data::pictureBytes(second, pictures[0].id).value(), pictureBytes());
    EXPECT_TRUE(data::listPictures(second, idOf(second, "Caymus")).value().empty());
}

// Without its file, or read by no reader, a picture is a problem of its row: nothing of the
// row is kept, and with the rule "add nothing" nothing at all.
TEST_F(DetailsExchangeTest, APictureThatCannotBeReadAddsNothing) {
    db::Database first;
    openCellarWithPicture(first);
    const QString path = exportWithPictures(first);
    const QString named = folder.filePath("out/cellar-pictures/1-Ch\u00e2teau_Margaux_1.png");
    // Each case overwrites out/one.csv, a one-row file beside the exported pictures, so relative
    // names resolve against out.
    const auto writeRow = [&](const QByteArray& picture) {
        return folder.write("out/one.csv", "Winery,DrinkBy,Picture\r\nA,2030," + picture + "\r\n");
    };
    const struct {
        QByteArray picture;
        bool withReader;
        QString what;
    } cases[] = {
        {"cellar-pictures/gone.png", true, "cannot be read"},
        {"../first.mdb", true, "is not a file in the folder of the file of bottles"},
        {"/etc/passwd", true, "is not a file in the folder of the file of bottles"},
        {"one.csv", true, "is not a picture"},
        {"cellar-pictures", true, "cannot be read"},
        {"cellar-pictures/1-Ch\xC3\xA2teau_Margaux_1.png", false,
         "is a picture, which this import does not read"},
    };
    // Paths that leave out, or are absolute, are refused. one.csv is a real file but readAnyPng
    // rejects it, and a folder cannot be read. With no reader, even the real picture is a problem.
    // startsWith lets the message go on past the expected words.
    for (const auto& c : cases) {
        ASSERT_TRUE(writeRow(c.picture));
        db::Database second;
        openCellar(second, QStringLiteral("second%1").arg(&c - cases));
        const auto outcome =
            importFile(second, folder.filePath("out/one.csv"), exchange::BadRows::AddNothing, false,
                       c.withReader ? readAnyPng : exchange::PictureReader());
        ASSERT_TRUE(outcome.ok()) << outcome.error().message.toStdString();
        EXPECT_EQ(outcome->added, 0) << c.picture.toStdString();
        ASSERT_EQ(outcome->problems.size(), 1u) << c.picture.toStdString();
        EXPECT_EQ(outcome->problems[0].column, "Picture");
        EXPECT_TRUE(outcome->problems[0].what.startsWith(c.what))
            << outcome->problems[0].what.toStdString();
        EXPECT_EQ(count(second), 0);
        // Neither details nor pictures rows remain, so the row's DrinkBy was dropped along with
        // it.
        EXPECT_EQ(rowsOf(second, "details") + rowsOf(second, "pictures"), 0);
    }
    // Skipping the row leaves the others to come in.
    db::Database third;
    openCellar(third, "third");
    // Deleting Margaux's picture file makes her row fail, while SkipThem still brings Caymus in.
    QFile::remove(named);
    const auto outcome = importFile(third, path, exchange::BadRows::SkipThem, false, readAnyPng);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome->added, 1);
    EXPECT_EQ(rowsOf(third, "pictures"), 0);
}

TEST_F(DetailsExchangeTest, APictureNameTakenByANonRegularFileStopsTheExport) {
    db::Database db;
    openCellarWithPicture(db);
    // A FIFO sits at the path where Margaux's front picture would be written.
    ASSERT_TRUE(QDir().mkpath(folder.filePath("out/cellar-pictures")));
    const QString fifo = folder.filePath("out/cellar-pictures/1-Ch\u00e2teau_Margaux_1.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto written = exchange::exportBottlesToFile(db, {{}, ColumnSet::Vintrove, true},
                                                       folder.filePath("out/cellar.csv"));
    // The export stops before any CSV appears and leaves the FIFO in place, still a FIFO.
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message,
              QStringLiteral("'%1' is not a regular file; it is left as it is.").arg(fifo));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("out/cellar.csv")));
    struct stat kept {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &kept), 0);
    EXPECT_TRUE(S_ISFIFO(kept.st_mode));
}

}  // namespace
}  // namespace vt::test
