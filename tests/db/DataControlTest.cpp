#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "ViewWalk.h"
#include "db/DataControl.h"
#include "support/Outcome.h"

namespace vt::db {
namespace {

Catalog smallCatalog() {
    Catalog catalog;
    catalog.table = QStringLiteral("cabernet");
    catalog.keyColumn = QStringLiteral("ID");
    catalog.columns = {QStringLiteral("Winery"), QStringLiteral("Stock"), QStringLiteral("Total")};
    catalog.numericColumns = {QStringLiteral("Stock"), QStringLiteral("Total")};
    catalog.storedQueries = {QStringLiteral("TotalStock")};
    return catalog;
}

// A three-bottle cellar with a winery, a stock and a derived total per row.
class DataControlTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Wine.mdb"));
        Database db;
        ASSERT_SUCCEEDED(db.open(path, Database::OpenMode::Create));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "CREATE TABLE cabernet (ID INTEGER PRIMARY KEY, Winery TEXT COLLATE NOCASE,"
            " Stock NUMERIC, Total NUMERIC);"
            "CREATE VIEW TotalStock AS SELECT SUM(Stock) AS \"Total Stock\" FROM cabernet;"
            "INSERT INTO cabernet (Winery, Stock) VALUES ('Caymus', 2), ('beaulieu', 5),"
            " ('Acacia', NULL);")));
        control.setDatabaseName(path);
        control.setRecordSource(QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Asc"));
        control.bind(&winery);
        control.bind(&stock);
        control.bind(&total);
        control.onValidate = [this] {
            events << QStringLiteral("validate:") + winery.text();
            if (validate) validate();
        };
        control.onReposition = [this] { events << QStringLiteral("reposition:") + winery.text(); };
        control.onError = [this](const Error& error, bool& suppress) {
            errors << error.message;
            suppress = true;
        };
    }

    QVariant stored(const QString& sql) {
        Database db;
        EXPECT_SUCCEEDED(db.open(path));
        Result<Statement> statement = db.prepare(sql);
        EXPECT_TRUE(statement.ok());
        EXPECT_TRUE(statement.value().step().value());
        return statement.value().value(0);
    }

    // Every later write fails: another program holds the cellar's write lock. (A trigger in
    // the file cannot stand in for it: the program runs none.)
    void refuseUpdates() {
        ASSERT_SUCCEEDED(otherProgram.open(path));
        ASSERT_SUCCEEDED(otherProgram.exec(QStringLiteral("BEGIN IMMEDIATE")));
    }

    QTemporaryDir dir;
    QString path;
    Database otherProgram;
    DataControl control{smallCatalog()};
    TextField winery{QStringLiteral("Winery")};
    TextField stock{QStringLiteral("Stock")};
    TextField total{QStringLiteral("Total")};
    QStringList events;
    QStringList errors;
    std::function<void()> validate;
};

TEST_F(DataControlTest, RefreshShowsTheFirstRowOfTheOrderedView) {
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(control.recordCount(), 3);
    EXPECT_EQ(winery.text(), "Acacia");
    EXPECT_EQ(stock.text(), "");
    EXPECT_FALSE(control.bof());
    EXPECT_EQ(events, QStringList{"reposition:Acacia"});
}

TEST_F(DataControlTest, MovesWalkTheViewAndStopAtBothEnds) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(winery.text(), "beaulieu");
    ASSERT_SUCCEEDED(control.moveLast());
    EXPECT_EQ(winery.text(), "Caymus");
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_TRUE(control.eof());
    EXPECT_FALSE(control.hasCurrentRow());
    EXPECT_TRUE(control.moveNext().failed());  // past the end is an error, reported
    EXPECT_EQ(errors.size(), 1);
    ASSERT_SUCCEEDED(control.moveLast());
    ASSERT_SUCCEEDED(control.moveFirst());
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_TRUE(control.bof());
    // Leaving the position past the end raises no Validate: no row was current.
    EXPECT_EQ(events.filter("validate").size(), 5);
}

TEST_F(DataControlTest, ChangedFieldsAreWrittenAfterValidateAndOthersAreNot) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveNext());  // beaulieu
    winery.setText(QStringLiteral("Beaulieu Vineyard"));
    total.setText(QStringLiteral("10"));
    validate = [this] { winery.setChanged(false); };  // the user answers No to saving edits
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=2").toString(), "beaulieu");
    EXPECT_EQ(stored("SELECT Total FROM cabernet WHERE ID=2").toLongLong(), 10);

    validate = nullptr;
    stock.setText(QStringLiteral("7.5"));
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE ID=1").toDouble(), 7.5);
    EXPECT_EQ(control.lastModified(), 1);
    EXPECT_FALSE(stock.isChanged());
}

TEST_F(DataControlTest, EmptyFieldStoresNull) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveLast());
    stock.setText(QString());
    ASSERT_SUCCEEDED(control.moveFirst());
    EXPECT_FALSE(stored("SELECT Stock FROM cabernet WHERE ID=1").isValid());
}

TEST_F(DataControlTest, NewRowIsInsertedWhenLeftWithChangesAndJoinsTheEnd) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.addNew());
    EXPECT_TRUE(control.isAdding());
    EXPECT_EQ(winery.text(), "");
    EXPECT_EQ(control.recordCount(), 3);
    winery.setText(QStringLiteral("Aaron"));
    ASSERT_SUCCEEDED(control.addNew());  // leaving the new row writes it
    EXPECT_EQ(control.recordCount(), 4);
    ASSERT_SUCCEEDED(control.moveLast());  // the untouched second new row is dropped
    EXPECT_EQ(winery.text(), "Aaron");     // joined the end, not its sorted place
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet").toLongLong(), 4);
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(winery.text(), "Aaron");  // sorted after Refresh
}

TEST_F(DataControlTest, CancelledNewRowIsNeverWritten) {
    ASSERT_SUCCEEDED(control.refresh());
    const qint64 remembered = *control.bookmark();
    ASSERT_SUCCEEDED(control.addNew());
    winery.setText(QStringLiteral("Abandoned"));
    control.cancelUpdate();
    EXPECT_FALSE(control.hasCurrentRow());
    ASSERT_SUCCEEDED(control.setBookmark(remembered));
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet").toLongLong(), 3);
}

TEST_F(DataControlTest, CommitWritesEveryFieldWithoutValidate) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.addNew());
    events.clear();
    winery.setText(QStringLiteral("Zaca Mesa"));
    stock.setText(QStringLiteral("3"));
    ASSERT_SUCCEEDED(control.commit());
    EXPECT_TRUE(events.filter("validate").isEmpty());
    const qint64 key = *control.lastModified();
    ASSERT_SUCCEEDED(control.setBookmark(key));
    EXPECT_EQ(winery.text(), "Zaca Mesa");
    EXPECT_EQ(control.absolutePosition(), 3);
    EXPECT_EQ(stored("SELECT Stock FROM cabernet WHERE Winery='Zaca Mesa'").toLongLong(), 3);
}

TEST_F(DataControlTest, DeleteRemovesTheRowAndLeavesNoCurrentRow) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveNext());
    ASSERT_SUCCEEDED(control.deleteCurrent());
    EXPECT_EQ(control.recordCount(), 2);
    EXPECT_FALSE(control.hasCurrentRow());
    ASSERT_SUCCEEDED(control.moveNext());  // the row after the deleted one
    EXPECT_EQ(winery.text(), "Caymus");
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet WHERE Winery='beaulieu'").toLongLong(), 0);
}

TEST_F(DataControlTest, BookmarksFindRowsAndRejectStrangers) {
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.setBookmark(1));
    EXPECT_EQ(winery.text(), "Caymus");
    EXPECT_TRUE(control.setBookmark(99).failed());
    EXPECT_EQ(errors, QStringList{"Not a valid bookmark."});
    EXPECT_EQ(winery.text(), "Caymus");
}

TEST_F(DataControlTest, WhereClauseAndEmptyView) {
    control.setRecordSource(QStringLiteral("select * from cabernet where winery like \"zz*\""));
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(control.recordCount(), 0);
    EXPECT_TRUE(control.bof());
    EXPECT_TRUE(control.eof());
    ASSERT_SUCCEEDED(control.moveFirst());
    EXPECT_FALSE(control.hasCurrentRow());
}

TEST_F(DataControlTest, StoredQueryShowsItsOneRow) {
    TextField sum{QStringLiteral("Total Stock")};
    control.unbindAll();
    control.bind(&sum);
    control.setRecordSource(QStringLiteral("TotalStock"));
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(control.recordCount(), 1);
    EXPECT_EQ(sum.text(), "7");
}

TEST_F(DataControlTest, FailuresAreReportedAndLeaveAnEmptyView) {
    struct Case {
        const char* what;
        std::function<void(DataControlTest&)> arrange;
    };
    const Case cases[] = {
        {"bad record source",
         [](DataControlTest& t) { t.control.setRecordSource("SELECT * FROM cabernet ORDER"); }},
        {"unknown column",
         [](DataControlTest& t) {
             t.control.setRecordSource("SELECT * FROM cabernet ORDER BY Vintage");
         }},
        {"missing file",
         [](DataControlTest& t) { t.control.setDatabaseName(t.dir.filePath("none.mdb")); }},
        {"not a database",
         [](DataControlTest& t) {
             QFile junk(t.dir.filePath("junk.mdb"));
             junk.open(QIODevice::WriteOnly);
             junk.write(QByteArray(4096, 'x'));
             junk.close();
             t.control.setDatabaseName(junk.fileName());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        control.setDatabaseName(path);
        control.setRecordSource(QStringLiteral("SELECT * FROM cabernet"));
        ASSERT_SUCCEEDED(control.refresh());
        c.arrange(*this);
        EXPECT_TRUE(control.refresh().failed());
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(control.recordCount(), 0);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("none.mdb")));
}

TEST_F(DataControlTest, FailedWriteKeepsTheRowAndItsEdits) {
    ASSERT_SUCCEEDED(control.refresh());
    refuseUpdates();
    winery.setText(QStringLiteral("Acacia Estate"));
    EXPECT_TRUE(control.moveNext().failed());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(winery.text(), "Acacia Estate");
    EXPECT_TRUE(winery.isChanged());
    EXPECT_EQ(control.absolutePosition(), 0);
}

TEST_F(DataControlTest, HandlerDecidesWhetherAFailedWriteStopsTheMove) {
    ASSERT_SUCCEEDED(control.refresh());
    refuseUpdates();
    QStringList failures;
    bool goOn = false;
    control.onWriteFailed = [&](const Error& error) {
        failures << error.message;
        return goOn;
    };
    winery.setText(QStringLiteral("Acacia Estate"));
    total.setText(QStringLiteral("4"));
    EXPECT_TRUE(control.moveNext().failed());  // stays, with its edits
    EXPECT_EQ(winery.text(), "Acacia Estate");
    EXPECT_TRUE(winery.isChanged());
    EXPECT_EQ(failures, QStringList{"The changes to this bottle could not be saved. " +
                                    failureInWords(SQLITE_BUSY)});
    EXPECT_TRUE(errors.isEmpty());  // the handler has said all there is

    goOn = true;
    ASSERT_SUCCEEDED(control.moveNext());  // goes on: the edits are dropped, not written again
    EXPECT_EQ(winery.text(), "beaulieu");
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_EQ(failures.size(), 2);
    EXPECT_EQ(winery.text(), "Acacia");
    EXPECT_SUCCEEDED(control.finish());
}

TEST_F(DataControlTest, ReadOnlyControlBrowsesAndWritesNothing) {
    control.setReadOnly(true);
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_TRUE(control.isReadOnly());
    winery.setText(QStringLiteral("Acacia Estate"));
    total.setText(QStringLiteral("4"));  // a derived total due on leaving
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(events.filter("validate").size(), 1);
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_EQ(winery.text(), "Acacia");
    EXPECT_FALSE(stored("SELECT Total FROM cabernet WHERE ID=3").isValid());
    EXPECT_TRUE(errors.isEmpty());

    const QString readOnly = readOnlyCellarError().message;
    EXPECT_TRUE(control.addNew().failed());
    EXPECT_TRUE(control.deleteCurrent().failed());
    EXPECT_EQ(errors, QStringList({readOnly, readOnly}));
    EXPECT_EQ(stored("SELECT count(*) FROM cabernet").toLongLong(), 3);
    EXPECT_TRUE(readOnly.contains("read-only"));

    control.setReadOnly(false);  // opened again for writing
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_FALSE(control.isReadOnly());
}

// Another program holding the cellar for a moment is waited for; one that keeps it is a
// failure that says so in words.
TEST_F(DataControlTest, LockHeldBrieflyIsWaitedForAndALongOneReported) {
    ASSERT_SUCCEEDED(control.refresh());
    Database other;
    ASSERT_SUCCEEDED(other.open(path));
    ASSERT_SUCCEEDED(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        (void)other.exec(QStringLiteral("COMMIT"));
    });
    winery.setText(QStringLiteral("Acacia Estate"));
    const Status moved = control.moveNext();
    release.join();
    ASSERT_SUCCEEDED(moved);
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=3").toString(), "Acacia Estate");

    ASSERT_SUCCEEDED(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    winery.setText(QStringLiteral("Beaulieu Vineyard"));
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(control.moveNext().failed());
    EXPECT_GE(waited.elapsed(), kLockWaitMilliseconds - 100);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
              "The changes to this bottle could not be saved. " + failureInWords(SQLITE_BUSY));
    EXPECT_TRUE(errors[0].contains("Another program is using the cellar file"));
    ASSERT_SUCCEEDED(other.exec(QStringLiteral("ROLLBACK")));
    ASSERT_SUCCEEDED(control.moveNext());  // the lock is gone: the edit is written at last
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=2").toString(), "Beaulieu Vineyard");
}

TEST_F(DataControlTest, SqliteFailuresAreToldInWords) {
    // Failures made for real on the cellar file.
    Database reader;
    ASSERT_SUCCEEDED(reader.open(path, Database::OpenMode::ExistingReadOnly));
    EXPECT_TRUE(reader.isReadOnly());
    const Status readOnly = reader.exec(QStringLiteral("DELETE FROM cabernet"));
    ASSERT_TRUE(readOnly.failed());
    EXPECT_EQ(readOnly.error().message, failureInWords(SQLITE_READONLY));

    Database writer;
    ASSERT_SUCCEEDED(writer.open(path));
    EXPECT_FALSE(writer.isReadOnly());
    ASSERT_SUCCEEDED(writer.exec(QStringLiteral("PRAGMA max_page_count = 2")));
    const Status full = writer.exec(QStringLiteral(
        "CREATE TABLE filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
        "WHERE i < 2000) SELECT i, printf('%0100d', i) AS pad FROM n"));
    ASSERT_TRUE(full.failed());
    EXPECT_EQ(full.error().message, failureInWords(SQLITE_FULL));

    // The rest, by their codes, extended codes included.
    const std::pair<int, const char*> words[] = {
        {SQLITE_READONLY, "read-only"},
        {SQLITE_FULL, "is full"},
        {SQLITE_BUSY, "Another program is using the cellar file"},
        {SQLITE_LOCKED, "Another program is using the cellar file"},
        {SQLITE_IOERR, "disk reported an error"},
        {SQLITE_IOERR_WRITE, "disk reported an error"},
        {SQLITE_NOTADB, "is not a cellar database"},
        {SQLITE_CORRUPT, "is damaged"},
        {SQLITE_CANTOPEN, "cannot be opened"},
        {SQLITE_PERM, "does not allow"},
    };
    for (const auto& [code, expected] : words) {
        EXPECT_TRUE(failureInWords(code).contains(QString::fromLatin1(expected)))
            << code << ": " << failureInWords(code).toStdString();
    }
    EXPECT_EQ(failureInWords(SQLITE_CONSTRAINT), "");
}

// A view of many pages of keys: 3000 bottles of 97 wineries, so that equal wineries span
// pages and the keyset is read from the front, from the back and by count.
class LazyViewTest : public DataControlTest {
public:
    static constexpr int kRows = 3000;  // as the statement below makes them

    void SetUp() override {
        DataControlTest::SetUp();
        Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec(QStringLiteral(
            "DELETE FROM cabernet;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
            " INSERT INTO cabernet (ID, Winery, Stock) SELECT i, printf('w%02d', (i * 37) % 97),"
            " i FROM n;")));
    }

    // The keys of the view as SQLite orders them on its own.
    std::vector<qint64> expected(const QString& order) {
        Database db;
        EXPECT_SUCCEEDED(db.open(path));
        Result<Statement> statement =
            db.prepare(QStringLiteral("SELECT ID FROM cabernet ORDER BY ") + order);
        std::vector<qint64> keys;
        while (statement.value().step().value()) keys.push_back(statement.value().int64(0));
        return keys;
    }
};

// Equal bottles follow their keys in the direction of the last order term.
TEST_F(LazyViewTest, MovesWalkEveryOrderWholeFromEitherEnd) {
    const struct {
        const char* view;
        const char* order;
    } cases[] = {
        {"SELECT * FROM cabernet ORDER BY Winery", "Winery, ID"},
        {"SELECT * FROM cabernet ORDER BY Winery Desc", "Winery DESC, ID DESC"},
        {"SELECT * FROM cabernet ORDER BY Winery Asc, Stock Desc", "Winery, Stock DESC, ID DESC"},
        {"SELECT * FROM cabernet WHERE Stock > 1000 ORDER BY Winery Desc, Stock Asc",
         "Winery DESC, Stock, ID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        control.setRecordSource(QString::fromLatin1(c.view));
        ASSERT_SUCCEEDED(control.refresh());
        std::vector<qint64> keys = expected(QString::fromLatin1(c.order));
        if (QByteArray(c.view).contains("WHERE")) {
            std::erase_if(keys, [](qint64 key) { return key <= 1000; });
        }
        EXPECT_EQ(walkBackwardInOrder(control), keys);
        ASSERT_SUCCEEDED(control.refresh());  // anew: the count, then the back, then the front
        EXPECT_EQ(control.recordCount(), int(keys.size()));
        EXPECT_EQ(walkBackwardInOrder(control), keys);
        ASSERT_SUCCEEDED(control.refresh());
        EXPECT_EQ(walkForward(control), keys);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LazyViewTest, PositionsAndBookmarksReachAcrossTheUnreadMiddle) {
    ASSERT_SUCCEEDED(control.refresh());
    const std::vector<qint64> keys = expected(QStringLiteral("Winery, ID"));
    ASSERT_SUCCEEDED(control.moveLast());  // the front and the back are read, not the middle
    EXPECT_EQ(control.absolutePosition(), kRows - 1);
    for (int position : {0, 511, 512, 1499, 2488, 2489, kRows - 1}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(control.keyAt(position), keys[size_t(position)]);
        EXPECT_EQ(control.positionOf(keys[size_t(position)]), position);
    }
    EXPECT_EQ(control.keyAt(kRows), std::nullopt);
    EXPECT_EQ(control.keyAt(-1), std::nullopt);
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.setBookmark(keys[2000]));
    EXPECT_EQ(control.absolutePosition(), 2000);
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_EQ(control.bookmark(), keys[1999]);
    EXPECT_TRUE(control.setBookmark(kRows + 5).failed());
    EXPECT_EQ(errors, QStringList{"Not a valid bookmark."});
    EXPECT_EQ(control.positionOf(kRows + 5), -1);
    EXPECT_EQ(control.recordCount(), kRows);
}

// Counts the statements of the control's connection that count rows.
class CountWatch {
public:
    explicit CountWatch(Database& db) {
        sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &CountWatch::traced, this);
    }

    int counts = 0;

private:
    static int traced(unsigned, void* self, void*, void* sql) {
        if (QByteArray(static_cast<const char*>(sql)).contains("COUNT(")) {
            ++static_cast<CountWatch*>(self)->counts;
        }
        return 0;
    }
};

// The last row and those near it are read from the back and keep their place from the end:
// moves, bookmarks and a walk to the other end need no count; the first use of a place
// from the front makes the one count.
TEST_F(LazyViewTest, TheEndIsReachedWithoutACount) {
    const std::vector<qint64> keys = expected(QStringLiteral("Winery DESC, ID DESC"));
    control.setRecordSource(QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Desc"));
    ASSERT_SUCCEEDED(control.refresh());
    CountWatch watch(control.database());
    ASSERT_SUCCEEDED(control.moveLast());
    EXPECT_EQ(control.bookmark(), keys.back());
    for (int i = 0; i < 600; ++i) ASSERT_SUCCEEDED(control.movePrevious());  // across a page
    EXPECT_EQ(control.bookmark(), keys[kRows - 601]);
    ASSERT_SUCCEEDED(control.setBookmark(keys[kRows - 2]));
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_FALSE(control.eof());
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_TRUE(control.eof());
    EXPECT_FALSE(control.hasCurrentRow());
    ASSERT_SUCCEEDED(control.movePrevious());
    EXPECT_EQ(control.bookmark(), keys.back());
    EXPECT_EQ(watch.counts, 0);
    EXPECT_EQ(control.absolutePosition(), kRows - 1);
    EXPECT_EQ(watch.counts, 1);
    EXPECT_EQ(control.positionOf(keys[kRows - 601]), kRows - 601);
    EXPECT_EQ(control.recordCount(), kRows);
    EXPECT_EQ(watch.counts, 1);

    // The front read on meets the rows read from the back, and the back those from the front.
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveLast());
    EXPECT_EQ(walkForward(control), keys);
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(walkBackwardInOrder(control), keys);
    EXPECT_EQ(control.recordCount(), kRows);
    EXPECT_EQ(watch.counts, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Whether a view holds a bottle or two is answered by reading its first rows, never by a
// count; a view that ends before the limit gives its own number.
TEST_F(LazyViewTest, AFewRowsAreToldWithoutACount) {
    ASSERT_SUCCEEDED(control.refresh());
    CountWatch watch(control.database());
    EXPECT_EQ(control.recordCountUpTo(1), 1);
    EXPECT_EQ(control.recordCountUpTo(2), 2);
    ASSERT_SUCCEEDED(control.moveLast());
    EXPECT_EQ(control.recordCountUpTo(2), 2);
    EXPECT_EQ(watch.counts, 0);
    EXPECT_EQ(control.recordCountUpTo(kRows + 1), kRows);

    control.setRecordSource(QStringLiteral("SELECT * FROM cabernet WHERE Stock = 7"));
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(control.recordCountUpTo(2), 1);
    control.setRecordSource(QStringLiteral("SELECT * FROM cabernet WHERE Stock = 0"));
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_EQ(control.recordCountUpTo(1), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Writes after MoveLast: the place from the end is taken from the front first, so a new row
// joins after the last one and a deleted last row leaves the end of the view.
TEST_F(LazyViewTest, WritesAfterMoveLastKeepThePlaces) {
    std::vector<qint64> keys = expected(QStringLiteral("Winery, ID"));
    ASSERT_SUCCEEDED(control.refresh());
    ASSERT_SUCCEEDED(control.moveLast());
    ASSERT_SUCCEEDED(control.addNew());
    winery.setText(QStringLiteral("aaa"));
    ASSERT_SUCCEEDED(control.movePrevious());  // stores the new row; back from the last one
    const qint64 added = *control.lastModified();
    EXPECT_EQ(control.bookmark(), keys[kRows - 2]);
    EXPECT_EQ(control.absolutePosition(), kRows - 2);
    EXPECT_EQ(control.keyAt(kRows), added);
    ASSERT_SUCCEEDED(control.refresh());
    keys = expected(QStringLiteral("Winery, ID"));
    ASSERT_SUCCEEDED(control.moveLast());
    ASSERT_SUCCEEDED(control.movePrevious());
    ASSERT_SUCCEEDED(control.deleteCurrent());
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(control.bookmark(), keys.back());
    EXPECT_EQ(control.absolutePosition(), kRows - 1);
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_TRUE(control.eof());
    keys.erase(keys.end() - 2);
    EXPECT_EQ(walkBackwardInOrder(control), keys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), added), keys.end());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Writes made while the view is still being read: a changed row keeps its place even when
// its new value sorts it further on, a new row joins the end, a deleted one leaves, and a
// write that fails leaves the reading of the view as it was.
TEST_F(LazyViewTest, WritesWhileTheViewIsReadKeepTheKeysetWhole) {
    std::vector<qint64> keys = expected(QStringLiteral("Winery, ID"));
    ASSERT_SUCCEEDED(control.refresh());
    winery.setText(QStringLiteral("zzz"));  // from the first row to beyond the last
    ASSERT_SUCCEEDED(control.moveNext());
    ASSERT_SUCCEEDED(control.addNew());
    winery.setText(QStringLiteral("aaa"));
    ASSERT_SUCCEEDED(control.commit());
    const qint64 added = *control.lastModified();
    ASSERT_SUCCEEDED(control.setBookmark(keys[700]));
    ASSERT_SUCCEEDED(control.deleteCurrent());
    keys.erase(keys.begin() + 700);
    keys.push_back(added);
    EXPECT_EQ(control.recordCount(), kRows);
    EXPECT_EQ(walkForward(control), keys);
    EXPECT_EQ(walkBackwardInOrder(control), keys);

    refuseUpdates();
    ASSERT_SUCCEEDED(control.refresh());
    keys = expected(QStringLiteral("Winery, ID"));
    control.onWriteFailed = [](const Error&) { return true; };  // drop the edit, go on
    winery.setText(QStringLiteral("zzz"));
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(walkForward(control), keys);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The file is free between any two calls of the control, however far its view is read.
TEST_F(LazyViewTest, TheFileIsFreeBetweenCalls) {
    const auto otherWriter = [this] {
        Database other;
        EXPECT_SUCCEEDED(other.open(path));
        return other.exec(QStringLiteral("PRAGMA busy_timeout = 0; UPDATE cabernet SET Stock = 1"));
    };
    ASSERT_SUCCEEDED(control.refresh());
    EXPECT_SUCCEEDED(otherWriter());
    ASSERT_SUCCEEDED(control.moveLast());
    ASSERT_SUCCEEDED(control.moveFirst());
    EXPECT_SUCCEEDED(otherWriter());
    for (int i = 0; i < kRows; ++i) (void)control.moveNext();
    EXPECT_TRUE(control.eof());
    EXPECT_SUCCEEDED(otherWriter());
}

}  // namespace
}  // namespace vt::db
