#include <sqlite3.h>

#include <QDir>

#include "ExchangeFixture.h"
#include "exchange/BottleImport.h"
#include "support/Outcome.h"
#include "support/SmallDisk.h"

namespace vt::test {
namespace {

// A file layer under SQLite whose writes can be made to fail as a full disk does, the
// roll-back's included: what the program says when even the roll-back cannot finish.
class FailingDisk {
public:
    FailingDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        vfs_ = *real_;
        vfs_.zName = "failing-disk";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingDisk::open;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    static inline int writesLeft = -1;  // -1: every write succeeds

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (writesLeft == 0) return SQLITE_FULL;
        if (writesLeft > 0) --writesLeft;
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    }
    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* outFlags) {
        auto* self = static_cast<FailingDisk*>(vfs->pAppData);
        auto* shim = reinterpret_cast<File*>(file);
        shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
        const int rc = self->real_->xOpen(self->real_, name, shim->real, flags, outFlags);
        if (rc != SQLITE_OK || !shim->real->pMethods) {
            file->pMethods = nullptr;
            return rc;
        }
        self->methods_ = *shim->real->pMethods;
        self->methods_.iVersion = 1;  // no shared memory, no memory map: a rollback journal
        self->methods_.xWrite = &FailingDisk::write;
        forward(self->methods_);
        file->pMethods = &self->methods_;
        return rc;
    }
    // Every other step goes to the real file.
    static void forward(sqlite3_io_methods& m) {
        m.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
        m.xRead = [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) {
            return real(f)->pMethods->xRead(real(f), d, n, o);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            return real(f)->pMethods->xSync(real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) {
            return real(f)->pMethods->xUnlock(real(f), lock);
        };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

QByteArray rowsOf(int rows, int commentLength) {
    QByteArray csv = "Winery,Type,Cost,Comments\r\n";
    for (int i = 0; i < rows; ++i) {
        csv += "Winery " + QByteArray::number(i) + ",Merlot," + QByteArray::number(i % 90) + "," +
               QByteArray(commentLength, char('a' + i % 26)) + "\r\n";
    }
    return csv;
}

QString integrity(db::Database& db) {
    auto check = db.prepare("PRAGMA integrity_check");
    return check.ok() && check.value().step().value() ? check.value().text(0) : QString("none");
}

// The disk fills part way through an import: the transaction is rolled back before the
// import returns, so no journal is left beside the cellar, the cellar is whole as it was,
// and the room the import took is free again.
TEST_F(ExchangeTest, ImportThatFillsTheDiskIsRolledBackBeforeItReturns) {
    SmallDisk disk(1024);
    if (!disk.isMounted()) GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath("Wine.mdb");
    makeCellarWithBottles(path, {{{"Winery", "Kept"}}, {{"Winery", "Also kept"}}});
    ASSERT_TRUE(disk.leaveFree(200 * 1024));
    const qint64 freeBefore = disk.free();

    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path));
    // Rows that pass the check of room (their least size fits) but do not fit.
    const int rows = 2500;
    ASSERT_SUCCEEDED(exchange::checkRoomForRows(cellar, rows));
    const auto outcome = import(cellar, rowsOf(rows, 200));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, db::failureInWords(SQLITE_FULL));

    EXPECT_FALSE(QFile::exists(path + "-journal"));
    EXPECT_EQ(disk.free(), freeBefore);
    db::Database after;
    ASSERT_SUCCEEDED(after.open(path, db::Database::OpenMode::ExistingReadOnly));
    EXPECT_EQ(integrity(after), "ok");
    EXPECT_EQ(count(after), 2);
}

// Rows that cannot fit by far are refused before the import begins, with the free room
// and the room needed in words.
TEST_F(ExchangeTest, ImportFarTooLargeForTheDiskIsRefusedBeforeItBegins) {
    SmallDisk disk(512);
    if (!disk.isMounted()) GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath("Wine.mdb");
    makeCellarWithBottles(path, {{{"Winery", "Kept"}}});
    ASSERT_TRUE(disk.leaveFree(64 * 1024));
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path));
    const db::Status refused = exchange::checkRoomForRows(cellar, 100'000);
    ASSERT_TRUE(refused.failed());
    EXPECT_TRUE(refused.error().message.startsWith("The disk that holds the cellar has "))
        << refused.error().message.toStdString();
    EXPECT_TRUE(refused.error().message.contains(" bottles need at least "))
        << refused.error().message.toStdString();
    EXPECT_SUCCEEDED(exchange::checkRoomForRows(cellar, 500));
}

// The disk fails the import and then its roll-back too: the message names the journal,
// which holds the cellar and must not be deleted, and the next opening puts the cellar back.
TEST_F(ExchangeTest, ImportWhoseRollBackCannotFinishNamesTheJournal) {
    const QString path = cellarPath("failing");
    makeCellarWithBottles(path, {{{"Winery", "Kept"}}, {{"Winery", "Also kept"}}});
    {
        FailingDisk disk;
        db::Database cellar;
        ASSERT_SUCCEEDED(cellar.open(path));
        ASSERT_SUCCEEDED(cellar.exec("PRAGMA cache_size = 10"));  // pages reach the disk early
        FailingDisk::writesLeft = 40;
        const auto outcome = import(cellar, rowsOf(2000, 200));
        FailingDisk::writesLeft = -1;
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().message.startsWith(db::failureInWords(SQLITE_FULL)));
        EXPECT_TRUE(outcome.error().message.contains(
            QString("the file '%1-journal' holds it. Do not delete or move that file").arg(path)))
            << outcome.error().message.toStdString();
        EXPECT_TRUE(QFile::exists(path + "-journal"));
    }
    db::Database after;
    ASSERT_SUCCEEDED(after.open(path, db::Database::OpenMode::ExistingReadOnly));
    EXPECT_FALSE(QFile::exists(path + "-journal"));
    EXPECT_EQ(integrity(after), "ok");
    EXPECT_EQ(count(after), 2);
}

}  // namespace
}  // namespace vt::test
