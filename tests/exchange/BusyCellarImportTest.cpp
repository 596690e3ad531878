#include <sqlite3.h>

#include "ExchangeFixture.h"
#include "support/CountingLockWaitClock.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

QByteArray manyRows(int rows) {
    QByteArray csv = "Winery,Type,Cost,Comments\r\n";
    for (int i = 0; i < rows; ++i) {
        csv += "Winery " + QByteArray::number(i) + ",Merlot," + QByteArray::number(i % 90) + "," +
               QByteArray(120, char('a' + i % 26)) + "\r\n";
    }
    return csv;
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An import beside another program that is reading the cellar (its window's view, a
// report) waits the one lock wait in all, however many rows it brings, then is refused in
// words with the cellar as it was.
TEST_F(ExchangeTest, ImportBesideAReadingProgramIsRefusedAfterOneWait) {
    db::Database cellar;
    openCellar(cellar, "busy", {{{"Winery", "Kept"}}});
    ASSERT_SUCCEEDED(cellar.exec("PRAGMA cache_size = 10"));  // spills as a large import does
    const QByteArray before = bytesOf(cellarPath("busy"));
    db::Database otherProgram;
    ASSERT_SUCCEEDED(
        otherProgram.open(cellarPath("busy"), db::Database::OpenMode::ExistingReadOnly));
    db::Result<db::Statement> reading = otherProgram.prepare("SELECT * FROM cabernet");
    ASSERT_TRUE(reading.ok());
    ASSERT_TRUE(reading.value().step().value());

    CountingLockWaitClock clock;
    const auto outcome = import(cellar, manyRows(3000));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, db::failureInWords(SQLITE_BUSY));
    EXPECT_GT(clock.slept, 0);
    EXPECT_LE(clock.slept, db::kLockWaitMilliseconds);

    reading.value().reset();
    EXPECT_EQ(bytesOf(cellarPath("busy")), before);
    EXPECT_EQ(count(cellar), 1);
    // Once the other program has finished, the same import goes in.
    const auto again = import(cellar, manyRows(3000));
    ASSERT_TRUE(again.ok()) << again.error().message.toStdString();
    EXPECT_EQ(count(cellar), 3001);
}

}  // namespace
}  // namespace vt::test
