#include <gtest/gtest.h>

#include <QFile>

#include "db/Compaction.h"
#include "db/Sqlite.h"
#include "support/TempFolder.h"

namespace vt::db {
namespace {

const Catalog kCatalog{"bottles", "ID", {"Name", "Note"}, {}, {}};

// A small database of its own, so the engine's part is tested without the cellar.
class EngineCareTest : public ::testing::Test {
public:
    void SetUp() override {
        path = folder.filePath("a.db");
        Database db;
        ASSERT_FALSE(db.open(path, Database::OpenMode::Create));
        ASSERT_FALSE(
            db.exec("CREATE TABLE bottles (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT);"
                    "CREATE INDEX byName ON bottles (Name);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                    " INSERT INTO bottles SELECT i, 'name ' || i, hex(randomblob(40)) FROM n;"));
    }
    void makeEmptyTarget(const QString& target) {
        Database db;
        ASSERT_FALSE(db.open(target, Database::OpenMode::Create));
        ASSERT_FALSE(
            db.exec("CREATE TABLE bottles (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT)"));
    }
    test::TempFolder folder;
    QString path;
};

TEST_F(EngineCareTest, CompactsIntoANewFileAndRefusesAnExistingOne) {
    {
        Database db;
        ASSERT_FALSE(db.open(path));
        ASSERT_FALSE(db.exec("DELETE FROM bottles WHERE ID > 100"));
    }
    EXPECT_FALSE(compactInto(path, folder.filePath("b.db")));
    EXPECT_LT(QFile(folder.filePath("b.db")).size(), QFile(path).size());
    EXPECT_EQ(*countRows(folder.filePath("b.db"), kCatalog), 100);
    // A name with a quote in it is a bound value, not SQL.
    EXPECT_FALSE(compactInto(path, folder.filePath("it's.db")));
    EXPECT_TRUE(QFile::exists(folder.filePath("it's.db")));
    EXPECT_TRUE(compactInto(path, folder.filePath("b.db")));
}

TEST_F(EngineCareTest, CheckTellsSoundDamagedAndMissing) {
    const Result<IntegrityReport> sound = checkIntegrity(path, kCatalog);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->sound);
    EXPECT_FALSE(checkIntegrity(path, Catalog{"cabernet", "ID", {}, {}, {}})->sound);

    const Result<IntegrityReport> missing = checkIntegrity(folder.filePath("none.db"), kCatalog);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ErrFileNotFound);

    ASSERT_TRUE(folder.write("text.db", QByteArray(8192, 'x')));
    const Result<IntegrityReport> notADatabase =
        checkIntegrity(folder.filePath("text.db"), kCatalog);
    ASSERT_TRUE(notADatabase);
    EXPECT_FALSE(notADatabase->sound);
    EXPECT_FALSE(notADatabase->problems.isEmpty());
}

TEST_F(EngineCareTest, SalvageSavesEveryRowOffTheDamagedPages) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(4096 * 20));
    file.write(QByteArray(4096 * 2, '\x5A'));
    file.close();
    ASSERT_FALSE(checkIntegrity(path, kCatalog)->sound);

    const QString target = folder.filePath("rescued.db");
    makeEmptyTarget(target);
    const Result<SalvageCount> count = salvageRows(path, target, kCatalog);
    ASSERT_TRUE(count) << count.error().message.toStdString();
    EXPECT_GT(count->unreadable, 0);
    EXPECT_EQ(count->saved + count->unreadable, 4000);
    EXPECT_FALSE(count->moreMayBeLost);
    EXPECT_EQ(*countRows(target, kCatalog), count->saved);
    Database rescued;
    ASSERT_FALSE(rescued.open(target));
    Result<Statement> wrong =
        rescued.prepare("SELECT count(*) FROM bottles WHERE Name <> 'name ' || ID");
    ASSERT_TRUE(wrong.value().step().value());
    EXPECT_EQ(wrong->int64(0), 0);
}

TEST_F(EngineCareTest, SalvageWithoutAnIndexSaysMoreMayBeLost) {
    {
        Database db;
        ASSERT_FALSE(db.open(path));
        ASSERT_FALSE(db.exec("DROP INDEX byName; VACUUM;"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(4096 * 10));
    file.write(QByteArray(4096, '\x5A'));
    file.close();
    const QString target = folder.filePath("rescued.db");
    makeEmptyTarget(target);
    const Result<SalvageCount> count = salvageRows(path, target, kCatalog);
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->moreMayBeLost);
    EXPECT_GT(count->saved, 3800);
    EXPECT_LT(count->saved, 4000);
}

}  // namespace
}  // namespace vt::db
