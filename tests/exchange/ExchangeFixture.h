#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "exchange/CsvExport.h"
#include "exchange/CsvImport.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::test {

// Cellars and files in a temporary folder, and the steps of an import as the command line
// and the dialog take them.
class ExchangeTest : public ::testing::Test {
protected:
    QString cellarPath(const QString& name) const { return folder.filePath(name + ".mdb"); }

    // An open connection to a new cellar holding these bottles.
    void openCellar(db::Database& db, const QString& name,
                    const std::vector<Bottle>& bottles = {}) {
        makeCellarWithBottles(cellarPath(name), bottles);
        ASSERT_SUCCEEDED(db.open(cellarPath(name)));
    }

    static QByteArray exported(db::Database& db, exchange::ColumnSet columns,
                               const QString& source = {}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const db::Result<qint64> written = exchange::exportBottles(db, {source, columns}, buffer);
        EXPECT_TRUE(written.ok()) << (written ? "" : written.error().message.toStdString());
        return buffer.data();
    }

    // Imports the bytes as a file into the cellar: the first refusal's message, or the
    // outcome.
    db::Result<exchange::ImportOutcome> import(
        db::Database& db, const QByteArray& bytes,
        exchange::BadRows badRows = exchange::BadRows::AddNothing, bool addAgain = false) {
        EXPECT_TRUE(folder.write("in.csv", bytes));
        return importFile(db, folder.filePath("in.csv"), badRows, addAgain);
    }

    // The same for a file that is there, with the pictures it names read by `readPicture`.
    db::Result<exchange::ImportOutcome> importFile(
        db::Database& db, const QString& path,
        exchange::BadRows badRows = exchange::BadRows::AddNothing, bool addAgain = false,
        const exchange::PictureReader& readPicture = {}) {
        db::Result<exchange::CsvFile> file = exchange::CsvFile::open(path);
        if (!file) return file.error();
        files.push_back(std::make_unique<exchange::CsvFile>(std::move(file).value()));
        const exchange::CsvFile& csv = *files.back();
        exchange::ColumnMapping mapping =
            exchange::mappingFromHeader(csv.header(), exchange::HeaderReading::Auto);
        if (auto problem = exchange::mappingProblem(mapping, csv.header())) {
            return db::Error{1, *problem};
        }
        const db::Result<exchange::DecimalFinding> decimal =
            exchange::findDecimalSeparator(csv, mapping);
        if (!decimal) return decimal.error();
        mapping.decimal = decimal->separator;
        const db::Result<exchange::DateOrderFinding> finding =
            exchange::findDateOrder(csv, mapping);
        if (!finding) return finding.error();
        const exchange::DateOrder order =
            finding->found().value_or(exchange::DateOrder::MonthDayYear);
        return exchange::addBottles(db, exchange::csvBottles(csv, mapping, readPicture), order,
                                    badRows, exchange::importChoices(mapping, addAgain));
    }

    static qint64 count(db::Database& db) {
        auto statement = db.prepare(QStringLiteral("SELECT count(*) FROM cabernet"));
        EXPECT_TRUE(statement.ok());
        EXPECT_TRUE(statement.value().step().ok());
        return statement.value().int64(0);
    }

    // The columns of the one bottle that matches the condition.
    static std::map<QString, QVariant> bottleWhere(db::Database& db, const QString& condition) {
        auto statement = db.prepare(QStringLiteral("SELECT * FROM cabernet WHERE ") + condition);
        EXPECT_TRUE(statement.ok());
        std::map<QString, QVariant> values;
        if (!statement.ok() || !statement.value().step().value()) return values;
        for (int c = 0; c < statement.value().columnCount(); ++c) {
            values[statement.value().columnName(c)] = statement.value().value(c);
        }
        return values;
    }

    TempFolder folder;
    std::vector<std::unique_ptr<exchange::CsvFile>> files;  // the sources read from them
};

}  // namespace vt::test
