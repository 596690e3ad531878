/*
 * Turns the arguments after the program's name into a CommandLine, then prints what that line asks
 * for. readCommandLine walks the arguments once. Arguments that are not options are gathered as
 * folders. --help and --version return at once. Qt's options, and the value of those that take
 * one, are skipped, and any other option is refused. Only after the walk is the single folder
 * checked by withFolder. answerCommandLine prints the usage, the version or the problem and gives
 * the exit status; a Start line prints nothing.
 */
#include "app/CommandLine.h"

#include <QFileInfo>
#include <cstdio>

#include "platform/FileKind.h"

namespace vt::app {
namespace {

// The exit status answerCommandLine gives for a refused command line.
constexpr int kUsageStatus = 2;

const char kUsageText[] =
    "usage: vintrove [FOLDER]\n"
    "       vintrove --help | --version\n"
    "\n"
    "Starts Vintrove, the inventory of a wine cellar, on the cellar Wine.mdb in FOLDER,\n"
    "which must exist; the cellar's files (Wine.mdb, Wine.ini, the compacted and backup\n"
    "copies, the help's search index) are then all kept there. Without FOLDER, a portable\n"
    "copy keeps them in its own folder and an installed one in $XDG_DATA_HOME/Vintrove\n"
    "(~/.local/share/Vintrove). A new cellar is made empty at the first start.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "  --version      print the version and exit\n"
    "\n"
    "Qt's own options, such as -platform offscreen or -style Fusion, are taken as well.\n";

// Qt's options that take a value in the next argument (or after '=').
const QStringList kQtOptionsWithValue{
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("style"),           QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger")};
// Qt's options that take no value; only the name is matched, so "-reverse=x" passes as well, since
// optionName drops the "=x".
const QStringList kQtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                           QStringLiteral("nograb"), QStringLiteral("dograb"),
                           QStringLiteral("sync")};

CommandLine refuse(const QString& problem) {
    return {CommandLine::Action::Refuse, {}, problem};
}

// The option's name without its dashes and any "=value".
QString optionName(const QString& argument) {
    // "--style=Fusion" becomes "style=Fusion" and then "style"; without '=' indexOf gives -1, and
    // left(-1) keeps the whole name.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

CommandLine withFolder(const QString& folder) {
    const QFileInfo info(folder);
    // A path that does not exist is refused before its kind is asked, so fileKindOf only sees
    // existing paths.
    if (!info.exists()) return refuse(QStringLiteral("the folder %1 does not exist").arg(folder));
    if (!info.isDir()) {
        return refuse(QStringLiteral("%1 is %2, not a folder")
                          .arg(folder, platform::fileKindInWords(platform::fileKindOf(folder))));
    }
    // The folder is kept as an absolute path; the problem stays empty.
    return {CommandLine::Action::Start, info.absoluteFilePath(), {}};
}

}  // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QStringList folders;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" and every argument after "--" count as a folder, even one that begins with a
        // dash.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument.size() == 1) {
            folders << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            // Help returns at once, so arguments after it are never read: "--help --bogus" prints
            // the usage, while "--bogus --help" is refused.
            return {CommandLine::Action::Help, {}, {}};
        } else if (argument == QLatin1String("--version")) {
            return {CommandLine::Action::Version, {}, {}};
        } else if (kQtOptionsWithValue.contains(optionName(argument))) {
            // The value is either after '=' or in the next argument, which ++i skips so it is not
            // taken as a folder; "-platform" as the last argument is refused.
            if (!argument.contains(QLatin1Char('=')) && ++i >= arguments.size()) {
                return refuse(QStringLiteral("%1 needs a value").arg(argument));
            }
        } else if (!kQtFlags.contains(optionName(argument))) {
            return refuse(QStringLiteral("unknown option %1").arg(argument));
        }
    }
    // Folders are counted only after every option has passed, so two folders are refused even when
    // both exist.
    if (folders.size() > 1) return refuse(QStringLiteral("give at most one FOLDER"));
    // No folder gives the default CommandLine: Start with an empty folder, meaning the layout's
    // own.
    return folders.isEmpty() ? CommandLine{} : withFolder(folders.front());
}

int answerCommandLine(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(kUsageText, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("vintrove %s\n", VINTROVE_VERSION);
            return 0;
        case CommandLine::Action::Refuse:
            std::fprintf(stderr, "vintrove: %s\nTry 'vintrove --help'.\n",
                         line.problem.toLocal8Bit().constData());
            return kUsageStatus;
        case CommandLine::Action::Start:
            break;
    }
    // Start prints nothing and exits with status 0, though the caller goes on to start the
    // program.
    return 0;
}

}  // namespace vt::app
