/*
 * Tests writes that meet another connection's unfinished read of the same file. The fixture makes
 * a file of rows, opens a writer and a read-only reader, and steps the reader one row into a walk,
 * leaving its read open. Each test then creates a CountingLockWaitClock and checks its slept
 * total. Writes must fail with the in-use message, wait at most kLockWaitMilliseconds each, and
 * leave the file's bytes as they were.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "db/Sqlite.h"
#include "support/CountingLockWaitClock.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::db {
namespace {

using CountingClock = test::CountingLockWaitClock;

// Failing writes report a message that begins with this text, so tests compare only its start.
const QString kInUse = QStringLiteral("Another program is using the cellar file");

// A file of rows, a writer, and another program's reader in the middle of its walk.
class LockWaitTest : public ::testing::Test {
public:
    void SetUp() override {
        path = folder.filePath("a.db");
        ASSERT_SUCCEEDED(writer.open(path, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(
            writer.exec("CREATE TABLE bottles (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT);"
                        "CREATE INDEX byName ON bottles (Name);"
                        "INSERT INTO bottles (Name) VALUES ('first'), ('second');"));
        // A small page cache spills early, as a large import does.
        ASSERT_SUCCEEDED(writer.exec("PRAGMA cache_size = 10"));
        // The file's bytes are taken before the reader opens, so a failed write can later be shown
        // to have changed nothing on disk.
        before = bytes();
        ASSERT_SUCCEEDED(reader.open(path, Database::OpenMode::ExistingReadOnly));
        Result<Statement> walk = reader.prepare("SELECT * FROM bottles");
        ASSERT_TRUE(walk.ok());
        readerWalk = std::move(walk).value();
        // The walk stops after its first row and stays open, so the reader keeps holding the file
        // while the tests write.
        ASSERT_TRUE(readerWalk.step().value());
    }

    QByteArray bytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Rows enough to spill the writer's cache many times over.
    Status insertMany(int rows) {
        Result<Statement> insert =
            writer.prepare("INSERT INTO bottles (Name, Note) VALUES (?, hex(randomblob(100)))");
        if (!insert) return insert.error();
        for (int i = 0; i < rows; ++i) {
            // The same prepared insert runs once per row, so it is rewound before each new
            // binding.
            insert.value().rewind();
            (void)insert.value().bind(1, QStringLiteral("name %1").arg(i));
            if (Status status = insert.value().run(); status.failed()) return status;
        }
        return {};
    }

    test::TempFolder folder;
    QString path;
    Database writer;
    Database reader;
    Statement readerWalk;
    QByteArray before;
};

TEST_F(LockWaitTest, AWriteOfManyRowsWaitsTheLockWaitOnceInAllAndChangesNothing) {
    CountingClock clock;
    {
        Transaction transaction(writer);
        ASSERT_SUCCEEDED(transaction.beginStatus());
        ASSERT_SUCCEEDED(insertMany(3000));
        const Status committed = transaction.commit();
        // The commit must fail while the reader's walk is still open.
        ASSERT_TRUE(committed.failed());
        EXPECT_TRUE(committed.error().message.startsWith(kInUse))
            << committed.error().message.toStdString();
    }
    // Three thousand rows spill the small cache many times, yet the whole transaction waits once
    // in all: more than zero, never beyond one lock wait.
    EXPECT_GT(clock.slept, 0);
    EXPECT_LE(clock.slept, kLockWaitMilliseconds);
    // With the reader's walk ended, the file must hold exactly the bytes it held before the write
    // began.
    readerWalk.reset();
    EXPECT_EQ(bytes(), before);
}

TEST_F(LockWaitTest, AnExclusiveWriteIsRefusedAsItBegins) {
    CountingClock clock;
    Transaction transaction(writer, Transaction::Lock::Exclusive);
    ASSERT_TRUE(transaction.beginStatus().failed());
    EXPECT_TRUE(transaction.beginStatus().error().message.startsWith(kInUse));
    // An exclusive begin waits the full lock wait and then fails, before any row is written.
    EXPECT_EQ(clock.slept, kLockWaitMilliseconds);
}

TEST_F(LockWaitTest, EachWriteHasAWaitOfItsOwn) {
    CountingClock clock;
    for (int write = 1; write <= 2; ++write) {
        Transaction transaction(writer);
        ASSERT_SUCCEEDED(insertMany(1));
        EXPECT_TRUE(transaction.commit().failed());
        // Each failing commit adds one full wait, so the total reaches 1 × kLockWaitMilliseconds
        // and then 2 ×.
        EXPECT_EQ(clock.slept, write * kLockWaitMilliseconds);
    }
    // A single statement outside a transaction also fails and waits once more, making three waits
    // in all.
    const Status alone = writer.exec("INSERT INTO bottles (Name) VALUES ('third')");
    ASSERT_TRUE(alone.failed());
    EXPECT_EQ(clock.slept, 3 * kLockWaitMilliseconds);

    readerWalk.reset();  // the other program has finished: the write goes through at once
    Transaction transaction(writer);
    ASSERT_SUCCEEDED(insertMany(1));
    EXPECT_SUCCEEDED(transaction.commit());
    // Once the reader is gone, the commit succeeds without adding to the three waits already
    // counted.
    EXPECT_EQ(clock.slept, 3 * kLockWaitMilliseconds);
}

}  // namespace
}  // namespace vt::db
