#pragma once

#include <QString>

#include "data/CellarFiles.h"
#include "data/SafeReplace.h"
#include "db/Error.h"
#include "exchange/JetConversion.h"
#include "platform/FileOps.h"

namespace vt::exchange {

// Writes a new cellar at `cellarPath` (where nothing may stand) from the table of bottles
// of the Jet file at `jetPath`, in one transaction; the Jet file is only read. Gives the
// conversion's account of what it did, or why it could not; on failure nothing is left.
db::Result<JetConversion> writeCellarFromJet(const QString& jetPath, const QString& cellarPath);

// True when the folder's cellar file is a Jet file (by its signature).
bool cellarIsJet(const data::CellarFiles& cellar);

// The name the earlier cellar keeps beside the new one, free in the folder:
// "Wine-jet-20261213-153000.mdb".
QString jetKeepName(const data::CellarFiles& cellar,
                    platform::FileOps& files = platform::systemFileOps());

struct JetCellarOutcome {
    bool converted = false;
    bool leftSomethingOut = false;  // columns or values the cellar has no place for
    QString message;                // what was converted and kept, or why nothing was done
    qint64 bottles = 0;
};

// Converts the Jet cellar of the folder into Vintrove's own: the new cellar is
// written beside it, checked and counted, and only then takes the name (the one safe
// replacement); the earlier file is first copied unchanged to `keepName`. A conversion
// that fails changes nothing and says why.
JetCellarOutcome ConvertJetCellar(const data::CellarFiles& cellar, const QString& keepName,
                                  platform::FileOps& files = platform::systemFileOps());

// The earlier program's Jet files as a format the restore converts from.
const data::ForeignCellarFormat& jetCellarFormat();

}  // namespace vt::exchange
