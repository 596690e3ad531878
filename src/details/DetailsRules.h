#pragma once

#include <QString>
#include <vector>

#include "data/BottleDetails.h"
#include "db/Error.h"

namespace vt::details {

// What is wrong with details as typed, before they are kept: a Drink By that is not a year
// of four digits. The texts are trimmed.
db::Result<data::BottleDetails> checkedDetails(const data::BottleDetails& typed);

// The kind of a picture added without one: the first picture of a bottle is its front
// label, later ones show something else.
data::PictureKind kindForNewPicture(const std::vector<data::PictureSummary>& pictures);

}  // namespace vt::details
