#pragma once

#include "platform/HelpEngine.h"

class QString;
class QWidget;

namespace vt::platform {
class HelpEngine;
}

namespace vt::app {

// Binds the help file to the main window: the window owns every later help call, and
// the help file (also the one F1 opens) is the program folder's help file.
void InitHelp(platform::HelpEngine& help, QWidget* owner, const QString& helpFile);

// Closes the help window if one is open; issued at every closing of the main window.
void QuitHelp(platform::HelpEngine& help);

// The help context numbers of the windows other than the main window, whose controls and
// menus carry their own: the search dialog 370, the report dialog 610, About 360, the
// bottle list 380, the charts 390, the export 400, the import 410 and Drink a Bottle 420. The
// summary, maintenance, view options and splash windows carry none, nor do the message boxes (the
// start-up question about an earlier program's cellar among them).
platform::WindowHelpContexts windowHelpContexts();

}  // namespace vt::app
