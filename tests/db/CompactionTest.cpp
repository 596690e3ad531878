#include <gtest/gtest.h>

#include <QFile>

#include "db/Compaction.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"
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
        ASSERT_SUCCEEDED(db.open(path, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(
            db.exec("CREATE TABLE bottles (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT);"
                    "CREATE INDEX byName ON bottles (Name);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000)"
                    " INSERT INTO bottles SELECT i, 'name ' || i, hex(randomblob(40)) FROM n;"));
    }
    void makeEmptyTarget(const QString& target) {
        Database db;
        ASSERT_SUCCEEDED(db.open(target, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(
            db.exec("CREATE TABLE bottles (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT)"));
    }
    void runSql(const QString& sql) {
        Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec(sql)) << sql.toStdString();
    }
    test::TempFolder folder;
    QString path;
};

TEST_F(EngineCareTest, CompactsIntoANewFileAndRefusesAnExistingOne) {
    {
        Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec("DELETE FROM bottles WHERE ID > 100"));
    }
    EXPECT_SUCCEEDED(compactInto(path, folder.filePath("b.db")));
    EXPECT_LT(QFile(folder.filePath("b.db")).size(), QFile(path).size());
    EXPECT_EQ(*countRows(folder.filePath("b.db"), kCatalog), 100);
    // A name with a quote in it is a bound value, not SQL.
    EXPECT_SUCCEEDED(compactInto(path, folder.filePath("it's.db")));
    EXPECT_TRUE(QFile::exists(folder.filePath("it's.db")));
    EXPECT_TRUE(compactInto(path, folder.filePath("b.db")).failed());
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

// The walk of the pages, on files the engine laid out in every way it may: rows and keys
// too long for one page, free pages left by deleted rows, large and small pages, pages
// kept for auto-vacuum.
TEST_F(EngineCareTest, TheWalkOfThePagesPassesEverySoundLayout) {
    const struct {
        const char* name;
        const char* sql;
    } layouts[] = {
        {"as made", ""},
        {"long rows and keys",
         "UPDATE bottles SET Name = Name || hex(randomblob(3000)) WHERE ID % 7 = 0"},
        {"free pages", "DELETE FROM bottles WHERE ID % 3 <> 0"},
        {"small pages", "PRAGMA page_size = 512; VACUUM"},
        {"large pages", "PRAGMA page_size = 65536; VACUUM"},
        {"auto-vacuum", "PRAGMA auto_vacuum = FULL; VACUUM; DELETE FROM bottles WHERE ID < 50"},
    };
    for (const auto& layout : layouts) {
        runSql(QString::fromLatin1(layout.sql));
        ASSERT_TRUE(checkIntegrity(path, kCatalog, CheckDepth::Pages)->sound) << layout.name;
        const Result<IntegrityReport> walked = checkIntegrity(path, kCatalog, CheckDepth::Trees);
        ASSERT_TRUE(walked);
        EXPECT_TRUE(walked->sound)
            << layout.name << ": " << walked->problems.join(" ").toStdString();
    }
}

// A page of rubbish anywhere (the schema, an index, a row page, a page of a long row's
// overflow) and a file cut short or grown are all found.
TEST_F(EngineCareTest, TheWalkOfThePagesFindsADamagedCopy) {
    runSql("UPDATE bottles SET Note = hex(randomblob(5000)) WHERE ID = 2000");
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray intact = original.readAll();
    original.close();
    const qsizetype pages = intact.size() / 4096;
    const auto rubbishOnPage = [&](qsizetype page) {
        QByteArray bytes = intact;
        bytes.replace((page - 1) * 4096, 4096, QByteArray(4096, '\xA5'));
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } damaged[] = {
        {"the schema's page", rubbishOnPage(1)},
        {"a page in the middle", rubbishOnPage(pages / 2)},
        {"the last page", rubbishOnPage(pages)},
        {"a page of zeros", QByteArray(intact).replace(4096 * 5, 4096, QByteArray(4096, '\0'))},
        {"cut short", intact.left(intact.size() - 4096)},
        {"cut inside a page", intact.left(intact.size() - 100)},
        {"grown by a page", intact + QByteArray(4096, '\0')},
    };
    for (const auto& file : damaged) {
        ASSERT_TRUE(folder.write("copy.db", file.bytes));
        const Result<IntegrityReport> walked =
            checkIntegrity(folder.filePath("copy.db"), kCatalog, CheckDepth::Trees);
        ASSERT_TRUE(walked) << file.name;
        EXPECT_FALSE(walked->sound) << file.name;
        EXPECT_FALSE(walked->problems.isEmpty()) << file.name;
    }
    // Every page of the file, one at a time: what the engine's quick_check finds, the walk
    // finds too. (Neither reads the last page of a long value as more than its bytes.)
    for (qsizetype page = 1; page <= pages; ++page) {
        ASSERT_TRUE(folder.write("copy.db", rubbishOnPage(page)));
        const QString copy = folder.filePath("copy.db");
        const Result<IntegrityReport> checked = checkIntegrity(copy, kCatalog, CheckDepth::Pages);
        const Result<IntegrityReport> walked = checkIntegrity(copy, kCatalog, CheckDepth::Trees);
        ASSERT_TRUE(checked && walked);
        EXPECT_TRUE(checked->sound || !walked->sound) << "page " << page;
    }
}

TEST_F(EngineCareTest, TheWalkCountsTheKeysOfEveryIndexAgainstTheRows) {
    // An index the engine would keep whole, swapped for a partial one behind its back: the
    // file stays sound page by page, but the index lacks most keys.
    runSql(
        "CREATE INDEX byNote ON bottles (Note) WHERE ID < 10;"
        "PRAGMA writable_schema = ON;"
        "UPDATE sqlite_master SET sql = 'CREATE INDEX byNote ON bottles (Note)'"
        " WHERE name = 'byNote';");
    const Result<IntegrityReport> walked = checkIntegrity(path, kCatalog, CheckDepth::Trees);
    ASSERT_TRUE(walked);
    EXPECT_FALSE(walked->sound);
    EXPECT_EQ(walked->problems,
              QStringList{"The index 'byNote' holds 9 keys for the 4000 rows of 'bottles'."});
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
    ASSERT_SUCCEEDED(rescued.open(target));
    Result<Statement> wrong =
        rescued.prepare("SELECT count(*) FROM bottles WHERE Name <> 'name ' || ID");
    ASSERT_TRUE(wrong.value().step().value());
    EXPECT_EQ(wrong->int64(0), 0);
}

TEST_F(EngineCareTest, SalvageWithoutAnIndexSaysMoreMayBeLost) {
    {
        Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec("DROP INDEX byName; VACUUM;"));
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
