#include <sqlite3.h>

#include <QDir>

#include "ExchangeFixture.h"
#include "exchange/BottleImport.h"
#include "support/SmallDisk.h"

namespace vt::test {
namespace {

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
    ASSERT_FALSE(cellar.open(path));
    // Rows that pass the check of room (their least size fits) but do not fit.
    const int rows = 2500;
    ASSERT_FALSE(exchange::checkRoomForRows(cellar, rows));
    const auto outcome = import(cellar, rowsOf(rows, 200));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, db::failureInWords(SQLITE_FULL));

    EXPECT_FALSE(QFile::exists(path + "-journal"));
    EXPECT_EQ(disk.free(), freeBefore);
    db::Database after;
    ASSERT_FALSE(after.open(path, db::Database::OpenMode::ExistingReadOnly));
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
    ASSERT_FALSE(cellar.open(path));
    const db::Status refused = exchange::checkRoomForRows(cellar, 100'000);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->message.startsWith("The disk that holds the cellar has "))
        << refused->message.toStdString();
    EXPECT_TRUE(refused->message.contains(" bottles need at least "))
        << refused->message.toStdString();
    EXPECT_FALSE(exchange::checkRoomForRows(cellar, 500));
}

}  // namespace
}  // namespace vt::test
