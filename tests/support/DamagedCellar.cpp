/*
 * Damages a cellar file on purpose for tests. It asks SQLite's dbstat view for the page size and
 * the table's leaf pages in page order, then closes the database and writes a fixed junk byte over
 * two leaf pages near the middle of the file. Rows before and after those pages stay readable.
 */
#include "support/DamagedCellar.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>

#include "db/Sqlite.h"
#include "support/Outcome.h"

namespace vt::test {

namespace {

// The page size and the leaf pages of the table, in file order, read with SQLite's dbstat.
void readTableLeaves(const QString& path, const QString& table, qint64& pageSize,
                     QList<qint64>& leaves) {
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path, db::Database::OpenMode::ExistingReadOnly));
    db::Result<db::Statement> size = cellar.prepare(QStringLiteral("PRAGMA page_size"));
    ASSERT_TRUE(size.ok());
    ASSERT_TRUE(size.value().step().ok());
    pageSize = size->int64(0);
    db::Result<db::Statement> pages = cellar.prepare(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                       "ORDER BY pageno"));
    ASSERT_TRUE(pages.ok());
    ASSERT_SUCCEEDED(pages.value().bind(1, table));
    while (*pages.value().step()) leaves << pages->int64(0);
}

}  // namespace

void damageMiddleOfTable(const QString& path, const QString& table) {
    qint64 pageSize = 0;
    QList<qint64> leaves;
    readTableLeaves(path, table, pageSize, leaves);
    // With six leaves, size / 2 is 3, so indices 3 and 4 are overwritten. Leaves 0 to 2 and leaf 5
    // stay whole, and a full read fails only part way through.
    ASSERT_GE(leaves.size(), 6);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (qsizetype i = leaves.size() / 2; i < leaves.size() / 2 + 2; ++i) {
        // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize. For example, page 5
        // with 4096-byte pages starts at byte 16384.
        ASSERT_TRUE(file.seek((leaves[i] - 1) * pageSize));
        ASSERT_EQ(file.write(QByteArray(int(pageSize), '\x7f')), pageSize);
    }
}

}  // namespace vt::test
