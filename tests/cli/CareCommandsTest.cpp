#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 bottlesIn(const QString& path) {
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly)) return -1;
    db::Result<db::Statement> count = db.prepare("SELECT count(*) FROM cabernet");
    if (!count || !count.value().step()) return -1;
    return count->int64(0);
}

void damagePage(const QString& path, int page) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page - 1) * 4096));
    file.write(QByteArray(4096, '\x33'));
}

class CareCommandsTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_FALSE(data::createSampleCellar(folder.path(), 1500)); }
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
    EXPECT_GT(damaged.out.count('\n'), 1) << "what is wrong follows";
}

TEST_F(CareCommandsTest, RefusesAMissingCellarOrFolderWithStatusTwo) {
    test::TempFolder empty;
    for (const char* command : {"check", "compact", "repair", "backup"}) {
        Outcome missing = runCli({command, empty.path()});
        EXPECT_EQ(missing.exitCode, 2) << command;
        EXPECT_TRUE(missing.err.contains("is missing")) << missing.err.toStdString();
        Outcome noFolder = runCli({command, empty.filePath("nowhere")});
        EXPECT_EQ(noFolder.exitCode, 2);
        EXPECT_TRUE(noFolder.err.contains("does not exist"));
    }
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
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
    EXPECT_EQ(bottlesIn(cellar()), 1500);
}

TEST_F(CareCommandsTest, RepairOfADamagedCellarSaysWhatWasLost) {
    for (int page = 20; page < 26; ++page) damagePage(cellar(), page);
    Outcome repair = runCli({"repair", folder.path()});
    EXPECT_EQ(repair.exitCode, 1);
    EXPECT_TRUE(repair.out.contains("could not be read")) << repair.out.toStdString();
    EXPECT_TRUE(repair.out.contains("The damaged file has been kept as 'Wine-damaged-"));
    EXPECT_EQ(runCli({"check", folder.path()}).exitCode, 0);
}

TEST_F(CareCommandsTest, BackupToAFolderAndRestoreFromIt) {
    test::TempFolder stick;
    Outcome backup = runCli({"backup", folder.path(), "--to", stick.path()});
    EXPECT_EQ(backup.exitCode, 0) << backup.err.toStdString();
    EXPECT_EQ(bottlesIn(folder.filePath("winebak.mdb")), 1500);
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), 1500);

    ASSERT_TRUE(QFile::remove(cellar()));
    Outcome restore = runCli({"restore", folder.path(), "--from", stick.filePath("winebak.mdb")});
    EXPECT_EQ(restore.exitCode, 0) << restore.err.toStdString();
    EXPECT_EQ(bottlesIn(cellar()), 1500);
}

TEST_F(CareCommandsTest, RestoreRefusesADamagedOrMissingBackupAndChangesNothing) {
    ASSERT_EQ(runCli({"backup", folder.path()}).exitCode, 0);
    damagePage(folder.filePath("winebak.mdb"), 1);
    const QByteArray before = bytesOf(cellar());
    Outcome damaged = runCli({"restore", folder.path(), "--from", folder.filePath("winebak.mdb")});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_TRUE(damaged.err.contains("Your database has not been changed."));
    Outcome missing = runCli({"restore", folder.path(), "--from", folder.filePath("none.mdb")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(bytesOf(cellar()), before);
}

}  // namespace
}  // namespace vt::cli
