#pragma once

#include <QString>
#include <QStringList>

#include "db/Catalog.h"
#include "db/Error.h"

namespace vt::data {

// The cellar's file names, spelled as the program has always spelled them.
inline const QString kDatabaseFile = QStringLiteral("Wine.mdb");
inline const QString kCompactFile = QStringLiteral("wineT.mdb");
inline const QString kBackupFile = QStringLiteral("WineBak.mdb");
inline const QString kSettingsFile = QStringLiteral("Wine.ini");
inline const QString kHelpFile = QStringLiteral("WINE.HLP");
inline const QString kOpenSound = QStringLiteral("open.wav");
inline const QString kButtonSound = QStringLiteral("butpush.wav");

inline const QString kTable = QStringLiteral("cabernet");
inline const QString kDefaultView = QStringLiteral("SELECT * FROM cabernet ORDER BY Winery Asc");

// The sixteen columns of a bottle, in the table's order.
const QStringList& cellarColumns();
// What the query language may name in the cellar.
const db::Catalog& cellarCatalog();

// Writes a new, empty cellar at path: the table, its indexes and the three stored
// queries. Refuses a path where anything stands, a link that points nowhere included.
// On failure the file this call made is removed, and nothing else.
db::Status createCellar(const QString& path);

// First start: when the program folder holds no cellar, no compacted copy and no
// backup, in any form, an empty cellar is created. When only the cellar is missing, nothing is
// created: opening it then reports the missing file, so a lost cellar is never
// silently replaced by an empty one. True when a cellar was created.
db::Result<bool> createCellarOnFirstStart(const QString& programFolder);

}  // namespace vt::data
