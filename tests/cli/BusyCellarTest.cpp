#include <gtest/gtest.h>

#include <QFile>

#include "RunCli.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// vintrove-cli import beside another program that is in the middle of reading the cellar:
// refused in words after the one short wait, the cellar's file unchanged to the byte.
TEST(BusyCellarTest, ImportBesideAReadingProgramIsRefusedAndChangesNothing) {
    test::TempFolder folder;
    const QString cellar = folder.filePath("Wine.mdb");
    test::makeCellarWithBottles(cellar,
                                {{{"Winery", "Kept"}}, {{"Winery", "Also"}}, {{"Winery", "Too"}}});
    QByteArray csv = "Winery,Type,Comments\r\n";
    for (int i = 0; i < 5000; ++i) {
        csv += "Winery " + QByteArray::number(i) + ",Merlot," + QByteArray(200, 'n') + "\r\n";
    }
    ASSERT_TRUE(folder.write("many.csv", csv));
    // Read first: closing a file drops every lock this process holds on it.
    const QByteArray before = bytesOf(cellar);
    db::Database otherProgram;
    ASSERT_SUCCEEDED(otherProgram.open(cellar, db::Database::OpenMode::ExistingReadOnly));
    db::Result<db::Statement> reading = otherProgram.prepare("SELECT * FROM cabernet");
    ASSERT_TRUE(reading.ok());
    ASSERT_TRUE(reading.value().step().value());

    const Outcome outcome = runCli({"import", folder.path(), folder.filePath("many.csv")});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("Another program is using the cellar file"))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    reading.value().reset();
    EXPECT_EQ(bytesOf(cellar), before);
    EXPECT_FALSE(QFile::exists(cellar + "-journal"));
}

// check and backup only read the cellar; while another program holds it to itself they
// wait, then refuse with status 2 and say that it is in use, never that it is damaged.
TEST(BusyCellarTest, CheckAndBackupBesideAProgramHoldingTheCellarSayItIsInUse) {
    test::TempFolder folder;
    const QString cellar = folder.filePath("Wine.mdb");
    test::makeCellarWithBottles(cellar, {{{"Winery", "Kept"}}, {{"Winery", "Also"}}});
    db::Database otherProgram;
    ASSERT_SUCCEEDED(otherProgram.open(cellar));
    ASSERT_SUCCEEDED(otherProgram.exec("BEGIN EXCLUSIVE"));
    for (const char* command : {"check", "backup"}) {
        SCOPED_TRACE(command);
        const Outcome outcome = runCli({command, folder.path()});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("Another program is using the cellar file"))
            << outcome.err.toStdString();
        EXPECT_FALSE((outcome.out + outcome.err).contains("damaged"))
            << (outcome.out + outcome.err).toStdString();
    }
    ASSERT_SUCCEEDED(otherProgram.exec("ROLLBACK"));
    EXPECT_FALSE(QFile::exists(folder.filePath("winebak.mdb")));
}

}  // namespace
}  // namespace vt::cli
