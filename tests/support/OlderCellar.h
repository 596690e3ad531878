#pragma once

#include <QString>
#include <QStringList>

#include "db/Error.h"

namespace vt::test {

// Writes a cellar as the first version of the program made it, with the Winery index
// alone, no drinking history and no details or pictures, holding `bottles` sample bottles.
db::Status writeOlderCellar(const QString& path, int bottles);

// Makes the cellar's file larger than one that is indexed in a moment, with free pages:
// the bottles stay as they were.
db::Status growCellarFile(const QString& path);

// The names of the indexes on the cellar's table, sorted; empty when the file does not open.
QStringList indexesOf(const QString& path);

}  // namespace vt::test
