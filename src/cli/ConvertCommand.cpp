// vintrove-cli convert FOLDER: the earlier program's Jet cellar in FOLDER becomes a cellar of
// Vintrove, as the start-up question's Yes does, the original kept unchanged beside it.

#include <cstdio>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "exchange/JetCellar.h"
#include "platform/FileOps.h"

namespace vt::cli {
int convertCommand(const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fputs("usage: vintrove-cli convert FOLDER\n", stderr);
        return kRefused;
    }
    const QString folder = exactFolder(arguments[0]);
    if (const platform::FileStatus status = platform::requireFolder(folder)) {
        return refuse(status->message);
    }
    const data::CellarFiles cellar = data::CellarFiles::resolve(folder);
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(cellar, exchange::jetKeepName(cellar));
    if (!outcome.converted) return refuse(outcome.message);
    printLine(outcome.message);
    return outcome.leftSomethingOut ? kFellShort : kDone;
}

}  // namespace vt::cli
