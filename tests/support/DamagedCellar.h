#pragma once

#include <QString>

namespace vt::test {

// Overwrites two leaf pages of the bottles' table in the middle of the cellar file with
// junk, so that a read of every bottle fails part way through; fails the test when the
// cellar is too small to have such pages.
void damageMiddleOfTable(const QString& path);

}  // namespace vt::test
