/*
 * Resolves a cellar folder's names once into a CellarFiles record, and builds aside names for
 * copies. Files that may already stand are looked up through findProgramFile; files yet to be made
 * are joined as the program spells them.
 */
#include "data/CellarFiles.h"

#include "data/Cellar.h"
#include "data/ProgramFolder.h"
#include "data/SafeReplace.h"

namespace vt::data {

CellarFiles CellarFiles::resolve(const QString& folder) {
    CellarFiles files;
    files.folder = folder;
    files.cellar = findProgramFile(folder, kDatabaseFile);
    // namedCellar always has the program's spelling, so a new cellar goes there even when cellar
    // was found spelled in another case.
    files.namedCellar = joinProgramPath(folder, kDatabaseFile);
    files.compactCopy = findProgramFile(folder, kCompactFile);
    files.backup = findProgramFile(folder, kBackupFileName);
    files.backupCopy = findProgramFile(folder, kBackupCopyName);
    files.converting = joinProgramPath(folder, kConvertingName);
    files.settings = findProgramFile(folder, kSettingsFile);
    return files;
}

QString CellarFiles::pathOf(const QString& name) const {
    return joinProgramPath(folder, name);
}

QString CellarFiles::asideName(platform::FileOps& files, const QString& stem,
                               const QString& what) const {
    // Qualified so that it reaches the free function in vt::data, not this member.
    return data::asideName(files, folder, stem, what);
}

QString CellarFiles::cellarAside(platform::FileOps& files, const QString& what) const {
    return asideName(files, kDatabaseFile, what);
}

QString CellarFiles::compactCopyAside(platform::FileOps& files, const QString& what) const {
    return asideName(files, kCompactFile, what);
}

}  // namespace vt::data
