#pragma once

#include <QString>
#include <QStringList>

#include "platform/FileOps.h"

namespace vt::data {

// The backup the program writes beside the cellar, and the copy it writes first.
inline const QString kBackupFileName = QStringLiteral("winebak.mdb");
inline const QString kBackupCopyName = QStringLiteral("winebakT.mdb");
// The new cellar a conversion of an earlier program's cellar writes first.
inline const QString kConvertingName = QStringLiteral("Wine-converting.tmp");

// The files of one cellar folder, each found once, so that every operation on the folder
// names them alike. A name that stands in the folder in another case is taken as it is
// spelled there (the program spells Wine.mdb and wine.mdb alike); a missing one is the
// name as the program spells it, for a file yet to be made. Found at one moment: an
// operation that renames one of them resolves the folder again.
struct CellarFiles {
    QString folder;       // as given, never trimmed
    QString cellar;       // Wine.mdb
    QString namedCellar;  // Wine.mdb spelled as the program spells it, where a cellar is put
    QString compactCopy;  // wineT.mdb, the copy every replacement of the cellar writes first
    QString backup;       // winebak.mdb
    QString backupCopy;   // winebakT.mdb, the copy a backup writes first
    QString converting;   // Wine-converting.tmp, spelled as the program spells it
    QString settings;     // Wine.ini

    static CellarFiles resolve(const QString& folder);

    // The cellar and the copies of it the program keeps beside it: a folder that has any of
    // them already holds a cellar, and no new one is made there.
    QStringList cellarAndCopies() const { return {cellar, compactCopy, backup}; }

    // The path of a file of that name in the folder, spelled as given.
    QString pathOf(const QString& name) const;
    // A free name in the folder to set a copy of `stem` aside under:
    // "Wine-damaged-20261213-153000.mdb", with a count after the time where that is taken.
    QString asideName(platform::FileOps& files, const QString& stem, const QString& what) const;
    // The same for the cellar and for the compacted copy, under the names the program spells.
    QString cellarAside(platform::FileOps& files, const QString& what) const;
    QString compactCopyAside(platform::FileOps& files, const QString& what) const;
};

}  // namespace vt::data
