#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace vt::test {

// One bottle: column -> value; missing columns are NULL.
using Bottle = std::map<QString, QVariant>;

// A 1994 Beaulieu Cabernet Sauvignon with the key `id`, six bottles on hand at 20.50 each,
// worth 30 each, its totals stored: bottles to take out.
Bottle sixBottlesOfBeaulieu(qint64 id);

// Creates a new cellar at path holding these bottles, in this order; fails the test when
// it cannot.
void makeCellarWithBottles(const QString& path, const std::vector<Bottle>& bottles);

}  // namespace vt::test
