#include <QApplication>

#include "app/AppContext.h"
#include "app/HelpBinding.h"
#include "app/Program.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "platform/HelpViewer.h"
#include "platform/Prompter.h"
#include "platform/SoundPlayer.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    vt::app::nameTheProgram();

    vt::platform::MessageBoxPrompter prompter;
    vt::platform::EffectSoundPlayer sounds;
    vt::platform::SystemClock clock;
    vt::platform::QtHelpEngine help;
    vt::platform::HelpKeyFilter helpKey(help, vt::app::windowHelpContexts());
    application.installEventFilter(&helpKey);

    vt::app::AppContext context;
    context.prompter = &prompter;
    context.sounds = &sounds;
    context.clock = &clock;
    context.help = &help;
    context.locale = QLocale::system();

    vt::app::Program program(context);
    program.start();
    return QApplication::exec();
}
