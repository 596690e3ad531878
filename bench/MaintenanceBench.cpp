// Care of the cellar file on sample cellars, beside SQLite doing the same work by itself:
// compaction and the backup beside one VACUUM INTO of the same file, and the repair of a
// sound cellar beside PRAGMA integrity_check. Each works on a copy of the sample cellar
// in a program folder of its own, so the cellars that scripts/bench.sh keeps stay as made.
// Last, compaction and the backup of a cellar of 1,000 bottles each with a label picture of
// 2 MB, made for the run, whose file is almost all pictures.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "data/BottleDetails.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"

namespace vt::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_maintenance: %s\n", what.c_str());
    std::exit(1);
}

// A program folder holding a copy of one sample cellar.
struct CareSubject {
    QTemporaryDir folder;
    std::string cellar;   // its Wine.mdb
    std::string scratch;  // where the bare VACUUM INTO writes
};

// Runs one statement on its own connection to the file, stepping it to the end.
double bareStatement(const std::string& path, const std::string& sql) {
    const std::int64_t start = nowNanoseconds();
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("cannot open " + path);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        fail(sqlite3_errmsg(db));
    }
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) fail(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return millisecondsSince(start);
}

// The bare program writes its copy over the one its last run left, as ours replaces the
// cellar or the previous backup: VACUUM INTO refuses a file that exists, so it deletes it
// first, which on a large file costs the system a time of its own. Both sync the new file.
double bareVacuumInto(const CareSubject& subject) {
    const std::int64_t start = nowNanoseconds();
    std::remove(subject.scratch.c_str());
    bareStatement(subject.cellar, "VACUUM INTO '" + subject.scratch + "'");
    return millisecondsSince(start);
}

// Names the cellar the folder holds, and writes the copy that the first timed run replaces.
void settle(CareSubject& subject) {
    subject.cellar = subject.folder.filePath(QStringLiteral("Wine.mdb")).toStdString();
    subject.scratch = subject.folder.filePath(QStringLiteral("bare.mdb")).toStdString();
    bareVacuumInto(subject);
}

std::unique_ptr<CareSubject> copyOf(const CellarSize& size) {
    auto subject = std::make_unique<CareSubject>();
    const QString from = QString::fromStdString(size.folder) + QStringLiteral("/Wine.mdb");
    const QString to = subject->folder.filePath(QStringLiteral("Wine.mdb"));
    if (!QFile::copy(from, to)) fail("cannot copy " + from.toStdString());
    settle(*subject);
    return subject;
}

constexpr int kPictureBottles = 1000;
constexpr qsizetype kPictureBytes = 2 * 1024 * 1024;

// A front label for every bottle. Random bytes: the care of the file never decodes a
// picture, and they fill the file's pages as a photograph's compressed bytes do.
void addLabelPictures(const QString& cellar) {
    db::Database db;
    if (db.open(cellar).failed()) fail("cannot open " + cellar.toStdString());
    db::Transaction transaction(db, db::Transaction::Lock::Exclusive);
    if (transaction.beginStatus().failed()) fail("cannot write " + cellar.toStdString());
    QRandomGenerator random(2);
    data::NewPicture picture{data::PictureKind::Front,
                             QByteArray(kPictureBytes, '\0'),
                             QStringLiteral("jpeg"),
                             3000,
                             4000,
                             QByteArray(6000, '\0')};
    for (int bottle = 1; bottle <= kPictureBottles; ++bottle) {
        random.fillRange(reinterpret_cast<quint32*>(picture.bytes.data()),
                         picture.bytes.size() / qsizetype(sizeof(quint32)));
        random.fillRange(reinterpret_cast<quint32*>(picture.thumbnail.data()),
                         picture.thumbnail.size() / qsizetype(sizeof(quint32)));
        if (!data::insertPicture(db, bottle, picture)) fail("cannot add a picture");
    }
    if (transaction.commit().failed()) fail("cannot write " + cellar.toStdString());
}

std::unique_ptr<CareSubject> pictureCellar() {
    auto subject = std::make_unique<CareSubject>();
    const QString folder = subject->folder.path();
    if (data::createSampleCellar(folder, kPictureBottles).failed()) fail("cannot make a cellar");
    addLabelPictures(folder + QStringLiteral("/Wine.mdb"));
    settle(*subject);
    std::printf("pictures-1k: a cellar file of %lld MB\n",
                QFileInfo(QString::fromStdString(subject->cellar)).size() / (1024 * 1024));
    return subject;
}

// Compaction and the backup, each beside VACUUM INTO of the same file.
void registerCopies(const std::string& label, CareSubject* subject, int repetitions) {
    const QString folder = subject->folder.path();
    addComparison(
        "compact-" + label, repetitions,
        [folder] {
            const std::int64_t start = nowNanoseconds();
            const maintenance::CareOutcome outcome = maintenance::CompactCellarDatabase(folder);
            if (!outcome.succeeded) fail(outcome.message.toStdString());
            return millisecondsSince(start);
        },
        [subject] { return bareVacuumInto(*subject); });
    addComparison(
        "backup-" + label, repetitions,
        [folder] {
            const std::int64_t start = nowNanoseconds();
            if (const platform::FileStatus status = maintenance::WriteBackup(folder)) {
                fail(status->message.toStdString());
            }
            return millisecondsSince(start);
        },
        [subject] { return bareVacuumInto(*subject); });
}

void registerSize(const CellarSize& size, std::vector<std::unique_ptr<CareSubject>>& subjects) {
    if (size.label == "10k") return;  // too quick to say anything about the file work
    subjects.push_back(copyOf(size));
    CareSubject* subject = subjects.back().get();
    const QString folder = subject->folder.path();
    // The copies are timed five times at every size, as the system's writing of a large
    // file varies much from run to run; a check of the whole file thrice at 1m.
    const int repetitions = 5;
    const int checkRepetitions = size.label == "1m" ? 3 : 5;

    registerCopies(size.label, subject, repetitions);
    addComparison(
        "repair-sound-" + size.label, checkRepetitions,
        [folder] {
            const std::int64_t start = nowNanoseconds();
            const maintenance::CareOutcome outcome = maintenance::RepairCellarDatabase(folder);
            if (!outcome.succeeded) fail(outcome.message.toStdString());
            return millisecondsSince(start);
        },
        [subject] { return bareStatement(subject->cellar, "PRAGMA integrity_check"); });
}

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    vt::bench::initialize(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_maintenance CELLARS [benchmark flags]\n");
        return 2;
    }
    std::vector<std::unique_ptr<vt::bench::CareSubject>> subjects;
    for (const vt::bench::CellarSize& size : vt::bench::findCellars(argv[1])) {
        vt::bench::registerSize(size, subjects);
    }
    subjects.push_back(vt::bench::pictureCellar());
    // Three runs of each: every one writes the 2 GB file twice.
    vt::bench::registerCopies("pictures-1k", subjects.back().get(), 3);
    vt::bench::runComparisons();
    return 0;
}
