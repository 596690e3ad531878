#pragma once

#include <QString>
#include <QStringList>

#include "db/Compaction.h"
#include "platform/FileOps.h"

namespace vt::maintenance {

// The status line while the compaction runs, and the notices that end compaction and
// repair, as the maintenance window shows them.
inline const QString kCompactingStatus = QStringLiteral(" Compacting your database...");
inline const QString kCompactedMessage =
    QStringLiteral("Any wasted space that existed in your database has been removed.");
inline const QString kRepairedMessage = QStringLiteral(
    " Any problems that may have existed in your database have been successfully repaired.");

// How an operation on the cellar file ended, in words for the user. `notices` come first:
// what the operation found and dealt with on the way (a copy left by an earlier failure).
struct CareOutcome {
    bool succeeded = false;
    QString message;
    QStringList notices;
    bool bottlesLost = false;  // a repair could not read every bottle
};

// Compacts the cellar in the program folder: a compacted copy is written as wineT.mdb,
// synced, checked against the cellar, and renamed over Wine.mdb. A wineT.mdb left by an
// earlier failure is put back when the cellar itself is missing, and otherwise set aside
// (or removed when it is no readable cellar).
CareOutcome CompactCellarDatabase(const QString& programFolder,
                                  platform::FileOps& files = platform::systemFileOps());

// Checks the whole cellar file. A sound file is left as it is; a damaged one is rebuilt
// from every bottle that can still be read into a new file that replaces it, the
// damaged original kept beside it.
CareOutcome RepairCellarDatabase(const QString& programFolder,
                                 platform::FileOps& files = platform::systemFileOps());

// What a repair that rebuilt the cellar tells the user: the bottles saved, and lost.
QString repairedMessage(const db::SalvageCount& count, const QString& keptName);

// What a check of the cellar in the program folder found.
struct CheckOutcome {
    bool found = false;  // false: no cellar in the folder (message says so)
    bool sound = false;
    QString message;
    QStringList problems;
};
CheckOutcome CheckCellarDatabase(const QString& programFolder);

// The compacted copy a compaction and every other replacement of the cellar write first.
QString compactCopyPath(const QString& programFolder);
// The cellar in the program folder, found without regard to the case of its name.
QString cellarPath(const QString& programFolder);

// Deals with a wineT.mdb left over from an earlier failure before a new replacement
// starts: put back as the cellar when the cellar is missing, set aside when it is a
// readable cellar, removed when it is not.
platform::FileStatus settleLeftoverCopy(const QString& programFolder, platform::FileOps& files,
                                        QStringList& notices);

}  // namespace vt::maintenance
