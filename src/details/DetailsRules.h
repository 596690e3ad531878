#pragma once

#include <QString>

#include "data/BottleDetails.h"
#include "db/Error.h"

namespace vt::details {

// What is wrong with details as typed, before they are kept: a Drink By that is not a year
// of four digits. The texts are trimmed.
db::Result<data::BottleDetails> checkedDetails(const data::BottleDetails& typed);

}  // namespace vt::details
