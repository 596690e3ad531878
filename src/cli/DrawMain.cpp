// vintrove-cli-draw: the report and chart commands of vintrove-cli, picture --add and the
// import of a file that names pictures, which vintrove-cli hands on here with its own
// arguments. Kept apart so that the other
// commands never load Qt's GUI libraries.

#include <QLatin1String>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/ImportCommand.h"
#include "cli/StandardOutput.h"

int main(int argc, char* argv[]) {
    qInstallMessageHandler(vt::cli::quietQtMessages);
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("report")) {
        return vt::cli::checkedExit(vt::cli::reportCommand(argc, argv));
    }
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("chart")) {
        return vt::cli::checkedExit(vt::cli::chartCommand(argc, argv));
    }
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("import")) {
        return vt::cli::checkedExit(vt::cli::importPicturesCommand(argc, argv));
    }
    if (vt::cli::isPictureAddition(argc, argv)) {
        return vt::cli::checkedExit(vt::cli::pictureAddCommand(argc, argv));
    }
    std::fputs(
        "vintrove-cli-draw: it draws for vintrove-cli; run vintrove-cli report, "
        "vintrove-cli chart or vintrove-cli picture --add\n",
        stderr);
    return vt::cli::kRefused;
}
