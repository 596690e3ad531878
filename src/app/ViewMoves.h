#pragma once

#include "db/DataControl.h"
#include "platform/Prompter.h"

namespace vt::app {

// The moves of the main window's Previous and Next buttons: one bottle back or on, and at
// either end of the view a notice that there is no bottle further.
void moveToPreviousBottle(db::DataControl& data, platform::Prompter& prompter);
void moveToNextBottle(db::DataControl& data, platform::Prompter& prompter);
// Ctrl+Home and Ctrl+End: the moves "Previous" and "Next" make at the ends of the view.
void moveToEndOfView(db::DataControl& data, bool last);

}  // namespace vt::app
