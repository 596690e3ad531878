#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <vector>

namespace vt::test {

// One bottle: column -> value; missing columns are NULL.
using Bottle = std::map<QString, QVariant>;

// Creates a new cellar at path holding these bottles, in this order; fails the test when
// it cannot.
void makeCellarWithBottles(const QString& path, const std::vector<Bottle>& bottles);

}  // namespace vt::test
