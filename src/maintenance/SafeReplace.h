#pragma once

// The safe replacement lives with the cellar in data/, where the conversion of the earlier
// program's cellar shares it; the care operations name it as their own.
#include "data/SafeReplace.h"

namespace vt::maintenance {

using data::asideName;
using data::CellarHold;
using data::checkedCellar;
using data::checkFreshCopy;
using data::engineFailure;
using data::engineStatus;
using data::replaceSafely;
using data::settleJournals;
using platform::FileError;
using platform::FileOps;
using platform::FileStatus;

}  // namespace vt::maintenance
