#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <csignal>

#include "CareFixture.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"
#include "support/FaultyFileOps.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;

// Each operation is stopped at every change it makes to the disk in turn: that change
// and every one after it fail, as if the program died there. Afterwards the folder must
// still hold a complete cellar, the one from before or the one the operation meant to
// leave, and the operation must succeed when run again.
class CrashSafetyTest : public CareTest {
public:
    using Operation = std::function<bool(platform::FileOps&)>;

    // Runs `operation` stopped at change 1, 2, ... until it runs through, with `prepare`
    // making the starting folder afresh each time and `check` judging the folder after.
    void stopAtEveryChange(const std::function<void()>& prepare, const Operation& operation,
                           const std::function<void(int)>& check) {
        for (int stop = 1;; ++stop) {
            ASSERT_LT(stop, 60) << "the operation never ran through";
            prepare();
            FaultyFileOps files;
            files.failCalls(stop, 1000, platform::DiskCondition::NotReady);
            const bool succeeded = operation(files);
            check(stop);
            if (files.changingCalls() < stop) {
                EXPECT_TRUE(succeeded)
                    << "at the end, after " << files.changingCalls() << " changes";
                // Every replacement writes, syncs and renames at the least.
                EXPECT_GE(files.changingCalls(), 3) << files.log().join(' ').toStdString();
                return;
            }
            platform::SystemFileOps healthy;
            EXPECT_TRUE(operation(healthy)) << "run again after the stop at change " << stop;
            check(stop);
        }
    }

    void resetFolder() {
        for (const QString& name : filesInFolder()) QFile::remove(file(name));
    }

    void expectCellar(const QStringList& either, const QStringList& orElse, int stop) {
        const QStringList now = bottlesIn(cellar());
        EXPECT_TRUE(now == either || now == orElse)
            << "stopped at change " << stop << ": " << now.size() << " bottles";
        EXPECT_TRUE(isSoundCellar(cellar())) << "stopped at change " << stop;
    }
};

TEST_F(CrashSafetyTest, Compaction) {
    makeCellar(300);
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID % 3 = 0"));
    const QStringList kept = bottlesIn(cellar());
    const QByteArray start = bytesOf(cellar());
    stopAtEveryChange(
        [&] {
            resetFolder();
            ASSERT_TRUE(folder.write("Wine.mdb", start));
        },
        [&](platform::FileOps& files) {
            return care::CompactCellarDatabase(folder.path(), files).succeeded;
        },
        [&](int stop) { expectCellar(kept, kept, stop); });
}

TEST_F(CrashSafetyTest, Backup) {
    makeCellar(120);
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    const QByteArray oldBackup = bytesOf(file("winebak.mdb"));
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 100"));
    const QByteArray start = bytesOf(cellar());
    const QStringList now = bottlesIn(cellar());
    stopAtEveryChange(
        [&] {
            resetFolder();
            ASSERT_TRUE(folder.write("Wine.mdb", start));
            ASSERT_TRUE(folder.write("winebak.mdb", oldBackup));
        },
        [&](platform::FileOps& files) { return !care::WriteBackup(folder.path(), files); },
        [&](int stop) {
            EXPECT_EQ(bytesOf(cellar()), start) << "stopped at change " << stop;
            const QStringList backup = bottlesIn(file("winebak.mdb"));
            EXPECT_TRUE(backup == original || backup == now) << "stopped at change " << stop;
        });
}

TEST_F(CrashSafetyTest, RestoreFromTheFolderAndFromTheDrive) {
    makeCellar(80);
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 50"));
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    const QByteArray backup = bytesOf(file("winebak.mdb"));
    const QStringList backedUp = bottlesIn(file("winebak.mdb"));
    TempFolder stick;
    ASSERT_TRUE(stick.write("winebak.mdb", backup));
    const QByteArray start = bytesOf(cellar());
    const QStringList before = bottlesIn(cellar());
    for (const QString& source : {folder.filePath("winebak.mdb"), stick.filePath("winebak.mdb")}) {
        stopAtEveryChange(
            [&] {
                resetFolder();
                ASSERT_TRUE(folder.write("Wine.mdb", start));
                ASSERT_TRUE(folder.write("winebak.mdb", backup));
            },
            [&](platform::FileOps& files) {
                return !care::RestoreCellarFrom(folder.path(), source, files);
            },
            [&](int stop) { expectCellar(before, backedUp, stop); });
    }
}

TEST_F(CrashSafetyTest, RepairOfADamagedCellar) {
    makeCellar(2000);
    damagePages(cellar(), 25, 2);
    const QByteArray damaged = bytesOf(cellar());
    stopAtEveryChange(
        [&] {
            resetFolder();
            ASSERT_TRUE(folder.write("Wine.mdb", damaged));
        },
        [&](platform::FileOps& files) {
            return care::RepairCellarDatabase(folder.path(), files).succeeded;
        },
        [&](int stop) {
            // Either the damaged file untouched, or a sound one with only original bottles.
            if (bytesOf(cellar()) == damaged) return;
            EXPECT_TRUE(isSoundCellar(cellar())) << "stopped at change " << stop;
            const QStringList rescued = bottlesIn(cellar());
            EXPECT_GT(rescued.size(), 1900) << "stopped at change " << stop;
            for (const QString& bottle : rescued) ASSERT_TRUE(original.contains(bottle));
        });
}

// The real thing: a child process compacting a large cellar is killed at many moments.
TEST_F(CrashSafetyTest, CompactionKilledAtAnyMoment) {
    makeCellar(20000);
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID % 2 = 0"));
    const QStringList kept = bottlesIn(cellar());
    for (int delayMs : {0, 2, 5, 10, 20, 35, 50, 80, 120, 200}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) care::CompactCellarDatabase(folder.path());
        }
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        expectCellar(kept, kept, delayMs);
        const care::CareOutcome again = care::CompactCellarDatabase(folder.path());
        EXPECT_TRUE(again.succeeded) << again.message.toStdString();
        expectCellar(kept, kept, delayMs);
    }
}

}  // namespace
}  // namespace vt::test
