#include <QRandomGenerator>

#include "CareFixture.h"
#include "data/BottleDetails.h"
#include "db/Sqlite.h"
#include "maintenance/CellarCare.h"
#include "support/DamagedCellar.h"
#include "support/OlderCellar.h"
#include "support/QtPrinters.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;

// Every row of the two tables at path, one text per row in key order, the images' bytes in
// hex; empty when the file lacks the table or cannot be read.
QStringList detailsIn(const QString& path) {
    return rowsIn(path, QStringLiteral("SELECT * FROM details ORDER BY BottleID"));
}

QStringList picturesIn(const QString& path) {
    return rowsIn(path, QStringLiteral("SELECT ID, BottleID, Sequence, Kind, Format, Width, "
                                       "Height, hex(Image), hex(Thumbnail) FROM pictures "
                                       "ORDER BY ID"));
}

QByteArray randomBytes(QRandomGenerator& random, qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes) byte = char(random.bounded(256));
    return bytes;
}

// Details for every bottle, and a picture for every fifth: most fill a page or two of the
// table each, and one in fifty is large enough to run over pages of its own.
void writeDetailsAndPictures(const QString& path, int bottles) {
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path));
    db::Transaction transaction(db);
    ASSERT_SUCCEEDED(transaction.beginStatus());
    QRandomGenerator random(27);
    const std::span<const data::PictureKind> kinds = data::pictureKinds();
    for (int id = 1; id <= bottles; ++id) {
        const data::BottleDetails details{
            QString::number(2020 + id % 30),
            id % 2 ? QStringLiteral("750ml") : QStringLiteral("Magnum"), QStringLiteral("France"),
            QStringLiteral("Region %1").arg(id % 12)};
        ASSERT_SUCCEEDED(data::writeDetails(db, id, details));
        if (id % 5 != 0) continue;
        data::NewPicture picture;
        picture.kind = kinds[size_t(id) % kinds.size()];
        picture.bytes = randomBytes(random, id % 250 == 0 ? 40000 : 1800);
        picture.format = QStringLiteral("jpeg");
        picture.width = 600 + id;
        picture.height = 800;
        picture.thumbnail = randomBytes(random, 120);
        ASSERT_TRUE(data::insertPicture(db, id, picture).ok());
    }
    ASSERT_SUCCEEDED(transaction.commit());
}

// A cellar of the first version, without the tables, that is given them as it opens for
// writing and then keeps the details of every bottle and pictures of some.
class DetailsCareTest : public CareTest {
public:
    void makeOlderCellarWithDetails(int bottles) {
        ASSERT_SUCCEEDED(writeOlderCellar(cellar(), bottles));
        original = bottlesIn(cellar());
        ASSERT_TRUE(detailsIn(cellar()).isEmpty());
        ASSERT_SUCCEEDED(data::addDetailsTables(cellar()));
        writeDetailsAndPictures(cellar(), bottles);
        details = detailsIn(cellar());
        pictures = picturesIn(cellar());
        ASSERT_EQ(details.size(), bottles);
        ASSERT_EQ(pictures.size(), bottles / 5);
        emptyingSql = QStringLiteral("DELETE FROM details; DELETE FROM pictures");
    }

    QStringList details;
    QStringList pictures;
};

TEST_F(DetailsCareTest, CheckAcceptsACellarWithOrWithoutTheTablesAndNamesForeignOnes) {
    const struct {
        const char* cellar;
        bool addTables;
        const char* sql;
        QStringList problems;  // the first of each foreign table's
        QStringList notOwn;    // what the message says of them
    } cases[] = {
        {"older, without the tables", false, "", {}, {}},
        {"with the tables", true, "", {}, {}},
        {"with another program's details",
         false,
         "CREATE TABLE details (What TEXT)",
         {"The table 'details' is not the bottles' details: it has no column 'BottleID'."},
         {"its bottles' details and pictures are not the program's own"}},
        {"with another program's pictures",
         false,
         "CREATE TABLE pictures (ID TEXT, BottleID INTEGER, Image BLOB)",
         {"The table 'pictures' is not the bottles' pictures: its column 'ID' is not its key."},
         {"its bottles' details and pictures are not the program's own"}},
        {"with another program's history and details",
         false,
         "CREATE TABLE consumed (What TEXT); CREATE TABLE details (What TEXT)",
         {"The table 'consumed' is not the drinking history: it has no column 'ID'.",
          "The table 'details' is not the bottles' details: it has no column 'BottleID'."},
         {"its drinking history is not the program's own and its bottles' details and pictures "
          "are not the program's own"}},
    };
    ASSERT_SUCCEEDED(writeOlderCellar(cellar(), 10));
    const QByteArray older = bytesOf(cellar());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cellar);
        ASSERT_TRUE(folder.write(data::kDatabaseFile, older));
        if (c.addTables) {
            ASSERT_SUCCEEDED(data::addDetailsTables(cellar()));
        }
        if (*c.sql) runSql(cellar(), QString::fromLatin1(c.sql));

        const care::CheckOutcome outcome = care::CheckCellarDatabase(folder.path());

        EXPECT_TRUE(outcome.found);
        EXPECT_EQ(outcome.sound, c.problems.isEmpty()) << outcome.message.toStdString();
        for (const QString& problem : c.problems) {
            EXPECT_TRUE(outcome.problems.contains(problem))
                << outcome.problems.join('\n').toStdString();
        }
        if (c.problems.isEmpty()) {
            EXPECT_TRUE(outcome.problems.isEmpty());
            EXPECT_EQ(outcome.message, QStringLiteral("The database '%1' is sound.").arg(cellar()));
        } else {
            EXPECT_EQ(outcome.message, QStringLiteral("The database '%1' is sound, but %2.")
                                           .arg(cellar(), c.notOwn.first()));
        }
    }
}

class DetailsThroughCareTest : public DetailsCareTest,
                               public ::testing::WithParamInterface<CareOperation> {};

TEST_P(DetailsThroughCareTest, KeepsTheDetailsAndEveryPictureByteForByte) {
    makeOlderCellarWithDetails(300);
    GetParam().run(*this);
    EXPECT_EQ(detailsIn(file(GetParam().holder)), details);
    EXPECT_EQ(picturesIn(file(GetParam().holder)), pictures);
    EXPECT_EQ(bottlesIn(cellar()), original);
    EXPECT_TRUE(isSoundCellar(file(GetParam().holder)));
}

INSTANTIATE_TEST_SUITE_P(Care, DetailsThroughCareTest, ::testing::ValuesIn(rowKeepingOperations()),
                         operationName);

// A damaged page of one table costs the rows on it and nothing of the others; a picture whose
// row does not read is lost, and the repair speaks of bottles as it always has.
TEST_F(DetailsCareTest, RepairRebuildsTheTablesFromEveryRowItCanRead) {
    // Rows of the details and pictures that name no bottle of the cellar.
    const auto rowsOfLostBottles = [this] {
        db::Database db;
        if (db.open(cellar(), db::Database::OpenMode::ExistingReadOnly).failed()) return qint64(-1);
        db::Result<db::Statement> count = db.prepare(QStringLiteral(
            "SELECT (SELECT count(*) FROM details WHERE BottleID NOT IN (SELECT ID FROM "
            "cabernet)) + (SELECT count(*) FROM pictures WHERE BottleID NOT IN (SELECT ID FROM "
            "cabernet))"));
        return count && count.value().step().value_or(false) ? count->int64(0) : qint64(-1);
    };
    const struct { const char* table; } cases[] = {{"cabernet"}, {"details"}, {"pictures"}};
    makeOlderCellarWithDetails(1500);
    const QByteArray intact = bytesOf(cellar());
    for (const auto& c : cases) {
        const QString damaged = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        for (const QString& name : filesInFolder()) QFile::remove(file(name));
        ASSERT_TRUE(folder.write(data::kDatabaseFile, intact));
        damageMiddleOfTable(cellar(), damaged);

        const care::CareOutcome outcome = care::RepairCellarDatabase(folder.path());

        ASSERT_TRUE(outcome.succeeded) << outcome.message.toStdString();
        EXPECT_TRUE(outcome.message.startsWith("Your database was damaged and has been rebuilt: "))
            << outcome.message.toStdString();
        EXPECT_TRUE(isSoundCellar(cellar()));
        const struct {
            const char* table;
            QStringList before;
            QStringList after;
        } tables[] = {{"cabernet", original, bottlesIn(cellar())},
                      {"details", details, detailsIn(cellar())},
                      {"pictures", pictures, picturesIn(cellar())}};
        for (const auto& t : tables) {
            SCOPED_TRACE(t.table);
            for (const QString& row : t.after) EXPECT_TRUE(t.before.contains(row));
            if (damaged == QLatin1String(t.table)) {
                EXPECT_GT(t.after.size(), 0);
                EXPECT_LT(t.after.size(), t.before.size());
            } else if (damaged == QLatin1String("cabernet")) {
                // The details and pictures of the bottles lost go with them, since a bottle
                // added later may be given a lost one's ID.
                EXPECT_LT(t.after.size(), t.before.size());
            } else {
                EXPECT_EQ(t.after, t.before);
            }
        }
        EXPECT_EQ(rowsOfLostBottles(), 0);
        EXPECT_EQ(outcome.bottlesLost, damaged == QLatin1String("cabernet"));
    }
}

}  // namespace
}  // namespace vt::test
