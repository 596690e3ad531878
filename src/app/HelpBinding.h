#pragma once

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

}  // namespace vt::app
