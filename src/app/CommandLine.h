#pragma once

#include <QString>
#include <QStringList>

namespace vt::app {

// What the command line of vintrove asks: start (on the cellar of a folder named there, or
// the layout's own), print the usage or the version, or nothing at all since it is wrong.
struct CommandLine {
    enum class Action { Start, Help, Version, Refuse };
    Action action = Action::Start;
    QString folder;   // Start: the absolute path of the folder named; empty for the default
    QString problem;  // Refuse: what is wrong, in words
};

// Reads the arguments after the program's name, before any application object exists, so
// --help, --version and a wrong option need no display. Qt's own options (-platform
// offscreen, -style Fusion, ...) are let through for the application to take. A folder
// named must exist.
CommandLine readCommandLine(const QStringList& arguments);

// Prints what a command line other than Start asks for; the exit status: 0 for --help
// and --version, 2 for a refused command line.
int answerCommandLine(const CommandLine& line);

}  // namespace vt::app
