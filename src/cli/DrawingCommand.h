#pragma once

#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "cli/Commands.h"

namespace vt::cli {

// The frame of vintrove-cli-draw's commands, chart and report. They draw with Qt's GUI
// classes, but a script has no screen: unless the user chose a platform, Qt draws
// offscreen. The arguments after the command's name are read by `read`; a mistake is
// refused with `usage`, else `run` gives the exit status.
template <typename Application, typename Arguments>
int runDrawingCommand(int argc, char* argv[], const char* usage,
                      std::optional<QString> (*read)(const QStringList&, Arguments&),
                      int (*run)(const Arguments&)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    Arguments arguments;
    if (std::optional<QString> problem = read(Application::arguments().mid(2), arguments)) {
        return refuseWithUsage(*problem, usage);
    }
    return run(arguments);
}

}  // namespace vt::cli
