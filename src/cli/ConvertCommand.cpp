// vintrove-cli convert FOLDER: the earlier program's Jet cellar in FOLDER becomes a cellar of
// Vintrove, as the start-up question's Yes does, the original kept unchanged beside it.

#include <QFileInfo>
#include <cstdio>

#include "cli/Commands.h"
#include "exchange/JetCellar.h"

namespace vt::cli {
namespace {

enum ConvertExit { kConverted = 0, kConvertedWithGaps = 1, kRefused = 2 };

}  // namespace

int convertCommand(const QStringList& arguments) {
    if (arguments.size() != 1) {
        std::fputs("usage: vintrove-cli convert FOLDER\n", stderr);
        return kRefused;
    }
    const QString folder = exactFolder(arguments[0]);
    if (!QFileInfo(folder).isDir()) {
        return refuse(QStringLiteral("The folder '%1' does not exist.").arg(arguments[0]));
    }
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(folder, exchange::jetKeepName(folder));
    if (!outcome.converted) return refuse(outcome.message);
    std::printf("%s\n", outcome.message.toLocal8Bit().constData());
    return outcome.leftSomethingOut ? kConvertedWithGaps : kConverted;
}

}  // namespace vt::cli
