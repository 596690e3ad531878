/*
 * Runs the details command of vintrove-cli against a two-bottle cellar made anew in a temporary
 * folder for each test, and checks both what it prints and what is left in the cellar file.
 * details() builds the argument list from the folder. stored() reads the details back through
 * readDetails on a read-only connection. cellarBytes() reads the file as raw bytes, so that
 * refusals and plain prints can be shown to leave it unchanged byte for byte. Bottle 1 is the
 * six-bottle wine; bottle 2 has only an ID and a winery, so it starts with no details.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "RunCli.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/AsOrdinaryUser.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

class DetailsCommandTest : public ::testing::Test {
public:
    // Bottle 2 is given no details, so the tests can show that a write to bottle 1 touches that
    // bottle only.
    void SetUp() override {
        test::makeCellarWithBottles(
            cellar(), {test::sixBottlesOfBeaulieu(1), {{"ID", 2}, {"Winery", "Acacia"}}});
    }

    // The file inside the fixture's folder; the commands themselves are given the folder, not this
    // path.
    QString cellar() const { return folder.filePath(data::kDatabaseFile); }

    // The command name and the folder go first, so each case lists only what follows FOLDER.
    Outcome details(const QStringList& arguments) {
        return runCli(QStringList{"details", folder.path()} + arguments);
    }

    // The file is opened read-only, so reading back cannot change it. On a failed read this
    // records a test failure and returns empty details rather than stopping, so the caller's
    // comparison still fails with a readable value.
    data::BottleDetails stored(qint64 bottleId) const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellar(), db::Database::OpenMode::ExistingReadOnly));
        const db::Result<data::BottleDetails> read = data::readDetails(db, bottleId);
        EXPECT_TRUE(read.ok());
        return read ? *read : data::BottleDetails{};
    }

    // An empty array when the file cannot be opened; the tests compare these bytes before and
    // after a command to show nothing was written.
    QByteArray cellarBytes() const {
        QFile file(cellar());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Owned by the fixture, so each test's cellar is its own and goes away with it.
    test::TempFolder folder;
};

TEST_F(DetailsCommandTest, SetsTheDetailsGivenAndPrintsThem) {
    // The country is given with spaces round it; the expected output and stored value show it is
    // trimmed to France.
    const Outcome set = details({"1", "--drink-by", "2031", "--size", "Magnum", "--country",
                                 " France ", "--region", "Napa Valley"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(set.err, QString());
    EXPECT_EQ(set.out,
              "Saved the details of the bottle 1.\nDrink By: 2031\nSize: Magnum\n"
              "Country: France\nRegion: Napa Valley\n");
    EXPECT_EQ(stored(1), (data::BottleDetails{"2031", "Magnum", "France", "Napa Valley"}));
    EXPECT_TRUE(stored(2).isEmpty());

    // Only what is given changes; an empty value clears a detail.
    const Outcome cleared = details({"1", "--drink-by", "", "--size", "750ml"});
    // Drink By was given as empty and so is cleared; Size is replaced; Country and Region, not
    // given, keep what the first call stored.
    ASSERT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    EXPECT_EQ(stored(1), (data::BottleDetails{"", "750ml", "France", "Napa Valley"}));

    // Printing with only an ID must not write, so the bytes before and after are compared.
    const QByteArray before = cellarBytes();
    const Outcome printed = details({"1"});
    EXPECT_EQ(printed.exitCode, 0);
    EXPECT_EQ(printed.out, "Drink By:\nSize: 750ml\nCountry: France\nRegion: Napa Valley\n");
    // A bottle with no stored details prints every label with nothing after it, not an error.
    EXPECT_EQ(details({"2"}).out, "Drink By:\nSize:\nCountry:\nRegion:\n");
    EXPECT_EQ(cellarBytes(), before);
}

TEST_F(DetailsCommandTest, ACellarWithoutTheTablesIsReadAsItIsAndGetsThemWhenSet) {
    {
        // The scope closes this connection before the command runs, so it holds no lock on the
        // file.
        db::Database db;
        ASSERT_SUCCEEDED(db.open(cellar()));
        // Removes the tables that hold details and pictures, leaving a cellar without them.
        ASSERT_SUCCEEDED(db.exec("DROP TABLE details; DROP TABLE pictures"));
    }
    const QByteArray before = cellarBytes();
    const Outcome printed = details({"1"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.toStdString();
    EXPECT_EQ(printed.out, "Drink By:\nSize:\nCountry:\nRegion:\n");
    // Reading such a cellar prints empty values and leaves the file as it was, so a print does not
    // create the missing tables.
    EXPECT_EQ(cellarBytes(), before);

    // Setting a detail works on the same cellar, and only Country is filled in what is read back.
    const Outcome set = details({"1", "--country", "Italy"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_EQ(stored(1), (data::BottleDetails{"", "", "Italy", ""}));
}

TEST_F(DetailsCommandTest, RefusesWithStatusTwoAndChangesNothing) {
    const struct {
        QStringList arguments;  // after FOLDER
        const char* said;
    } cases[] = {
        {{}, "one FOLDER and one ID are needed"},
        {{"1", "2"}, "one FOLDER and one ID are needed"},
        {{"one"}, "ID is the bottle's ID, a whole number, not \"one\""},
        {{"0", "--size", "Magnum"}, "ID is the bottle's ID, a whole number, not \"0\""},
        {{"1", "--colour", "red"}, "an option that details does not take"},
        {{"1", "--size"}, "an option that details does not take, or one without its value"},
        {{"1", "--drink-by", "31"}, "--drink-by takes a year as YYYY, such as 2030, not \"31\""},
        {{"1", "--drink-by", "2031-06", "--size", "Magnum"},
         "--drink-by takes a year as YYYY, such as 2030, not \"2031-06\""},
        {{"9"}, "The cellar has no bottle with the ID 9."},
        {{"9", "--size", "Magnum"}, "The cellar has no bottle with the ID 9."},
    };
    // Taken once before all cases, so every refusal must leave the very same bytes.
    const QByteArray before = cellarBytes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = details(c.arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        // Each message is checked by its start, after the program's name prefix, and nothing may
        // go to standard output.
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("vintrove-cli: ") + c.said))
            << outcome.err.toStdString();
        EXPECT_EQ(outcome.out, QString());
        EXPECT_EQ(cellarBytes(), before);
    }
    test::TempFolder empty;
    // A folder without a cellar file is refused, its message names Wine.mdb, and no file is made
    // in it.
    const Outcome noCellar = runCli({"details", empty.path(), "1", "--size", "Magnum"});
    EXPECT_EQ(noCellar.exitCode, 2);
    EXPECT_TRUE(noCellar.err.contains("Wine.mdb")) << noCellar.err.toStdString();
    EXPECT_TRUE(QDir(empty.path()).isEmpty());
}

TEST_F(DetailsCommandTest, ALockedCellarIsRefusedAfterTheShortWait) {
    const QByteArray before = cellarBytes();
    db::Database otherProgram;
    ASSERT_SUCCEEDED(otherProgram.open(cellar()));
    // An exclusive transaction on a second connection makes the command find the file locked. It
    // is rolled back only after the command returns, so the lock lasts through the command's whole
    // wait.
    ASSERT_SUCCEEDED(otherProgram.exec("BEGIN EXCLUSIVE"));
    const Outcome outcome = details({"1", "--size", "Magnum"});
    ASSERT_SUCCEEDED(otherProgram.exec("ROLLBACK"));
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains("Another program is using the cellar file"))
        << outcome.err.toStdString();
    EXPECT_EQ(cellarBytes(), before);
}

TEST_F(DetailsCommandTest, AReadOnlyCellarIsPrintedButNotChanged) {
    // Sets Size first so that the read-only print below has a value to show.
    ASSERT_EQ(details({"1", "--size", "Magnum"}).exitCode, 0);
    const QByteArray before = cellarBytes();
    // Read-only for owner and others. The folder is then handed to an ordinary user, and the
    // commands run as that user, who cannot write the file.
    ASSERT_TRUE(QFile::setPermissions(cellar(), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(test::giveToOrdinaryUser(folder.path()));
    test::asOrdinaryUser([&] {
        // Printing works on a read-only file; only the change is refused, with status 2.
        EXPECT_EQ(details({"1"}).out, "Drink By:\nSize: Magnum\nCountry:\nRegion:\n");
        const Outcome outcome = details({"1", "--size", "750ml"});
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("The cellar file is read-only"))
            << outcome.err.toStdString();
    });
    EXPECT_EQ(cellarBytes(), before);
}

}  // namespace
}  // namespace vt::cli
