/*
 * Tests the sample-cellar generator, both called directly and through "vintrove-cli sample".
 * makeCellar creates a cellar file in the temporary folder and fills it with a given count of
 * bottles from a seed. It then reads back every row. readRows selects the sixteen columns of
 * cellarColumns() in ID order, so two cellars compare row by row and NULL shows as an invalid
 * QVariant. Tests check that a seed decides the bottles and that values stay within their fields'
 * limits with matching totals. They also check that a folder holding any cellar file is refused,
 * that a missing folder is made, and the wording of the line that reports what was made.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <vector>

#include "RunCli.h"
#include "data/Cellar.h"
#include "data/EntryRules.h"
#include "data/SampleCellar.h"
#include "db/BoundField.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::data {
namespace {

using Row = QVariantList;  // the sixteen columns as stored, NULL as an invalid QVariant

// QList::indexOf gives -1 for a name not in cellarColumns(), so names must be spelled exactly as
// listed there, such as "Appelation" and the lower-case "value".
int column(const char* name) {
    return int(cellarColumns().indexOf(QLatin1String(name)));
}

// The stored value as displayText renders it, which is what the checks below compare.
QString text(const Row& row, const char* name) {
    return db::displayText(row[column(name)]);
}

class SampleCellarTest : public ::testing::Test {
public:
    // EXPECT rather than ASSERT, so a failed step still goes on to read whatever rows there are.
    std::vector<Row> makeCellar(const QString& name, int count, quint32 seed) {
        const QString path = folder.filePath(name);
        EXPECT_SUCCEEDED(createCellar(path));
        db::Database db;
        EXPECT_SUCCEEDED(db.open(path));
        EXPECT_SUCCEEDED(fillSampleCellar(db, count, seed));
        return readRows(db);
    }

    static std::vector<Row> readRows(db::Database& db) {
        QStringList columns;
        // Each column name is put in double quotes so SQLite reads it as a name.
        for (const QString& name : cellarColumns()) columns << '"' + name + '"';
        db::Result<db::Statement> select = db.prepare(
            QStringLiteral("SELECT %1 FROM cabernet ORDER BY ID").arg(columns.join(',')));
        EXPECT_TRUE(select.ok());
        std::vector<Row> rows;
        // Steps until the statement reports no further row; each row takes all 16 columns in
        // cellarColumns order.
        while (select.value().step().value()) {
            Row row;
            for (int c = 0; c < 16; ++c) row << select->value(c);
            rows.push_back(row);
        }
        return rows;
    }

    test::TempFolder folder;
};

// Same seed 7 twice must give equal rows; seed 8 must give a different set.
TEST_F(SampleCellarTest, TheSameSeedGivesTheSameBottlesAndAnotherSeedOthers) {
    const std::vector<Row> first = makeCellar("a.mdb", 300, 7);
    const std::vector<Row> again = makeCellar("b.mdb", 300, 7);
    const std::vector<Row> other = makeCellar("c.mdb", 300, 8);
    ASSERT_EQ(first.size(), 300u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

// Every value stays within what the entry fields allow, the totals are the ones the main
// window would write, and the optional fields are empty now and then but not often.
TEST_F(SampleCellarTest, BottlesStayWithinTheLimitsOfTheirFields) {
    const std::vector<Row> rows = makeCellar("Wine.mdb", 3000, 1997);
    ASSERT_EQ(rows.size(), 3000u);
    // Digits with at most two decimals, e.g. "12", "12.5" and "12.50" match; "12.505" and ".5" do
    // not.
    const QRegularExpression amount(QStringLiteral("^\\d+(\\.\\d\\d?)?$"));
    QSet<QString> wineries, types;
    std::vector<int> empties(16, 0);
    for (const Row& row : rows) {
        // Counts NULLs per column across all 3000 rows for the required and optional checks at the
        // end.
        for (int c = 0; c < 16; ++c) empties[c] += row[c].isValid() ? 0 : 1;
        SCOPED_TRACE(text(row, "Winery").toStdString() + " " + text(row, "Year").toStdString());
        wineries << text(row, "Winery");
        types << text(row, "Type");
        EXPECT_TRUE(wineTypes().contains(text(row, "Type")));

        const QString year = text(row, "Year");
        ASSERT_EQ(year.size(), 4);
        const int vintage = year.toInt();
        EXPECT_TRUE(vintage >= 1960 && vintage <= 2024);

        const double cost = row[column("Cost")].toDouble();
        EXPECT_TRUE(amount.match(text(row, "Cost")).hasMatch());
        EXPECT_TRUE(cost >= 6.0 && cost <= 450.0);
        // Stock must come back as an integer type, not as text or a real number.
        EXPECT_EQ(row[column("Stock")].typeId(), QMetaType::LongLong);
        const qlonglong stock = row[column("Stock")].toLongLong();
        EXPECT_TRUE(stock >= 0 && stock <= 48);

        if (row[column("value")].isValid()) {
            const double value = row[column("value")].toDouble();
            EXPECT_TRUE(amount.match(text(row, "value")).hasMatch());
            // The value stays between 0.8 and 3 times the cost, with 0.005 of slack for rounding
            // to cents: a cost of 10 allows 7.995 to 30.005.
            EXPECT_TRUE(value >= cost * 0.8 - 0.005 && value <= cost * 3.0 + 0.005);
        }
        if (row[column("PDate")].isValid()) {
            const QDate bought = QDate::fromString(text(row, "PDate"), Qt::ISODate);
            ASSERT_TRUE(bought.isValid()) << text(row, "PDate").toStdString();
            // A bottle is bought in a later year than its vintage.
            EXPECT_GT(bought.year(), vintage);
        }
        if (row[column("Rating")].isValid()) {
            const qlonglong rating = row[column("Rating")].toLongLong();
            EXPECT_TRUE(rating >= 70 && rating <= 100);
        }
        if (row[column("Mature")].isValid()) {
            // Mature is a year; its distance from the vintage must be 2 to 25 years.
            const int mature = text(row, "Mature").toInt() - vintage;
            EXPECT_TRUE(mature >= 2 && mature <= 25);
        }
        EXPECT_LE(text(row, "Cellar").size(), 20);

        // TotalValue is worked from the value, or from the cost where the value is NULL.
        const QString worth =
            row[column("value")].isValid() ? text(row, "value") : text(row, "Cost");
        EXPECT_EQ(text(row, "TotalCost"), totalText(text(row, "Cost"), text(row, "Stock")));
        EXPECT_EQ(text(row, "TotalValue"), totalText(worth, text(row, "Stock")));
    }
    // All 54 wine types appear at least once among 3000 bottles.
    EXPECT_EQ(types.size(), 54);
    EXPECT_GE(wineries.size(), 140);
    for (const char* required : {"Type", "Winery", "Year", "Cost", "Stock", "TotalCost"}) {
        EXPECT_EQ(empties[column(required)], 0) << required;
    }
    for (const char* optional : {"Appelation", "PurchasePlace", "PDate", "value", "TasteLocation",
                                 "Comments", "Rating", "Mature", "Cellar"}) {
        // Each optional field is NULL in 61 to 249 rows of 3000, roughly 2 to 8 percent.
        EXPECT_TRUE(empties[column(optional)] > 60 && empties[column(optional)] < 250)
            << optional << " empty " << empties[column(optional)] << " times";
    }
}

// Any trace of a cellar, its name spelled in any case, keeps the folder as it is.
TEST_F(SampleCellarTest, RefusesAFolderThatHoldsACellar) {
    // The names include the temporary and backup cellar files, in mixed cases. After each refusal
    // the folder must still hold just that one file.
    for (const char* name : {"Wine.mdb", "WINE.MDB", "wineT.mdb", "WineBak.mdb", "winebak.MDB"}) {
        SCOPED_TRACE(name);
        test::TempFolder cellar;
        ASSERT_TRUE(cellar.write(name, "kept"));
        const db::Status status = createSampleCellar(cellar.path(), 10);
        ASSERT_TRUE(status.failed());
        EXPECT_TRUE(status.error().message.contains(QStringLiteral("already holds a cellar")));
        EXPECT_EQ(QDir(cellar.path()).entryList(QDir::Files), QStringList{name});
    }
}

// A link whose target does not exist still counts as a cellar, and the link is left in place.
TEST_F(SampleCellarTest, RefusesALinkThatPointsNowhereAndKeepsIt) {
    const QString link = folder.filePath(QStringLiteral("Wine.mdb"));
    ASSERT_TRUE(QFile::link(folder.filePath(QStringLiteral("gone.mdb")), link));
    const db::Status status = createSampleCellar(folder.path(), 10);
    ASSERT_TRUE(status.failed());
    EXPECT_TRUE(status.error().message.contains(QStringLiteral("already holds a cellar")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// Both new and new/cellar are made before the 25 bottles are written.
TEST_F(SampleCellarTest, MakesAMissingFolderAndFillsIt) {
    const QString path = folder.filePath(QStringLiteral("new/cellar"));
    ASSERT_SUCCEEDED(createSampleCellar(path, 25));
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path + QStringLiteral("/Wine.mdb")));
    EXPECT_EQ(readRows(db).size(), 25u);
}

// The line that says what was made counts its bottles as a reader says them.
TEST_F(SampleCellarTest, TheCreatedLineCountsBottlesInWords) {
    // 0 and 2 take the plural, 1 the singular.
    const struct {
        const char* count;
        const char* words;
    } cases[] = {{"0", "0 bottles"}, {"1", "1 bottle"}, {"2", "2 bottles"}};
    for (const auto& c : cases) {
        const QString path = folder.filePath(QStringLiteral("made%1").arg(c.count));
        const cli::Outcome made =
            cli::runCli({QStringLiteral("sample"), path, QString::fromLatin1(c.count)});
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        EXPECT_EQ(made.out, QStringLiteral("Created %1/Wine.mdb with %2.\n").arg(path, c.words));
    }
}

// COUNT 0 makes an empty cellar, the one to try an import on.
TEST_F(SampleCellarTest, CountZeroMakesAnEmptyCellar) {
    // An empty cellar must open, read back no rows and pass check with status 0.
    const QString path = folder.filePath(QStringLiteral("empty"));
    const cli::Outcome made = cli::runCli({QStringLiteral("sample"), path, QStringLiteral("0")});
    EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(made.out, QStringLiteral("Created %1/Wine.mdb with 0 bottles.\n").arg(path));
    db::Database db;
    ASSERT_SUCCEEDED(db.open(path + QStringLiteral("/Wine.mdb")));
    EXPECT_EQ(readRows(db).size(), 0u);
    const cli::Outcome check = cli::runCli({QStringLiteral("check"), path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
}

}  // namespace
}  // namespace vt::data
