#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "data/Cellar.h"
#include "data/ProgramFolder.h"
#include "data/SampleCellar.h"
#include "db/Compaction.h"
#include "db/Sqlite.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::test {

// Every row the query reads from the file at path, one text per row; empty when the file
// or the table cannot be read.
inline QStringList rowsIn(const QString& path, const QString& sql) {
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly).failed()) return {};
    db::Result<db::Statement> rows = db.prepare(sql);
    if (!rows) return {};
    QStringList texts;
    for (db::Result<bool> more = rows.value().step(); more && *more; more = rows.value().step()) {
        QStringList fields;
        for (int c = 0; c < rows->columnCount(); ++c) fields << rows->text(c);
        texts << fields.join(QLatin1Char('|'));
    }
    return texts;
}

// Every bottle of the cellar at path, one text per row in key order, key included; empty
// when the file cannot be read.
inline QStringList bottlesIn(const QString& path) {
    return rowsIn(path, QStringLiteral("SELECT ID, * FROM cabernet ORDER BY ID"));
}

inline bool isSoundCellar(const QString& path) {
    const db::Result<db::IntegrityReport> report = db::checkIntegrity(path, data::cellarCatalog());
    return report && report->sound;
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites `count` pages of an SQLite file from page `first` (1 is the header page)
// with rubbish, as a failing disk would.
inline void damagePages(const QString& path, int first, int count) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(18);
    int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageSize == 1) pageSize = 65536;
    ASSERT_TRUE(file.seek(qint64(first - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(qsizetype(pageSize) * count, '\xA5')),
              qint64(pageSize) * count);
}

// A program folder holding a sample cellar.
class CareTest : public ::testing::Test {
public:
    void makeCellar(int bottles) {
        ASSERT_SUCCEEDED(data::createSampleCellar(folder.path(), bottles));
        original = bottlesIn(cellar());
        ASSERT_EQ(original.size(), bottles);
    }
    QString cellar() const { return folder.filePath(data::kDatabaseFile); }
    QString file(const QString& name) const { return folder.filePath(name); }
    QStringList filesInFolder() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    void runSql(const QString& path, const QString& sql) {
        db::Database db;
        ASSERT_SUCCEEDED(db.open(path));
        ASSERT_SUCCEEDED(db.exec(sql));
    }

    TempFolder folder;
    QStringList original;
    // What takes the rows of the tables under test out of the cellar, so that a restore
    // shows that they come back from the backup.
    QString emptyingSql;
};

// A care operation, and which file of the folder then holds what it kept.
struct CareOperation {
    const char* name;
    std::function<void(CareTest&)> run;
    QString holder;
};

inline std::string operationName(const ::testing::TestParamInfo<CareOperation>& operation) {
    return operation.param.name;
}

// Compaction, backup and restore, each of which keeps every row of every table.
inline std::vector<CareOperation> rowKeepingOperations() {
    namespace care = vt::maintenance;
    return {
        {"Compaction",
         [](CareTest& fixture) {
             EXPECT_TRUE(care::CompactCellarDatabase(fixture.folder.path()).succeeded);
         },
         data::kDatabaseFile},
        {"Backup",
         [](CareTest& fixture) { EXPECT_FALSE(care::WriteBackup(fixture.folder.path())); },
         QStringLiteral("winebak.mdb")},
        {"Restore",
         [](CareTest& fixture) {
             ASSERT_FALSE(care::WriteBackup(fixture.folder.path()));
             fixture.runSql(fixture.cellar(), fixture.emptyingSql);
             EXPECT_FALSE(care::RestoreCellarFrom(fixture.folder.path(),
                                                  fixture.file(QStringLiteral("winebak.mdb"))));
         },
         data::kDatabaseFile},
    };
}

}  // namespace vt::test
