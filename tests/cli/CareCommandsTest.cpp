/*
 * Drives the care commands of vintrove-cli (check, compact, repair, backup and restore) through
 * runCli against a fresh 1500-bottle sample cellar in each test, then reads the results back from
 * the printed outcome and from the cellar file itself. Helpers overwrite whole 4096-byte stretches
 * of the file, run raw SQL through db::Database, and count bottles read-only. The exit status
 * carries the verdict: 0 for done, 1 for a cellar found wrong or a step that failed, 2 for a
 * refusal or a usage error. Later tests cover a second program on the same file, a crash journal,
 * symbolic links, a folder name with a trailing space and files that only resemble a cellar.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// Gives empty bytes when the file cannot be opened, so a missing file and an empty one compare
// equal here.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens an existing file read-only, so counting never creates or changes a cellar; -1 means the
// file could not be opened or counted, which no real count can equal.
qint64 bottlesIn(const QString& path) {
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly).failed()) return -1;
    db::Result<db::Statement> count = db.prepare("SELECT count(*) FROM cabernet");
    if (!count || !count.value().step()) return -1;
    return count->int64(0);
}

// Pages are numbered from 1 and taken as 4096 bytes, so page 20 covers bytes 77824 to 81919; the
// whole stretch is overwritten with one repeated byte value.
void damagePage(const QString& path, int page) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page - 1) * 4096));
    file.write(QByteArray(4096, '\x33'));
}

// Opens in Create mode, so it also makes a new database file where the path holds none, which the
// not-a-cellar test below relies on.
void runSql(const QString& path, const QString& sql) {
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path, db::Database::OpenMode::Create));
    ASSERT_SUCCEEDED(db.exec(sql));
}

class CareCommandsTest : public ::testing::Test {
public:
    // Each test starts from its own temporary folder holding a sample cellar of 1500 bottles; the
    // counts asserted below rely on that number.
    void SetUp() override { ASSERT_SUCCEEDED(data::createSampleCellar(folder.path(), 1500)); }
    QString cellar() const { return folder.filePath("Wine.mdb"); }
    test::TempFolder folder;
};

TEST_F(CareCommandsTest, CheckSaysSoundOrDamagedByItsStatus) {
    Outcome sound = runCli({"check", folder.path()});
    EXPECT_EQ(sound.exitCode, 0);
    EXPECT_TRUE(sound.out.contains("is sound")) << sound.out.toStdString();

    damagePage(cellar(), 20);
    Outcome damaged = runCli({"check", folder.path()});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_TRUE(damaged.out.contains("is damaged")) << damaged.out.toStdString();
    // More than one newline means the verdict is followed by at least one line saying what is
    // wrong.
    EXPECT_GT(damaged.out.count('\n'), 1) << "what is wrong follows";
}

TEST_F(CareCommandsTest, CheckNamesAnotherProgramsTableWhereTheProgramKeepsItsOwn) {
    const struct {
        const char* sql;
        const char* said;
    } cases[] = {
        {"DROP TABLE consumed; CREATE TABLE consumed (What TEXT)",
         "The table 'consumed' is not the drinking history"},
        {"DROP TABLE pictures; CREATE TABLE pictures (What TEXT)",
         "The table 'pictures' is not the bottles' pictures"},
    };
    // The sound file is kept in memory and written back before each case, so the second case does
    // not start from the first one's altered table.
    const QByteArray sound = bytesOf(cellar());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        ASSERT_TRUE(folder.write("Wine.mdb", sound));
        // Each case swaps one of the program's tables for a one-column table of the same name, and
        // check must name that table.
        runSql(cellar(), c.sql);
        Outcome check = runCli({"check", folder.path()});
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_TRUE(check.out.contains(c.said)) << check.out.toStdString();
    }
}

TEST_F(CareCommandsTest, RefusesAMissingCellarOrFolderWithStatusTwo) {
    test::TempFolder empty;
    for (const char* command : {"check", "compact", "repair", "backup"}) {
        // An existing folder without a cellar is reported as missing, a folder that does not exist
        // as not existing, both with status 2.
        Outcome missing = runCli({command, empty.path()});
        EXPECT_EQ(missing.exitCode, 2) << command;
        EXPECT_TRUE(missing.err.contains("is missing")) << missing.err.toStdString();
        Outcome noFolder = runCli({command, empty.filePath("nowhere")});
        EXPECT_EQ(noFolder.exitCode, 2);
        EXPECT_TRUE(noFolder.err.contains("does not exist"));
    }
    // No command may create a cellar, a backup or anything else in the empty folder while
    // refusing.
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
    // restore without --from, and backup with an option it does not take, are usage errors.
    EXPECT_EQ(runCli({"restore", folder.path()}).exitCode, 2);
    EXPECT_EQ(runCli({"backup", folder.path(), "--into", "x"}).exitCode, 2);
}

TEST_F(CareCommandsTest, CompactAndRepairASoundCellar) {
    Outcome compact = runCli({"compact", folder.path()});
    EXPECT_EQ(compact.exitCode, 0) << compact.err.toStdString();
    EXPECT_EQ(compact.out, "Any wasted space that existed in your database has been removed.\n");
    Outcome repair = runCli({"repair", folder.path()});
    EXPECT_EQ(repair.exitCode, 0);
    EXPECT_EQ(repair.out,
              "Any problems that may have existed in your database have been successfully "
              "repaired.\n");
    // Neither compact nor repair may lose a bottle of a sound cellar.
    EXPECT_EQ(bottlesIn(cellar()), 1500);
}

TEST_F(CareCommandsTest, RepairOfADamagedCellarSaysWhatWasLost) {
    // Six pages in a row, 20 to 25, are overwritten, so repair meets rows it cannot read.
    for (int page = 20; page < 26; ++page) damagePage(cellar(), page);
    Outcome repair = runCli({"repair", folder.path()});
    EXPECT_EQ(repair.exitCode, 1);
    EXPECT_TRUE(repair.out.contains("could not be read")) << repair.out.toStdString();
    // After repair the cellar passes check, while the damaged original stays beside it under a
    // name starting with 'Wine-damaged-'.
    EXPECT_TRUE(repair.out.contains("The damaged file has been kept as 'Wine-damaged-"));
    EXPECT_EQ(runCli({"check", folder.path()}).exitCode, 0);
}

TEST_F(CareCommandsTest, BackupToAFolderAndRestoreFromIt) {
    test::TempFolder stick;
    // A backup with --to lands as winebak.mdb in the cellar's folder and as a copy in the given
    // folder, each holding all 1500 bottles.
    Outcome backup = runCli({"backup", folder.path(), "--to", stick.path()});
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(bottlesIn(folder.filePath("winebak.mdb")), 1500);
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), 1500);

    // With the cellar removed, restore must work with nothing in place, taking the copy from the
    // other folder.
    ASSERT_TRUE(QFile::remove(cellar()));
    Outcome restore = runCli({"restore", folder.path(), "--from", stick.filePath("winebak.mdb")});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(bottlesIn(cellar()), 1500);
}

TEST_F(CareCommandsTest, RestoreRefusesADamagedOrMissingBackupAndChangesNothing) {
    ASSERT_EQ(runCli({"backup", folder.path()}).exitCode, 0);
    // Overwriting page 1 spoils the backup from its first byte; both this and a backup that does
    // not exist are refused with status 2, and the cellar keeps every byte.
    damagePage(folder.filePath("winebak.mdb"), 1);
    const QByteArray before = bytesOf(cellar());
    Outcome damaged = runCli({"restore", folder.path(), "--from", folder.filePath("winebak.mdb")});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_TRUE(damaged.err.contains("Your database has not been changed."));
    Outcome missing = runCli({"restore", folder.path(), "--from", folder.filePath("none.mdb")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(bytesOf(cellar()), before);
}

// Beside another program on the same cellar, after a crash, on linked files, and on cellar
// files that came from elsewhere.

TEST_F(CareCommandsTest, ACareCommandRefusesWhileAnotherProgramWritesAndItsBottleIsKept) {
    // The backup is made first so that restore below has a file to read.
    ASSERT_EQ(runCli({"backup", folder.path()}).exitCode, 0);
    db::Database other;
    ASSERT_SUCCEEDED(other.open(cellar()));
    // BEGIN IMMEDIATE takes the write lock, and the inserted bottle stays uncommitted while both
    // commands run.
    ASSERT_SUCCEEDED(
        other.exec("BEGIN IMMEDIATE; INSERT INTO cabernet (Winery) VALUES ('Opus One')"));
    const QList<QStringList> commands = {
        {"compact", folder.path()},
        {"restore", folder.path(), "--from", folder.filePath("winebak.mdb")}};
    for (const QStringList& command : commands) {
        const Outcome outcome = runCli(command);
        EXPECT_EQ(outcome.exitCode, 2) << command.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains("is in use by another program"))
            << outcome.err.toStdString();
    }
    EXPECT_SUCCEEDED(other.exec("COMMIT"));
    other.close();
    // Once the other program commits, its bottle is in the cellar: the 1500 plus the one inserted
    // give 1501.
    EXPECT_EQ(bottlesIn(cellar()), 1501);
    // Only the cellar and its backup remain, so the refused commands left no journal or temporary
    // file behind.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files);
    EXPECT_EQ(left, (QStringList{"Wine.mdb", "winebak.mdb"}));
}

// A program killed mid-write leaves a journal that only a writable connection rolls back.
TEST_F(CareCommandsTest, EveryCommandWorksAfterAProgramWasKilledMidWrite) {
    test::TempFolder crashed;
    {
        db::Database writer;
        ASSERT_SUCCEEDED(writer.open(cellar()));
        // A cache of two pages makes SQLite spill changed pages into the file before commit, so
        // the copies taken mid-transaction are a half-written file with a live journal.
        ASSERT_SUCCEEDED(
            writer.exec("PRAGMA cache_size = 2; BEGIN IMMEDIATE;"
                        "UPDATE cabernet SET Comments = hex(randomblob(300))"));
        // What the disk holds at the moment of the kill: the file half written and its journal.
        ASSERT_TRUE(QFile::copy(cellar(), crashed.filePath("Wine.mdb")));
        ASSERT_TRUE(QFile::copy(cellar() + "-journal", crashed.filePath("Wine.mdb-journal")));
    }
    // Reading commands run first, then check and compact, all on the crashed copy; each must
    // succeed.
    const QList<QStringList> commands = {
        {"query", crashed.path(), "select * from cabernet order by winery"},
        {"find", crashed.path(), "--winery", "A"},
        {"check", crashed.path()},
        {"compact", crashed.path()}};
    for (const QStringList& command : commands) {
        const Outcome outcome = runCli(command);
        EXPECT_EQ(outcome.exitCode, 0)
            << command.join(' ').toStdString() << ": " << outcome.err.toStdString();
    }
    // Every bottle is still there and the journal is gone once the commands have run.
    EXPECT_EQ(bottlesIn(crashed.filePath("Wine.mdb")), 1500);
    EXPECT_FALSE(QFile::exists(crashed.filePath("Wine.mdb-journal")));
}

TEST_F(CareCommandsTest, LinkedCellarAndBackupStayLinksAndTheirFilesAreReplaced) {
    test::TempFolder elsewhere;
    // The real cellar moves to another folder and a symbolic link takes its place; the backup
    // later gets the same treatment.
    ASSERT_TRUE(QFile::rename(cellar(), elsewhere.filePath("Wine.mdb")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("Wine.mdb"), cellar()));
    ASSERT_EQ(runCli({"backup", folder.path()}).exitCode, 0);
    ASSERT_TRUE(QFile::rename(folder.filePath("winebak.mdb"), elsewhere.filePath("winebak.mdb")));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("winebak.mdb"), folder.filePath("winebak.mdb")));
    // This leaves 200 bottles, the count the redone backup must show.
    runSql(cellar(), "DELETE FROM cabernet WHERE ID > 200");

    // compact and backup must write through the links into the files elsewhere, leaving the links
    // as links.
    EXPECT_EQ(runCli({"compact", folder.path()}).exitCode, 0);
    EXPECT_EQ(runCli({"backup", folder.path()}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(cellar()).isSymLink());
    EXPECT_TRUE(QFileInfo(folder.filePath("winebak.mdb")).isSymLink());
    EXPECT_EQ(bottlesIn(elsewhere.filePath("winebak.mdb")), 200);

    const Outcome restore =
        runCli({"restore", folder.path(), "--from", elsewhere.filePath("winebak.mdb")});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_TRUE(QFileInfo(cellar()).isSymLink());
    EXPECT_EQ(bottlesIn(elsewhere.filePath("Wine.mdb")), 200);
    // elsewhere holds only the two real files afterwards, so nothing was left beside the link
    // targets.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files),
              (QStringList{"Wine.mdb", "winebak.mdb"}));
}

TEST_F(CareCommandsTest, FolderIsUsedExactlyAsGiven) {
    // "c" and "c " differ only by a trailing space; a command that trimmed its folder argument
    // would act on the wrong cellar.
    test::TempFolder parent;
    ASSERT_TRUE(QDir().mkpath(parent.filePath("c")));
    ASSERT_TRUE(QDir().mkpath(parent.filePath("c ")));
    ASSERT_SUCCEEDED(data::createSampleCellar(parent.filePath("c"), 5));
    ASSERT_SUCCEEDED(data::createSampleCellar(parent.filePath("c ") + "/", 7));
    const Outcome restore = runCli({"restore", parent.filePath("c "), "--from", cellar()});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    // restore into "c " leaves the 5 bottles of "c" alone and gives "c " the fixture's 1500 in
    // place of its 7.
    EXPECT_EQ(bottlesIn(parent.filePath("c/Wine.mdb")), 5);
    EXPECT_EQ(bottlesIn(parent.filePath("c /Wine.mdb")), 1500);
    const Outcome query = runCli({"query", parent.filePath("c "), "select * from cabernet"});
    // The restored copy must print exactly what the fixture's cellar prints.
    EXPECT_EQ(query.out, runCli({"query", folder.path(), "select * from cabernet"}).out);
}

TEST_F(CareCommandsTest, AFileThatIsNoCellarIsNeverRestoredOrRepairedAndCheckSaysWhy) {
    test::TempFolder other;
    const QString notACellar = other.filePath("x.mdb");
    // A database whose only table is cabernet with the single column x, made outside any cellar
    // folder.
    runSql(notACellar, "CREATE TABLE cabernet(x)");
    const QByteArray before = bytesOf(cellar());
    const Outcome restore = runCli({"restore", folder.path(), "--from", notACellar});
    EXPECT_EQ(restore.exitCode, 2);
    // restore refuses it with status 2 and names the missing column Winery.
    EXPECT_TRUE(restore.err.contains("has no column 'Winery'")) << restore.err.toStdString();

    // A table of two columns, and one whose ID is no key: duplicate, text and missing IDs.
    const struct {
        const char* schema;
        const char* differs;
    } cases[] = {
        {"CREATE TABLE cabernet (ID INTEGER PRIMARY KEY, Winery TEXT)", "has no column 'Type'"},
        {"CREATE TABLE cabernet (ID, Type, Winery, Year, Appelation, PurchasePlace, Cost, "
         "Stock, PDate, value, TasteLocation, Comments, Rating, Mature, Cellar, TotalCost, "
         "TotalValue); INSERT INTO cabernet (ID, Winery) VALUES (1, 'a'), (1, 'b'), ('x', 'c'), "
         "(NULL, 'd')",
         "The column 'ID' of the table 'cabernet' is not its INTEGER PRIMARY KEY."},
    };
    // Each case gets its own folder, so check and repair meet only that schema.
    for (const auto& c : cases) {
        test::TempFolder odd;
        runSql(odd.filePath("Wine.mdb"), c.schema);
        const Outcome check = runCli({"check", odd.path()});
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_TRUE(check.out.contains("is not a cellar database")) << check.out.toStdString();
        EXPECT_TRUE(check.out.contains(c.differs)) << check.out.toStdString();
        // repair refuses with status 2 and does not rebuild a file that is no cellar.
        const Outcome repair = runCli({"repair", odd.path()});
        EXPECT_EQ(repair.exitCode, 2) << repair.out.toStdString();
        EXPECT_TRUE(repair.err.contains("cannot be repaired")) << repair.err.toStdString();
    }
    // None of the refused steps touched the fixture's cellar.
    EXPECT_EQ(bytesOf(cellar()), before);
}

TEST_F(CareCommandsTest, AHostileTriggerNeverRunsAndAMissingColumnIsNoText) {
    // The trigger would delete every other bottle after any update of cabernet; the update below
    // changes one bottle, and the count of 1500 afterwards shows the trigger did not run.
    runSql(cellar(),
           "CREATE TRIGGER wipe AFTER UPDATE ON cabernet BEGIN DELETE FROM cabernet WHERE ID <> "
           "NEW.ID; END");
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar()));
        ASSERT_SUCCEEDED(db.exec("UPDATE cabernet SET Stock = 3 WHERE ID = 1"));
        // Once a missing column read as the text of its name.
        EXPECT_FALSE(db.prepare("SELECT \"NoSuchColumn\" FROM cabernet").ok());
    }
    EXPECT_EQ(bottlesIn(cellar()), 1500);
}

TEST_F(CareCommandsTest, StoredQueriesAreTheProgramsOwn) {
    // The replacement TotalStock counts upward with no limit, so running it would never finish;
    // query refuses it by name with status 1.
    runSql(cellar(),
           "DROP VIEW TotalStock; CREATE VIEW TotalStock AS WITH RECURSIVE n(i) AS (SELECT 1 "
           "UNION ALL SELECT i + 1 FROM n) SELECT sum(i) AS \"Total Stock\" FROM n");
    const Outcome query = runCli({"query", folder.path(), "TotalStock"});
    EXPECT_EQ(query.exitCode, 1);
    EXPECT_TRUE(query.err.contains("The stored query 'TotalStock' is not the program's own."))
        << query.err.toStdString();
    const Outcome check = runCli({"check", folder.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains("The stored query 'TotalStock' is not the program's own."));

    // After compact both check and query succeed, so compact puts the program's own view back.
    EXPECT_EQ(runCli({"compact", folder.path()}).exitCode, 0);
    EXPECT_EQ(runCli({"check", folder.path()}).exitCode, 0);
    EXPECT_EQ(runCli({"query", folder.path(), "TotalStock"}).exitCode, 0);

    // With totalcost dropped, repair succeeds and check passes again, so repair restores a missing
    // stored query.
    runSql(cellar(), "DROP VIEW totalcost");
    EXPECT_EQ(runCli({"repair", folder.path()}).exitCode, 0);
    EXPECT_EQ(runCli({"check", folder.path()}).exitCode, 0);
}

TEST_F(CareCommandsTest, BackupToNoFolderIsAUsageErrorAndAFailedCopySaysWhatWasDone) {
    // An empty --to is a usage error and no backup is made at all.
    const Outcome empty = runCli({"backup", folder.path(), "--to", ""});
    EXPECT_EQ(empty.exitCode, 2);
    EXPECT_TRUE(empty.err.startsWith("usage:")) << empty.err.toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath("winebak.mdb")));

    // The cellar file stands where a folder is expected, so the copy cannot be made there.
    const QString notAFolder = folder.filePath("Wine.mdb");
    const Outcome failed = runCli({"backup", folder.path(), "--to", notAFolder});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.out.contains("has been backed up to")) << failed.out.toStdString();
    EXPECT_TRUE(failed.err.contains("The backup could not be copied to"))
        << failed.err.toStdString();
    // The backup in the cellar's folder is made and complete although copying it onward failed,
    // which is why stdout still reports it.
    EXPECT_EQ(bottlesIn(folder.filePath("winebak.mdb")), 1500);
}

}  // namespace
}  // namespace vt::cli
