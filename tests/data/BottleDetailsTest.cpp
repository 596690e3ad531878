/*
 * Tests the storage of a bottle's extra details and pictures in a cellar file. The fixture builds
 * a cellar holding two bottles, IDs 1 and 2, and opens it in db_. The first tests write, read and
 * remove details and pictures directly through db_. The deletion tests close db_ and remove a
 * bottle through a DataControl whose onDeletingRow hook runs as the row goes, then reopen db_ to
 * see what the hook took with it. The last tests cover a 'details' table of another shape and the
 * text forms of picture kinds.
 */
#include <gtest/gtest.h>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::data {
namespace {

class BottleDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two bottles let each test check that changes made to bottle 1 leave the rows of bottle 2
        // alone.
        test::makeCellarWithBottles(
            path_, {{{"ID", 1}, {"Winery", "Acacia"}}, {{"ID", 2}, {"Winery", "Caymus"}}});
        ASSERT_SUCCEEDED(db_.open(path_));
    }

    NewPicture picture(PictureKind kind, const QByteArray& bytes) {
        // Every picture shares the same format text, the 40 by 30 size and the thumbnail bytes, so
        // only the kind and the bytes vary between calls.
        return NewPicture{kind, bytes, QStringLiteral("png"), 40, 30, QByteArray("thumb")};
    }
    qint64 rows(const char* table) {
        db::Result<db::Statement> count =
            db_.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        // Yields -1 when the prepare fails or no row comes back, so a missing table never passes
        // for a count of zero.
        return count && count.value().step().value_or(false) ? count->int64(0) : -1;
    }

    test::TempFolder folder_;
    // Members are initialized in declaration order, so folder_ must stay above path_, which reads
    // it.
    QString path_ = folder_.filePath(kDatabaseFile);
    db::Database db_;
};

TEST_F(BottleDetailsTest, KeepsAndReplacesTheDetailsAndEmptyOnesLeaveNoRow) {
    EXPECT_TRUE(readDetails(db_, 1)->isEmpty());
    const BottleDetails kept{"2031", "Magnum", "France", "Bordeaux"};
    ASSERT_SUCCEEDED(writeDetails(db_, 1, kept));
    EXPECT_EQ(*readDetails(db_, 1), kept);
    EXPECT_TRUE(readDetails(db_, 2)->isEmpty());
    // The write trims surrounding spaces: " 750ml " comes back as "750ml", and the empty fields
    // stay empty.
    ASSERT_SUCCEEDED(writeDetails(db_, 1, {"", " 750ml ", "", ""}));
    EXPECT_EQ(*readDetails(db_, 1), (BottleDetails{"", "750ml", "", ""}));
    // Writing all-empty details removes the row instead of storing blanks, so the details table is
    // left with no rows.
    ASSERT_SUCCEEDED(writeDetails(db_, 1, {}));
    EXPECT_EQ(rows("details"), 0);
}

TEST_F(BottleDetailsTest, PicturesKeepTheirBytesAndListTheFrontFirst) {
    // The explicit length 10 keeps every byte after the embedded NUL, so the round trip checks
    // that the blob is stored byte for byte.
    const QByteArray binary("\x89PNG\0\r\n\x1a\n\xff", 10);
    ASSERT_TRUE(insertPicture(db_, 1, picture(PictureKind::Back, "back")).ok());
    const qint64 front = *insertPicture(db_, 1, picture(PictureKind::Front, binary));
    ASSERT_TRUE(insertPicture(db_, 1, picture(PictureKind::Other, "other")).ok());
    ASSERT_TRUE(insertPicture(db_, 2, picture(PictureKind::Front, "theirs")).ok());

    // Front is listed first although it was inserted second; Back and then Other follow, and
    // bottle 2's picture is not among them.
    const std::vector<PictureSummary> listed = *listPictures(db_, 1);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].id, front);
    EXPECT_EQ(listed[0].byteCount, 10);
    EXPECT_EQ(listed[0].thumbnail, "thumb");
    EXPECT_EQ(listed[1].kind, PictureKind::Back);
    EXPECT_EQ(listed[2].sequence, 3);
    EXPECT_EQ(**pictureBytes(db_, front), binary);

    // The second removal of the same ID yields false rather than an error, and the bytes are gone
    // afterwards.
    EXPECT_TRUE(*removePicture(db_, front));
    EXPECT_FALSE(*removePicture(db_, front));
    EXPECT_FALSE(pictureBytes(db_, front)->has_value());
    EXPECT_EQ(listPictures(db_, 1)->size(), 2u);
}

// A bottle deleted through the data control takes its details and pictures with it, and its
// history rows no longer name it, since a bottle added later may be given its ID.
TEST_F(BottleDetailsTest, ABottleDeletedTakesItsDetailsAndPicturesWithIt) {
    HistoryEntry drunk;
    drunk.bottleId = 1;
    drunk.date = QDate(2024, 5, 1);
    drunk.winery = QStringLiteral("Acacia");
    ASSERT_TRUE(insertHistoryEntry(db_, drunk).ok());
    ASSERT_SUCCEEDED(writeDetails(db_, 1, {"2030", "", "", ""}));
    ASSERT_SUCCEEDED(writeDetails(db_, 2, {"2040", "", "", ""}));
    ASSERT_TRUE(insertPicture(db_, 1, picture(PictureKind::Front, "a")).ok());
    // db_ is closed so that the DataControl opens the file on its own.
    db_.close();

    db::DataControl control(cellarCatalog());
    control.setDatabaseName(path_);
    // Ordered by Winery, the current row after refresh is Acacia, bottle 1, which deleteCurrent
    // removes.
    control.setRecordSource(QStringLiteral("SELECT * FROM cabernet ORDER BY Winery"));
    control.onDeletingRow = releaseDeletedBottle;
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.deleteCurrent());
    control.close();

    ASSERT_SUCCEEDED(db_.open(path_));
    EXPECT_EQ(rows("cabernet"), 1);
    EXPECT_EQ(rows("pictures"), 0);
    EXPECT_EQ(readDetails(db_, 2)->drinkBy, "2040");
    EXPECT_TRUE(readDetails(db_, 1)->isEmpty());
    const std::vector<HistoryEntry> history = *readHistory(db_);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_FALSE(history.front().bottleId.has_value());
    EXPECT_EQ(history.front().winery, "Acacia");
}

TEST_F(BottleDetailsTest, AFailureToRemoveTheDetailsKeepsTheBottle) {
    db_.close();
    db::DataControl control(cellarCatalog());
    control.setDatabaseName(path_);
    control.setRecordSource(QStringLiteral("SELECT * FROM cabernet ORDER BY Winery"));
    // The hook fails as a full disk would; the deletion must then fail and leave both bottles in
    // place.
    control.onDeletingRow = [](db::Database&, qint64) -> db::Status {
        return db::Error{db::ErrSqliteBase + 13, QStringLiteral("The disk is full.")};
    };
    // Setting suppress to true quiets the control's error report, so the failure is read only from
    // deleteCurrent's result.
    control.onError = [](const db::Error&, bool& suppress) { suppress = true; };
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_TRUE(control.deleteCurrent().failed());
    control.close();
    ASSERT_SUCCEEDED(db_.open(path_));
    EXPECT_EQ(rows("cabernet"), 2);
}

TEST_F(BottleDetailsTest, AnotherProgramsTablesAreNamedAndLeftAlone) {
    // Replaces the details table with one lacking the expected columns, the shape another program
    // might leave behind.
    ASSERT_SUCCEEDED(db_.exec(QStringLiteral("DROP TABLE details; CREATE TABLE details (x)")));
    const QStringList problems = detailsTableProblems(db_);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_EQ(problems.first(),
              "The table 'details' is not the bottles' details: it has no column 'BottleID'.");
    EXPECT_TRUE(readDetails(db_, 1).failed());
    EXPECT_TRUE(writeDetails(db_, 1, {"2030", "", "", ""}).failed());
    EXPECT_SUCCEEDED(removeDetailsOfBottle(db_, 1));  // nothing of ours to remove
}

TEST_F(BottleDetailsTest, KindsReadFromKeywordsAndCaptions) {
    for (const PictureKind kind : pictureKinds()) {
        // Upper-casing the keyword shows that parsing ignores case, and each caption must parse
        // back to the same kind.
        EXPECT_EQ(pictureKindFromText(pictureKindKeyword(kind).toUpper()), kind);
        EXPECT_EQ(pictureKindFromText(pictureKindCaption(kind)), kind);
    }
    EXPECT_FALSE(pictureKindFromText(u"side").has_value());
}

}  // namespace
}  // namespace vt::data
