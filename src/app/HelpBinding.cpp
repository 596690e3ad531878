#include "app/HelpBinding.h"

#include <QString>

#include "platform/HelpEngine.h"

namespace vt::app {

void InitHelp(platform::HelpEngine& help, QWidget* owner, const QString& helpFile) {
    help.setOwner(owner);
    help.setHelpFile(helpFile);
}

void QuitHelp(platform::HelpEngine& help) {
    help.quit();
}

}  // namespace vt::app
