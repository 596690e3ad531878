/*
 * Runs the drink command against a cellar that has one wine with six bottles and one with none,
 * and checks the stock, the value and the history rows it leaves. drink() puts the folder after
 * the command name. value() reads a single cell through a read-only connection. history() reads
 * every history row through readHistory. cellarBytes() lets refusals be shown to leave the file
 * unchanged byte for byte. One test swaps the history table for a stricter one, to show that the
 * stock change and the history row are written together or not at all.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "support/AsOrdinaryUser.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

using data::HistoryEntry;
using data::TakeOutReason;

// Six bottles of one wine on hand, none of another.
class DrinkCommandTest : public ::testing::Test {
public:
    // Bottle 2 has a stock of 0, so the case of no bottles on hand to take out can be reached.
    void SetUp() override {
        test::makeCellarWithBottles(
            cellar(),
            {test::sixBottlesOfBeaulieu(1), {{"ID", 2}, {"Winery", "Empty Shelf"}, {"Stock", 0}}});
    }

    QString cellar() const { return folder.filePath(data::kDatabaseFile); }

    Outcome drink(const QStringList& arguments) {
        return runCli(QStringList{"drink", folder.path()} + arguments);
    }

    QVariant value(const QString& sql) const {
        db::Database db;
        if (db.open(cellar(), db::Database::OpenMode::ExistingReadOnly).failed()) return {};
        db::Result<db::Statement> statement = db.prepare(sql);
        if (!statement || !statement.value().step().value_or(false)) return {};
        return statement->value(0);
    }

    // If the read fails, this records a failure rather than stopping, then returns no rows so the
    // size checks that follow fail too.
    std::vector<HistoryEntry> history() const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellar(), db::Database::OpenMode::ExistingReadOnly));
        const db::Result<std::vector<HistoryEntry>> rows = data::readHistory(db);
        EXPECT_TRUE(rows.ok());
        return rows ? *rows : std::vector<HistoryEntry>{};
    }

    QByteArray cellarBytes() const {
        QFile file(cellar());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::TempFolder folder;
};

TEST_F(DrinkCommandTest, TakesTheBottlesOutAndWritesTheirHistoryRow) {
    // A note that a spreadsheet would run is kept as typed: the cellar holds what was said.
    const Outcome gift =
        drink({"1", "--count", "2", "--date", "2025-12-24", "--reason", "gift", "--occasion",
               "Christmas, with the Smiths", "--note", "=HYPERLINK(\"x\")", "--rating", "92"});
    ASSERT_EQ(gift.exitCode, 0) << gift.err.toStdString();
    EXPECT_EQ(gift.err, QString());
    // The message names the wine, the reason in words and the date, then what is left: 6 minus 2
    // gives 4.
    EXPECT_EQ(gift.out,
              "Took 2 bottles of 1994 Beaulieu Cabernet Sauvignon out of the cellar (Given away, "
              "2025-12-24). 4 bottles left on hand.\n");
    EXPECT_EQ(value("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 4);
    // TotalValue falls with the stock: 120.0 for the 4 left, against 180.0 for six in the
    // failed-write test, which is 30.0 a bottle.
    EXPECT_DOUBLE_EQ(value("SELECT TotalValue FROM cabernet WHERE ID = 1").toDouble(), 120.0);

    std::vector<HistoryEntry> rows = history();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bottleId, 1);
    EXPECT_EQ(rows[0].date, QDate(2025, 12, 24));
    EXPECT_EQ(rows[0].bottles, 2);
    EXPECT_EQ(rows[0].reason, TakeOutReason::Gift);
    EXPECT_EQ(rows[0].occasion, "Christmas, with the Smiths");
    // The note is stored exactly as given, its leading equals sign included.
    EXPECT_EQ(rows[0].note, "=HYPERLINK(\"x\")");
    EXPECT_EQ(rows[0].rating, 92);

    // Unless told otherwise: one bottle, drunk, today.
    const QDate before = QDate::currentDate();
    // The date is read both before and after the run, so the check still holds if midnight passes
    // while the command runs.
    const Outcome plain = drink({"1"});
    const QDate after = QDate::currentDate();
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.endsWith(" 3 bottles left on hand.\n")) << plain.out.toStdString();
    rows = history();
    ASSERT_EQ(rows.size(), 2u);
    // The test takes front() as the plain run, one bottle drunk, not the earlier gift of two, so
    // readHistory gives the newest row first.
    const HistoryEntry& drunk = rows.front();
    EXPECT_EQ(drunk.bottles, 1);
    EXPECT_EQ(drunk.reason, TakeOutReason::Drunk);
    EXPECT_TRUE(drunk.date == before || drunk.date == after);
    // With no --rating given, the rating is left empty rather than set to a number.
    EXPECT_FALSE(drunk.rating.has_value());
}

TEST_F(DrinkCommandTest, RefusesWithStatusTwoAndChangesNothing) {
    // The cases cover usage errors, bad values, and errors found only by reading the cellar (too
    // few bottles, none on hand, no such ID). Each must end with status 2, the prefixed message,
    // and nothing on standard output.
    const struct {
        QStringList arguments;  // after FOLDER
        const char* said;
    } cases[] = {
        {{}, "FOLDER and ID are needed"},
        {{"1", "2"}, "one FOLDER and one ID only, not also \"2\""},
        {{"one"}, "ID is the bottle's ID, a whole number, not \"one\""},
        {{"0"}, "ID is the bottle's ID, a whole number, not \"0\""},
        {{"1", "--colour", "red"}, "unknown option --colour"},
        {{"1", "--note"}, "--note needs a value"},
        {{"1", "--count", "1", "--count", "2"}, "--count is given twice"},
        {{"1", "--count", "0"}, "--count takes a number of bottles, 1 or more, not \"0\""},
        {{"1", "--count", "two"}, "--count takes a number of bottles, 1 or more, not \"two\""},
        {{"1", "--date", "2025-02-30"}, "--date takes a day as YYYY-MM-DD"},
        {{"1", "--date", "24.12.2025"}, "--date takes a day as YYYY-MM-DD"},
        {{"1", "--reason", "drank"},
         "--reason takes one of drunk, gift, sold, broken, other, not \"drank\""},
        {{"1", "--rating", "101"}, "--rating takes a whole number from 1 to 100, not \"101\""},
        {{"1", "--rating", "0"}, "--rating takes a whole number from 1 to 100, not \"0\""},
        {{"1", "--rating", "9.5"}, "--rating takes a whole number from 1 to 100, not \"9.5\""},
        {{"1", "--count", "7"}, "There are only 6 bottles of this wine on hand."},
        {{"2"}, "There are no bottles of this wine on hand to take out."},
        {{"9"}, "The cellar has no bottle with the ID 9."},
    };
    // One snapshot serves every case, so no refusal may write anything at all.
    const QByteArray before = cellarBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = drink(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("vintrove-cli: ") + c.said))
            << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(cellarBytes(), before);
    }
    test::TempFolder empty;
    // Without a cellar file, the command names Wine.mdb and creates nothing in the folder.
    const Outcome noCellar = runCli({"drink", empty.path(), "1"});
    EXPECT_EQ(noCellar.exitCode, 2);
    EXPECT_TRUE(noCellar.err.contains("Wine.mdb")) << noCellar.err.toStdString();
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST_F(DrinkCommandTest, AFailedWriteChangesNeitherTheStockNorTheHistory) {
    // A history that refuses a row without an occasion fails the second of the two writes.
    {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar()));
        // The new consumed table refuses a row with no Occasion, and this run gives none, so the
        // history insert fails after the stock change has been made.
        ASSERT_SUCCEEDED(db.exec(
            "DROP TABLE consumed; CREATE TABLE consumed (ID INTEGER PRIMARY KEY, BottleID "
            "INTEGER, Date TEXT, Bottles INTEGER, Reason TEXT, Occasion TEXT NOT NULL, Note TEXT, "
            "Rating INTEGER, Type TEXT, Winery TEXT, Year TEXT, Appelation TEXT, Cellar TEXT, Cost "
            "NUMERIC, value NUMERIC, ImportKey TEXT)"));
    }
    const Outcome outcome = drink({"1", "--count", "2"});
    EXPECT_EQ(outcome.exitCode, 2);
    // trimmed() drops the trailing newline, so the check looks at the message's last words.
    EXPECT_TRUE(outcome.err.trimmed().endsWith("Nothing was changed."))
        << outcome.err.toStdString();
    // Stock 6, value 180.0 and no history row show that the stock change was undone along with the
    // failed history write.
    EXPECT_EQ(value("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 6);
    EXPECT_DOUBLE_EQ(value("SELECT TotalValue FROM cabernet WHERE ID = 1").toDouble(), 180.0);
    EXPECT_EQ(value("SELECT count(*) FROM consumed").toInt(), 0);
}

TEST_F(DrinkCommandTest, ALockedCellarIsRefusedAfterTheShortWait) {
    const QByteArray before = cellarBytes();
    db::Database otherProgram;
    ASSERT_SUCCEEDED(otherProgram.open(cellar()));
    // The exclusive transaction on the second connection keeps the file locked while drink runs.
    ASSERT_SUCCEEDED(otherProgram.exec("BEGIN EXCLUSIVE"));
    const Outcome outcome = drink({"1"});
    // Rolled back only after drink has returned, so the lock lasts through the command's whole
    // wait.
    ASSERT_SUCCEEDED(otherProgram.exec("ROLLBACK"));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("Another program is using the cellar file"))
        << outcome.err.toStdString();
    EXPECT_EQ(cellarBytes(), before);
}

TEST_F(DrinkCommandTest, AReadOnlyCellarIsRefused) {
    const QByteArray before = cellarBytes();
    // Read-only for owner and others. The commands then run as an ordinary user who cannot write
    // the file.
    ASSERT_TRUE(QFile::setPermissions(cellar(), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(test::giveToOrdinaryUser(folder.path()));
    test::asOrdinaryUser([&] {
        const Outcome outcome = drink({"1"});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("The cellar file is read-only"))
            << outcome.err.toStdString();
    });
    EXPECT_EQ(cellarBytes(), before);
}

}  // namespace
}  // namespace vt::cli
