#pragma once

#include <QStringList>
#include <functional>

#include "exchange/CsvImport.h"

namespace vt::cli {

// How export and import are used, which both programs show.
extern const char kExchangeUsage[];

// How an import reads the pictures a file names: `read` decodes them; a program without a
// reader hands the whole import to `readElsewhere`, which gives the exit status.
struct PictureReading {
    exchange::PictureReader read;
    std::function<int()> readElsewhere;
};

// vintrove-cli import FOLDER FILE [options]: the arguments after "import". Exit status 0 all
// added, 1 rows with problems or bottles already in the cellar left out, 2 refused.
int importCommand(const QStringList& arguments, const PictureReading& pictures);

// A file whose pictures are read is imported by vintrove-cli-draw, with main's arguments.
int importPicturesCommand(int argc, char* argv[]);

// Hands this process's import on to vintrove-cli-draw; it never returns once that starts.
int handImportOnToDrawingProgram();

}  // namespace vt::cli
