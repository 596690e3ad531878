#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstring>

#include "cli/CsvOutput.h"
#include "data/ProgramFolder.h"

// The commands of vintrove-cli that live in source files of their own, and what they
// share with the rest of the program.
namespace vt::cli {

// FOLDER as the user gave it, blanks included: every command reads its FOLDER through it.
using data::exactFolder;

// Prints the rows of a record source on the cellar in folder as CSV, in the order the
// main window shows them, as "query" does. Returns the exit status.
int printRecordSource(const QString& folder, const QString& recordSource,
                      KeyColumn key = KeyColumn::Hidden);

// vintrove-cli find FOLDER [criteria] [--show-query] [--show-key]: the arguments after "find".
int findCommand(const QStringList& arguments);

// vintrove-cli drink FOLDER ID [options]: the arguments after "drink". Exit status 0 the
// bottles were taken out, 2 refused or not written, with nothing changed.
int drinkCommand(const QStringList& arguments);

// vintrove-cli details FOLDER ID [options]: the arguments after "details". Exit status 0 the
// details printed or set, 2 refused or not written, with nothing changed.
int detailsCommand(const QStringList& arguments);

// check, compact, repair, backup, restore: care of the cellar file.
bool isCareCommand(const QString& command);
// The arguments from the command name on. Exit status 0 done (a sound cellar for check),
// 1 a damaged cellar (check), one repaired with bottles lost, or a backup written but not
// copied to the drive; 2 refused, nothing changed.
int careCommand(const QStringList& arguments);

// export and import: bottles out of the cellar as CSV and into it. The arguments from the
// command name on; exit status 0 done, 1 rows with problems (import), 2 refused.
bool isExchangeCommand(const QString& command);
int exchangeCommand(const QStringList& arguments);

// vintrove-cli history FOLDER [options]: the arguments after "history"; export --history
// hands its arguments on here, --history taken out. Exit status 0 done, 2 refused.
int historyCommand(const QStringList& arguments);
// vintrove-cli import FOLDER FILE --history: the arguments after "import", --history taken
// out. Exit status 0 all added, 1 rows with problems or already in the history, 2 refused.
int historyImportCommand(const QStringList& arguments);

// vintrove-cli picture FOLDER ID --list | --export DIR | --remove N: the arguments after
// "picture". Exit status 0 done, 1 some pictures exported before one failed, 2 refused.
int pictureCommand(const QStringList& arguments);
// picture --add decodes the picture with Qt's GUI libraries, so it is handed on to
// vintrove-cli-draw like report and chart, where pictureAddCommand takes main's arguments.
inline bool isPictureAddition(int argc, char* argv[]) {
    if (argc < 2 || std::strcmp(argv[1], "picture") != 0) return false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--add") == 0) return true;
    }
    return false;
}
int pictureAddCommand(int argc, char* argv[]);

// vintrove-cli convert FOLDER: the arguments after "convert". Exit status 0 converted, 1
// converted with columns or values left out, 2 refused with nothing changed.
int convertCommand(const QStringList& arguments);

// The command line prints its own words only: what Qt would say about the desktop it runs
// on (a runtime folder not set, a platform plugin) means nothing to a script.
void quietQtMessages(QtMsgType, const QMessageLogContext&, const QString&);
// Says on standard error, after "vintrove-cli: ", why a command does nothing, and gives
// the status of a refusal, 2.
int refuse(const QString& message);
// Shows how a command is used on standard error, after the reason when there is one, and
// gives the status of a refusal, 2.
int refuseWithUsage(const char* usage);
int refuseWithUsage(const QString& message, const char* usage);

// report and chart draw with Qt's GUI libraries. They are a program of their own,
// vintrove-cli-draw, so that every other command starts without loading those libraries;
// vintrove-cli hands them on to it with the same arguments and it answers in their place.
bool isDrawingCommand(const QString& command);
// Never returns when the drawing program starts; otherwise says why and gives status 2.
int runDrawingProgram(int argc, char* argv[]);

// vintrove-cli report FOLDER FILE ...: called with main's own arguments, before any
// application object exists, since a report needs a GUI application of its own.
int reportCommand(int argc, char* argv[]);

// vintrove-cli chart FOLDER KIND (--out FILE | --table): likewise called before any
// application object exists, since charts are drawn with widgets off the screen.
int chartCommand(int argc, char* argv[]);

}  // namespace vt::cli
