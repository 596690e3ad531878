/*
 * Binds the help engine to its owning window and help file, closes it, and maps window object
 * names to their help context numbers.
 */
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

// Keyed by each window's object name, such as frmWine, the main window's.
platform::WindowHelpContexts windowHelpContexts() {
    return {{QStringLiteral("frmWine"), 20},    {QStringLiteral("frmFind"), 370},
            {QStringLiteral("frmPrint"), 610},  {QStringLiteral("frmAbout"), 360},
            {QStringLiteral("frmList"), 380},   {QStringLiteral("frmCharts"), 390},
            {QStringLiteral("frmExport"), 400}, {QStringLiteral("frmImport"), 410},
            {QStringLiteral("frmDrink"), 420}};
}

}  // namespace vt::app
