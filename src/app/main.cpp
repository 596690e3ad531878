/*
 * Reads the command line before any Qt application exists, and answers any action other than
 * starting without opening a window. Otherwise it creates the platform services on main's stack,
 * makes sure the cellar folder exists, and puts pointers to those services into an AppContext. It
 * then starts the Program and runs the event loop, so every service outlives the program that uses
 * it.
 */
#include <QApplication>

#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/HelpBinding.h"
#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/EffectSoundPlayer.h"
#include "platform/HelpEngine.h"
#include "platform/HelpViewer.h"
#include "platform/MessageBoxPrompter.h"

int main(int argc, char* argv[]) {
    QStringList arguments;
    // Skips the program's own name and decodes each argument with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const vt::app::CommandLine line = vt::app::readCommandLine(arguments);
    if (line.action != vt::app::CommandLine::Action::Start) {
        return vt::app::answerCommandLine(line);
    }

    QApplication application(argc, argv);
    vt::app::nameTheProgram();

    vt::platform::MessageBoxPrompter prompter;
    vt::platform::EffectSoundPlayer sounds;
    vt::platform::SystemClock clock;
    vt::platform::QtHelpEngine help;
    vt::platform::HelpKeyFilter helpKey(help, vt::app::windowHelpContexts());
    // Installed on the application itself, so the help key reaches it from every window.
    application.installEventFilter(&helpKey);

    const auto folder = vt::data::ProgramFolder::ofRunningProgram(line.folder);
    // A non-empty problem text means the folder could not be made; the user is told and the
    // process exits with 1.
    if (const std::optional<QString> problem = vt::data::makeCellarFolder(folder.path())) {
        prompter.ask(*problem, vt::platform::Buttons::Ok, vt::platform::Icon::Critical);
        return 1;
    }
    help.setIndexFolder(folder.path());

    vt::app::AppContext context;
    context.folder = folder;
    context.files = vt::data::CellarFiles::resolve(folder.path());
    context.prompter = &prompter;
    context.sounds = &sounds;
    context.clock = &clock;
    context.help = &help;
    context.locale = QLocale::system();

    vt::app::Program program(context);
    program.start();
    return QApplication::exec();
}
