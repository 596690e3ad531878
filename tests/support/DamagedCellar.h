#pragma once

#include <QString>

namespace vt::test {

// Overwrites two leaf pages of the table (the bottles' unless named) in the middle of the
// cellar file with junk, so that a read of every row fails part way through; fails the test
// when the table is too small to have such pages.
void damageMiddleOfTable(const QString& path, const QString& table = QStringLiteral("cabernet"));

}  // namespace vt::test
