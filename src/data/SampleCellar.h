#pragma once

#include <QString>
#include <QtGlobal>

#include "db/Error.h"
#include "db/Sqlite.h"

namespace vt::data {

// Adds `count` invented but plausible bottles to the cellar open in `db`, in one
// transaction. The same seed gives the same bottles on every machine: the values come
// straight from std::mt19937 by our own scaling, never from the library's distributions.
// About one bottle in twenty leaves each optional field empty (NULL); the totals are
// written as the main window writes them.
inline constexpr quint32 kSampleSeed = 1997;
db::Status fillSampleCellar(db::Database& db, int count, quint32 seed = kSampleSeed);

// Makes the folder (when missing) and a new cellar in it holding `count` sample bottles.
// Refuses a folder that already holds a cellar, its compacted copy or its backup; on
// failure no cellar file is left behind.
db::Status createSampleCellar(const QString& folder, int count);

}  // namespace vt::data
