#pragma once

#include <QString>
#include <QStringList>

// The commands of vintrove-cli that live in source files of their own, and what they
// share with the rest of the program.
namespace vt::cli {

// Prints the rows of a record source on the cellar in folder as CSV, in the order the
// main window shows them, as "query" does. Returns the exit status.
int printRecordSource(const QString& folder, const QString& recordSource);

// vintrove-cli find FOLDER [criteria] [--show-query]: the arguments after "find".
int findCommand(const QStringList& arguments);

// check, compact, repair, backup, restore: care of the cellar file.
bool isCareCommand(const QString& command);
// The arguments from the command name on. Exit status 0 done (a sound cellar for check),
// 1 a damaged cellar (check) or one repaired with bottles lost, 2 refused.
int careCommand(const QStringList& arguments);

// vintrove-cli convert FOLDER: the arguments after "convert". Exit status 0 converted, 1
// converted with columns or values left out, 2 refused with nothing changed.
int convertCommand(const QStringList& arguments);

// vintrove-cli report FOLDER FILE ...: called with main's own arguments, before any
// application object exists, since a report needs a GUI application of its own.
int reportCommand(int argc, char* argv[]);

}  // namespace vt::cli
