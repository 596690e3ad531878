// vintrove-cli import of a file that names pictures: each is decoded as the details window
// decodes one, by Qt's image reader within its limits, so it runs in vintrove-cli-draw, which
// loads Qt's GUI libraries.

#include <QGuiApplication>

#include "cli/DrawingCommand.h"
#include "cli/ImportCommand.h"
#include "details/PictureReader.h"

namespace vt::cli {
namespace {

// The import reads its own options, and refuses them as vintrove-cli would.
std::optional<QString> takeAsGiven(const QStringList& arguments, QStringList& taken) {
    taken = arguments;
    return std::nullopt;
}

int importReadingPictures(const QStringList& arguments) {
    return importCommand(arguments, {details::readUntrustedPicture, {}});
}

}  // namespace

int importPicturesCommand(int argc, char* argv[]) {
    return runDrawingCommand<QGuiApplication, QStringList>(argc, argv, kExchangeUsage, takeAsGiven,
                                                           importReadingPictures);
}

}  // namespace vt::cli
