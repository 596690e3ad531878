// The conversion of the earlier program's cellar beside mdbtools' own mdb-export of the
// same table: a Jet 3 and a Jet 4 file holding the bottles of the 100,000-bottle sample
// cellar are converted in a program folder of their own (the one safe replacement
// included), and exported to /dev/null by mdb-export.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "JetFixture.h"
#include "data/CellarFiles.h"
#include "exchange/JetCellar.h"
#include "exchange/JetReader.h"

namespace vt::bench {
namespace {

namespace jf = jetfixture;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_jet: %s\n", what.c_str());
    std::exit(1);
}

// The sample cellar's bottles as the rows of the earlier program's table.
jf::JetTable bottlesOf(const std::string& cellar) {
    jf::JetTable table{QStringLiteral("cabernet"), jf::cellarJetColumns(), {}};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(cellar.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail("cannot open " + cellar);
    }
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "SELECT Type, Winery, Year, Appelation, PurchasePlace, Cost, Stock, PDate, value, "
        "TasteLocation, Comments, Rating, Mature, Cellar, TotalCost, TotalValue FROM cabernet "
        "ORDER BY ID";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    while (sqlite3_step(statement) == SQLITE_ROW) {
        jf::JetRow row;
        for (int i = 0; i < 16; ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row << (text ? jf::JetValue(QString::fromUtf8(text)) : std::nullopt);
        }
        // The sample's ratings and stocks fit the integers of the old table; its money has
        // cents at most.
        table.rows << row;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return table;
}

struct JetSubject {
    QTemporaryDir folder;
    QString jet;
};

std::unique_ptr<JetSubject> jetFileOf(const jf::JetTable& table, jf::JetVersion version) {
    auto subject = std::make_unique<JetSubject>();
    subject->jet = subject->folder.filePath(QStringLiteral("old.mdb"));
    jf::JetDatabase database;
    database.version = version;
    database.tables << table;
    if (const std::optional<QString> failure = jf::writeJetDatabase(subject->jet, database)) {
        fail(failure->toStdString());
    }
    return subject;
}

double convert(const JetSubject& subject) {
    QTemporaryDir program;
    const QString cellar = program.filePath(QStringLiteral("Wine.mdb"));
    if (!QFile::copy(subject.jet, cellar)) fail("cannot copy the Jet file");
    const std::int64_t start = nowNanoseconds();
    const exchange::JetCellarOutcome outcome = exchange::ConvertJetCellar(
        data::CellarFiles::resolve(program.path()), QStringLiteral("kept.mdb"));
    const double ms = millisecondsSince(start);
    if (!outcome.converted) fail(outcome.message.toStdString());
    return ms;
}

double mdbExport(const JetSubject& subject) {
    const std::int64_t start = nowNanoseconds();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QStringLiteral("mdb-export"), {subject.jet, QStringLiteral("cabernet")});
    if (!process.waitForFinished(600000) || process.exitCode() != 0) fail("mdb-export failed");
    return millisecondsSince(start);
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    using namespace vt::bench;
    QCoreApplication application(argc, argv);
    initialize(argc, argv);
    vt::exchange::JetReadLimits limits;
    limits.program = QStringLiteral(VINTROVE_PROGRAM_DIR "/vintrove-jet-read");
    vt::exchange::setJetReadLimits(limits);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_jet CELLARS [benchmark flags]\n");
        return 2;
    }
    std::vector<std::unique_ptr<JetSubject>> subjects;
    for (const CellarSize& size : findCellars(argv[1])) {
        if (size.label != "100k") continue;  // the size the conversion is held to
        const jf::JetTable table = bottlesOf(size.folder + "/Wine.mdb");
        for (const auto& [name, version] :
             {std::pair{"jet3", jf::JetVersion::Jet3}, std::pair{"jet4", jf::JetVersion::Jet4}}) {
            subjects.push_back(jetFileOf(table, version));
            const JetSubject* subject = subjects.back().get();
            addComparison(
                std::string("convert-") + name + "-" + size.label, 3,
                [subject] { return convert(*subject); }, [subject] { return mdbExport(*subject); });
        }
    }
    runComparisons();
    return 0;
}
