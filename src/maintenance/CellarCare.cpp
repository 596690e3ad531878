#include "maintenance/CellarCare.h"

#include <QFileInfo>
#include <optional>
#include <vector>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/CellarFiles.h"
#include "data/CountText.h"
#include "data/HistoryTable.h"
#include "data/TableShape.h"
#include "db/Compaction.h"
#include "maintenance/SafeReplace.h"

namespace vt::maintenance {
namespace {

using data::CellarFiles;
using platform::DiskCondition;

bool isSoundCellar(const QString& path) {
    const db::Result<db::IntegrityReport> report = db::checkIntegrity(path, data::cellarCatalog());
    return report && report->sound;
}

CareOutcome failed(const QString& message, QStringList notices = {}) {
    return {false, message, std::move(notices)};
}

QString missingCellarMessage(const QString& path) {
    return QStringLiteral(
               "Your database '%1' is missing, so there is nothing to work on. "
               "Restore it from a backup.")
        .arg(path);
}

// The engine says "not found" of anything at the name that is no regular file too; only
// a name where nothing stands is a missing cellar, the rest are named for what they are.
QString unopenedCellarMessage(const QString& path, const db::Error& error) {
    if (error.code == db::ErrFileNotFound &&
        platform::fileKindOf(path) == platform::FileKind::Missing) {
        return missingCellarMessage(path);
    }
    return error.message;
}

FileStatus putBackLeftover(const CellarFiles& cellar, FileOps& files, const QString& leftover,
                           QStringList& notices) {
    if (FileStatus status = files.renameOver(leftover, cellar.namedCellar)) return status;
    if (FileStatus status = files.syncFolder(cellar.folder)) return status;
    notices << QStringLiteral(
                   "Your database was missing. The complete copy '%1' left by an "
                   "earlier compaction has been put back as '%2'.")
                   .arg(QFileInfo(leftover).fileName(), data::kDatabaseFile);
    return {};
}

FileStatus setLeftoverAside(const CellarFiles& cellar, FileOps& files, const QString& leftover,
                            QStringList& notices) {
    const QString name = cellar.compactCopyAside(files, QStringLiteral("kept"));
    if (FileStatus status = files.renameOver(leftover, cellar.pathOf(name))) {
        return status;
    }
    notices << QStringLiteral(
                   "A copy of your database left by an earlier compaction was found "
                   "and kept as '%1'.")
                   .arg(name);
    return {};
}

CareOutcome compactFoundCellar(const CellarFiles& cellarFiles, FileOps& files,
                               QStringList notices) {
    const QString& cellar = cellarFiles.cellar;
    // Counted once the cellar is held, so that the copy is checked against what it was made
    // from; a cellar that cannot be read is not compacted.
    qint64 bottles = 0;
    std::optional<QString> unreadable;
    const auto compact = [&](const QString& temp) -> FileStatus {
        const db::Result<qint64> counted = db::countRows(cellar, data::cellarCatalog());
        if (!counted) {
            unreadable = counted.error().message;
            return engineFailure(counted.error());
        }
        bottles = *counted;
        if (FileStatus status = engineStatus(db::compactInto(cellar, temp))) return status;
        // Written again only when they are not the program's own: a write costs syncs.
        if (data::storedQueryDifferences(temp).isEmpty()) return {};
        return engineStatus(data::rebuildStoredQueries(temp));
    };
    // The engine wrote the copy and its indexes from the cellar's, page by page: a walk of
    // its pages finds one that did not reach the disk as written.
    const FileStatus status = replaceSafely(
        files, cellar, cellarFiles.compactCopy, compact,
        [&](const QString& temp) { return checkFreshCopy(temp, bottles, db::CheckDepth::Trees); });
    if (unreadable) {
        return failed(QStringLiteral("Your database could not be read, so it was not compacted: "
                                     "%1 Try Repair Database.")
                          .arg(*unreadable),
                      notices);
    }
    if (status) {
        return failed(QStringLiteral("Your database could not be compacted and has not been "
                                     "changed. %1")
                          .arg(status->message),
                      notices);
    }
    return {true, kCompactedMessage, notices};
}

// The tables the program keeps beside the bottles, each group as one program made it: the
// details and the pictures come and go together.
struct KeptTables {
    QString notOwn;  // how check says another program made them
    QStringList (*problems)(const db::Database& db);
    std::vector<const db::Catalog*> catalogs;
};

const std::vector<KeptTables>& keptTables() {
    static const std::vector<KeptTables> tables = {
        {QStringLiteral("its drinking history is not the program's own"),
         data::historyTableProblems,
         {&data::historyCatalog()}},
        {QStringLiteral("its bottles' details and pictures are not the program's own"),
         data::detailsTableProblems,
         {&data::detailsCatalog(), &data::picturesCatalog()}},
    };
    return tables;
}

// The kept tables the file holds of the program's own, as far as its schema can still be
// read: a table of such a name from another program is not carried into the new file.
std::vector<const db::Catalog*> ownKeptTables(const QString& path) {
    std::vector<const db::Catalog*> own;
    db::Database db;
    if (db.open(path, db::Database::OpenMode::ExistingReadOnly).failed()) return own;
    for (const KeptTables& kept : keptTables()) {
        if (!kept.problems(db).isEmpty()) continue;
        for (const db::Catalog* catalog : kept.catalogs) {
            if (data::hasTable(db, catalog->table)) own.push_back(catalog);
        }
    }
    return own;
}

// The kept tables' rows that can still be read go into the rebuilt file beside the bottles;
// those on a damaged page are lost with it. The bottles' count alone is what the repair
// reports and checks.
FileStatus salvageKeptTables(const QString& damaged, const QString& rebuilt) {
    for (const db::Catalog* catalog : ownKeptTables(damaged)) {
        const db::Result<db::SalvageCount> saved = db::salvageRows(damaged, rebuilt, *catalog);
        if (!saved) return engineFailure(saved.error());
    }
    return {};
}

// The details and pictures of a bottle the repair could not rescue go, and its history rows
// stay without naming it: the next bottle added may be given its ID.
FileStatus releaseLostBottles(const QString& rebuilt) {
    db::Database db;
    if (db::Status status = db.open(rebuilt); status.failed()) return engineFailure(status.error());
    if (db::Status status = data::releaseMissingBottles(db); status.failed())
        return engineFailure(status.error());
    return {};
}

CareOutcome rebuildDamagedCellar(const CellarFiles& cellarFiles, FileOps& files,
                                 QStringList notices) {
    const QString& cellar = cellarFiles.cellar;
    db::SalvageCount count;
    const auto salvage = [&](const QString& temp) -> FileStatus {
        if (db::Status status = data::createCellar(temp); status.failed())
            return engineFailure(status.error());
        db::Result<db::SalvageCount> saved = db::salvageRows(cellar, temp, data::cellarCatalog());
        if (!saved) return engineFailure(saved.error());
        count = *saved;
        if (count.saved == 0 && (count.unreadable > 0 || count.moreMayBeLost)) {
            return FileError{DiskCondition::Other,
                             QStringLiteral("Not one bottle could be read from it.")};
        }
        if (FileStatus status = salvageKeptTables(cellar, temp)) return status;
        return releaseLostBottles(temp);
    };
    const QString keptName = cellarFiles.cellarAside(files, QStringLiteral("damaged"));
    const QString kept = cellarFiles.pathOf(keptName);
    const auto checkAndKeep = [&](const QString& temp) -> FileStatus {
        if (FileStatus status = checkFreshCopy(temp, count.saved)) return status;
        return files.copy(cellar, kept);
    };
    if (FileStatus status =
            replaceSafely(files, cellar, cellarFiles.compactCopy, salvage, checkAndKeep)) {
        if (files.exists(kept)) files.remove(kept);  // the damaged file itself stays in place
        return failed(QStringLiteral("Your database is damaged and could not be repaired; it "
                                     "has been left as it was. %1")
                          .arg(status->message),
                      notices);
    }
    const bool lost = count.unreadable > 0 || count.moreMayBeLost;
    return {true, repairedMessage(count, keptName), notices, lost};
}

// What check says of kept tables that another program made: how each group is not the
// program's own, and every problem found.
struct ForeignTables {
    QStringList notOwn;
    QStringList problems;
};

ForeignTables foreignKeptTables(const QString& path) {
    db::Database db;
    if (db::Status status = db.open(path, db::Database::OpenMode::ExistingReadOnly);
        status.failed()) {
        return {{QStringLiteral("its further tables could not be read")}, {status.error().message}};
    }
    ForeignTables foreign;
    for (const KeptTables& kept : keptTables()) {
        const QStringList problems = kept.problems(db);
        if (problems.isEmpty()) continue;
        foreign.notOwn << kept.notOwn;
        foreign.problems << problems;
    }
    return foreign;
}

}  // namespace

QString repairedMessage(const db::SalvageCount& count, const QString& keptName) {
    const QString saved = data::bottleCount(count.saved) +
                          (count.saved == 1 ? QStringLiteral(" was") : QStringLiteral(" were"));
    if (count.unreadable == 0 && !count.moreMayBeLost) {
        return QStringLiteral(
                   "Your database was damaged and has been rebuilt: %1 %2 "
                   "saved. The damaged file has been kept as '%3'.")
            .arg(count.saved == 1 ? QStringLiteral("its") : QStringLiteral("all"), saved, keptName);
    }
    QString message = QStringLiteral(
                          "Your database was damaged and has been rebuilt: %1 saved, %2 "
                          "could not be read.")
                          .arg(saved)
                          .arg(count.unreadable);
    if (count.moreMayBeLost) {
        message += QStringLiteral(
            " Part of the file could not be read at all, so more bottles "
            "may be missing.");
    }
    return message + QStringLiteral(" The damaged file has been kept as '%1'.").arg(keptName);
}

QString compactCopyPath(const QString& programFolder) {
    return CellarFiles::resolve(programFolder).compactCopy;
}

QString cellarPath(const QString& programFolder) {
    return CellarFiles::resolve(programFolder).cellar;
}

FileStatus settleLeftoverCopy(const QString& programFolder, FileOps& files, QStringList& notices) {
    const CellarFiles cellar = CellarFiles::resolve(programFolder);
    const QString& leftover = cellar.compactCopy;
    if (!files.exists(leftover)) return {};
    const bool readable = isSoundCellar(leftover);
    if (!files.exists(cellar.cellar)) {
        if (readable) return putBackLeftover(cellar, files, leftover, notices);
        return {};  // neither is a cellar: the leftover is kept, for whoever can read it
    }
    if (readable) return setLeftoverAside(cellar, files, leftover, notices);
    return files.remove(leftover);
}

CareOutcome CompactCellarDatabase(const QString& programFolder, FileOps& files) {
    QStringList notices;
    if (FileStatus status = settleLeftoverCopy(programFolder, files, notices)) {
        return failed(status->message, notices);
    }
    // Found again: the leftover may have been put back as the cellar.
    const CellarFiles cellar = CellarFiles::resolve(programFolder);
    if (!files.exists(cellar.cellar)) return failed(missingCellarMessage(cellar.cellar), notices);
    return compactFoundCellar(cellar, files, notices);
}

CareOutcome RepairCellarDatabase(const QString& programFolder, FileOps& files) {
    QStringList notices;
    if (FileStatus status = settleLeftoverCopy(programFolder, files, notices)) {
        return failed(status->message, notices);
    }
    const CellarFiles cellarFiles = CellarFiles::resolve(programFolder);
    const QString& cellar = cellarFiles.cellar;
    const db::Result<db::IntegrityReport> report =
        db::checkIntegrity(cellar, data::cellarCatalog());
    if (!report) {
        return failed(unopenedCellarMessage(cellar, report.error()), notices);
    }
    if (report->foreignSchema) {
        // Rows are rebuilt by their key; a table whose key is not its own would lose some.
        return failed(QStringLiteral("Your database '%1' is not a cellar database, so it cannot "
                                     "be repaired and has not been changed: %2")
                          .arg(cellar, report->problems.join(QLatin1Char(' '))),
                      notices);
    }
    if (!report->sound) return rebuildDamagedCellar(cellarFiles, files, notices);
    if (data::storedQueryDifferences(cellar).isEmpty()) return {true, kRepairedMessage, notices};
    // The stored queries come back from the program's own definitions with a compaction.
    CareOutcome rebuilt = compactFoundCellar(cellarFiles, files, notices);
    if (rebuilt.succeeded) rebuilt.message = kRepairedMessage;
    return rebuilt;
}

CheckOutcome CheckCellarDatabase(const QString& programFolder) {
    const QString cellar = cellarPath(programFolder);
    const db::Result<db::IntegrityReport> report =
        db::checkIntegrity(cellar, data::cellarCatalog());
    if (!report) {
        return {false, false, unopenedCellarMessage(cellar, report.error()), {}};
    }
    QStringList problems = report->problems;
    if (report->sound) problems << data::storedQueryDifferences(cellar);
    if (problems.isEmpty()) {
        // A cellar without the kept tables is an older one, and sound; only another
        // program's table in their place is named.
        const ForeignTables foreign = foreignKeptTables(cellar);
        if (foreign.problems.isEmpty())
            return {true, true, QStringLiteral("The database '%1' is sound.").arg(cellar), {}};
        return {true, false,
                QStringLiteral("The database '%1' is sound, but %2.")
                    .arg(cellar, foreign.notOwn.join(QStringLiteral(" and "))),
                foreign.problems};
    }
    if (report->foreignSchema) {
        return {true, false, QStringLiteral("The file '%1' is not a cellar database.").arg(cellar),
                problems};
    }
    return {true, false, QStringLiteral("The database '%1' is damaged.").arg(cellar), problems};
}

}  // namespace vt::maintenance
