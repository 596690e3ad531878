/*
 * Tests addMissingIndexes, which brings a cellar's indexes up to the set cellarIndexNames gives
 * and drops those of earlier versions. Each test works on a cellar file in a temporary folder,
 * usually an older one from writeOlderCellar that starts with only cabernet_winery. Results are
 * judged by the returned IndexUpgrade, by the index names test::indexesOf reports, by the file's
 * bytes before and after, and by the wineries a DataControl reads through several record sources,
 * so that building or dropping indexes never changes what a view shows. Read-only,
 * write-protected, damaged, locked and missing files are each covered.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "support/AsOrdinaryUser.h"
#include "support/OlderCellar.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::data {
namespace {

// A sorted copy of the names, compared as a whole with the list test::indexesOf reports.
QStringList allIndexes() {
    QStringList names = cellarIndexNames();
    names.sort();
    return names;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // Yields empty bytes when the file cannot be opened, so two unreadable reads would compare
    // equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The Winery of every bottle in the order of a record source, read through a data control.
QStringList wineriesInView(const QString& path, const QString& source) {
    db::DataControl control(cellarCatalog());
    db::TextField winery(QStringLiteral("Winery"));
    control.bind(&winery);
    control.setDatabaseName(path);
    control.setRecordSource(source);
    QStringList wineries;
    // A failed refresh gives an empty list, so the callers also check that the list read before
    // the change is not empty.
    if (control.refresh().failed()) return wineries;
    // Reads the bound Winery at each row until eof; the result of moveNext is not checked.
    for (; !control.eof(); (void)control.moveNext()) wineries << winery.text();
    return wineries;
}

void expectOutcome(const db::Result<IndexUpgrade>& upgrade, IndexUpgrade expected) {
    // ASSERT stops before an error result is dereferenced, and prints its message.
    ASSERT_TRUE(upgrade.ok()) << upgrade.error().message.toStdString();
    EXPECT_EQ(*upgrade, expected);
}

class CellarIndexesTest : public ::testing::Test {
public:
    test::TempFolder folder;
    const QString path = folder.filePath(kDatabaseFile);
};

TEST_F(CellarIndexesTest, ANewCellarAndTheSampleCellarHaveEveryIndex) {
    ASSERT_SUCCEEDED(createCellar(path));
    EXPECT_EQ(test::indexesOf(path), allIndexes());

    const QString sample = folder.filePath(QStringLiteral("sample"));
    // The sample is written into a subfolder, so its cellar file is read as Wine.mdb inside it.
    ASSERT_SUCCEEDED(createSampleCellar(sample, 50));
    EXPECT_EQ(test::indexesOf(sample + QStringLiteral("/Wine.mdb")), allIndexes());
}

// The first opening builds them, the views read the same afterwards, and the next opening
// finds nothing to do.
TEST_F(CellarIndexesTest, AnOlderCellarGetsTheIndexesOnceAndKeepsItsBottles) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 300));
    ASSERT_EQ(test::indexesOf(path), QStringList{QStringLiteral("cabernet_winery")});
    // The third source uses double quotes, "*" wildcards and no space before "order"; it must read
    // the same once the indexes exist.
    const QStringList sources = {
        QStringLiteral("SELECT * FROM cabernet ORDER BY Rating Desc"),
        QStringLiteral("SELECT * FROM cabernet ORDER BY Type Asc,Year Desc"),
        QStringLiteral("select * from cabernet where type like \"*Noir*\"order by winery asc")};
    QList<QStringList> before;
    for (const QString& source : sources) before.push_back(wineriesInView(path, source));

    int longWork = 0;
    // Counts how often the long-work notice is given; for 300 bottles none is expected.
    const auto noticeLongWork = [&longWork] { ++longWork; };
    expectOutcome(addMissingIndexes(path, noticeLongWork), IndexUpgrade::Added);
    EXPECT_EQ(test::indexesOf(path), allIndexes());
    EXPECT_EQ(longWork, 0) << "a small cellar is indexed in a moment";
    for (qsizetype i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].toStdString());
        EXPECT_EQ(wineriesInView(path, sources[i]), before[i]);
        EXPECT_FALSE(before[i].isEmpty());
    }

    // Comparing the bytes shows that a second run finding nothing missing writes nothing at all.
    const QByteArray indexed = fileBytes(path);
    expectOutcome(addMissingIndexes(path, noticeLongWork), IndexUpgrade::NothingMissing);
    EXPECT_EQ(fileBytes(path), indexed);
}

// The version before kept a descending twin of every order index and a winery index of its
// own. They go at the next opening, the views read as before, and an index the user made
// with another tool stays.
TEST_F(CellarIndexesTest, IndexesOfEarlierVersionsThatServeNoMoreAreDropped) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 300));
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path));
        // Adds the descending twins and winery index of the earlier version, plus my_comments,
        // which stands for an index made by the user.
        ASSERT_SUCCEEDED(
            db.exec(QStringLiteral("CREATE INDEX cabernet_winery_desc ON cabernet (Winery DESC);"
                                   "CREATE INDEX cabernet_type_desc ON cabernet (Type DESC);"
                                   "CREATE INDEX cabernet_year_desc ON cabernet (Year DESC);"
                                   "CREATE INDEX cabernet_cost_desc ON cabernet (Cost DESC);"
                                   "CREATE INDEX cabernet_rating_desc ON cabernet (Rating DESC);"
                                   "CREATE INDEX cabernet_cellar_desc ON cabernet (Cellar DESC);"
                                   "CREATE INDEX cabernet_mature_desc ON cabernet (Mature DESC);"
                                   "CREATE INDEX my_comments ON cabernet (Comments);")));
    }
    const QString source = QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Desc");
    const QStringList before = wineriesInView(path, source);

    expectOutcome(addMissingIndexes(path), IndexUpgrade::Added);
    // my_comments stays while the earlier version's indexes go, so the expected names are the full
    // set plus that one.
    QStringList expected = allIndexes() << QStringLiteral("my_comments");
    expected.sort();
    EXPECT_EQ(test::indexesOf(path), expected);
    EXPECT_EQ(wineriesInView(path, source), before);
    EXPECT_EQ(before.size(), 300);
    expectOutcome(addMissingIndexes(path), IndexUpgrade::NothingMissing);
}

TEST_F(CellarIndexesTest, ALargeCellarSaysFirstThatItWillTakeAWhile) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 10));
    ASSERT_SUCCEEDED(test::growCellarFile(path));
    // The file is grown past 8 MiB so that the notice is given, since its 10 bottles alone would
    // make a small file.
    ASSERT_GT(QFileInfo(path).size(), 8 * 1024 * 1024);
    int longWork = 0;
    const auto noticeLongWork = [&] {
        ++longWork;
        // Inside the notice only cabernet_winery exists yet, which shows that the notice comes
        // before any index is built.
        EXPECT_EQ(test::indexesOf(path).size(), 1) << "told before the work, not after";
    };
    expectOutcome(addMissingIndexes(path, noticeLongWork), IndexUpgrade::Added);
    EXPECT_EQ(longWork, 1);
}

TEST_F(CellarIndexesTest, AReadOnlyCellarIsLeftAsItIsAndStillOpens) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 20));
    const QByteArray before = fileBytes(path);
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path, db::Database::OpenMode::ExistingReadOnly));
        // Opened read-only, the database gets the ReadOnly outcome and its file is left byte for
        // byte.
        expectOutcome(addMissingIndexes(db), IndexUpgrade::ReadOnly);
    }
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(wineriesInView(path, kDefaultView).size(), 20);
}

// A write-protected file opens read-only even when asked for writing. The superuser may
// write any file, so the owner of the file is shown it.
TEST_F(CellarIndexesTest, AWriteProtectedFileIsLeftAsItIs) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 20));
    // Only read permission is left for the owner and group, and the folder is handed to an
    // ordinary user below.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    ASSERT_TRUE(test::giveToOrdinaryUser(folder.path()));
    const QByteArray before = fileBytes(path);
    test::asOrdinaryUser([&] {
        // The test is skipped when the file still reads as writable for this user, as it would for
        // the superuser.
        if (QFileInfo(path).isWritable()) GTEST_SKIP() << "permissions do not bind this user";
        expectOutcome(addMissingIndexes(path), IndexUpgrade::ReadOnly);
    });
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(CellarIndexesTest, ADamagedCellarIsLeftForRepair) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 300));
    QByteArray bytes = fileBytes(path);
    const qsizetype page = 4096;
    // The file must exceed ten pages so that the page overwritten eight pages in lies inside it.
    ASSERT_GT(bytes.size(), 10 * page);
    bytes.replace(8 * page, page, QByteArray(page, '\xab'));  // a page of the bottles
    ASSERT_TRUE(folder.write(kDatabaseFile, bytes));

    expectOutcome(addMissingIndexes(path), IndexUpgrade::Damaged);
    // The damaged file is left exactly as written, for a repair to work on.
    EXPECT_EQ(fileBytes(path), bytes);
}

// Another program writing the cellar holds it locked: the indexes wait for a later opening.
TEST_F(CellarIndexesTest, ALockedCellarIsLeftAsItWasAndIndexedLater) {
    ASSERT_SUCCEEDED(test::writeOlderCellar(path, 20));
    db::Database other;
    ASSERT_SUCCEEDED(other.open(path));
    // BEGIN IMMEDIATE takes the write lock, so the upgrade cannot write and fails.
    ASSERT_SUCCEEDED(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    EXPECT_FALSE(addMissingIndexes(path).ok());
    ASSERT_SUCCEEDED(other.exec(QStringLiteral("ROLLBACK")));
    // After the failure only the original index exists, so nothing was half built; a later run
    // then adds them all.
    EXPECT_EQ(test::indexesOf(path), QStringList{QStringLiteral("cabernet_winery")});

    expectOutcome(addMissingIndexes(path), IndexUpgrade::Added);
}

TEST_F(CellarIndexesTest, AMissingFileIsReportedAndNotMade) {
    EXPECT_FALSE(addMissingIndexes(path).ok());
    // The failed call must not leave a new file at the path.
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
}  // namespace vt::data
