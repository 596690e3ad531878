#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include "JetFixture.h"
#include "db/Sqlite.h"
#include "exchange/JetCellar.h"
#include "support/BuiltJetReader.h"
#include "support/Outcome.h"
#include "support/TempFolder.h"

namespace vt::test {

namespace jf = jetfixture;

// Jet files written into a temporary program folder, and what a folder holds afterwards.
class JetExchangeTest : public ::testing::Test {
protected:
    QString writeJet(const QString& name, const jf::JetDatabase& database) {
        const QString path = folder.filePath(name);
        const std::optional<QString> failure = jf::writeJetDatabase(path, database);
        EXPECT_FALSE(failure) << failure.value_or(QString()).toStdString();
        return path;
    }

    // Converts the folder's Wine.mdb, which must be refused with nothing in the folder changed;
    // gives the message.
    QString refusedConversion() const {
        const QMap<QString, QByteArray> before = contents();
        const exchange::JetCellarOutcome outcome = exchange::ConvertJetCellar(
            data::CellarFiles::resolve(folder.path()), "Wine-jet-kept.mdb");
        EXPECT_FALSE(outcome.converted);
        EXPECT_TRUE(outcome.message.endsWith(" Nothing was changed."))
            << outcome.message.toStdString();
        EXPECT_EQ(contents(), before);
        return outcome.message;
    }

    // Every file of the folder with its bytes, to show that nothing changed.
    QMap<QString, QByteArray> contents() const {
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly)) files.insert(name, file.readAll());
        }
        return files;
    }

    // The rows of one query on a cellar, each value as SQLite's text of it ("" for NULL).
    static QList<QStringList> rows(const QString& cellar, const QString& sql) {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellar, db::Database::OpenMode::ExistingReadOnly));
        db::Result<db::Statement> statement = db.prepare(sql);
        EXPECT_TRUE(statement.ok()) << sql.toStdString();
        QList<QStringList> result;
        if (!statement) return result;
        while (*statement.value().step()) {
            QStringList row;
            for (int i = 0; i < statement.value().columnCount(); ++i) {
                row << statement.value().value(i).toString();
            }
            result << row;
        }
        return result;
    }

    TempFolder folder;
    JetReadLimitsInUse jetReading;
};

// Names the cases of a test run on both versions.
inline std::string versionName(const ::testing::TestParamInfo<jf::JetVersion>& version) {
    return version.param == jf::JetVersion::Jet3 ? "Jet3" : "Jet4";
}

}  // namespace vt::test
