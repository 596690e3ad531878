#include "app/Program.h"

#include <QCoreApplication>

#include "app/MainWindow.h"
#include "app/SplashWindow.h"
#include "exchange/JetCellar.h"
#include "maintenance/DriveChooser.h"
#include "platform/FileOps.h"

namespace vt::app {

namespace {

// The splash window stays on top of every window: a message shown beside it would stand
// hidden behind it, its buttons out of reach. So the splash goes before any message.
class SplashClosingPrompter : public platform::Prompter {
public:
    SplashClosingPrompter(platform::Prompter& prompter, MainWindowHost& host)
        : prompter_(prompter), host_(host) {}
    platform::Answer ask(const QString& text, platform::Buttons buttons,
                         platform::Icon icon) override {
        host_.releaseSplash();
        return prompter_.ask(text, buttons, icon);
    }

private:
    platform::Prompter& prompter_;
    MainWindowHost& host_;
};

}  // namespace

void nameTheProgram() {
    QCoreApplication::setApplicationName(QStringLiteral("Vintrove"));
}

Program::Program(const AppContext& context, QObject* parent)
    : QObject(parent),
      context_(context),
      folderDialog_(std::make_unique<maintenance::FolderDialogDriveChooser>()),
      driveChooser_(folderDialog_.get()) {
    if (context_.prompter) {
        prompter_ = std::make_unique<SplashClosingPrompter>(*context_.prompter, *this);
        context_.prompter = prompter_.get();
    }
}

Program::~Program() {
    delete maintenance_;
    delete main_;
    delete splash_;
}

MainWindow* Program::mainWindow() const {
    return main_;
}

SplashWindow* Program::splashWindow() const {
    return splash_;
}

void Program::start() {
    showSplash();
}

void Program::showSplash() {
    if (splash_) return;
    splash_ = new SplashWindow(context_);
    connect(splash_, &SplashWindow::ticked, this, &Program::showMainWindow);
    splash_->load();
}

void Program::releaseSplash() {
    if (!splash_) return;
    splash_->release();
    splash_ = nullptr;  // it goes at the next turn of the event loop; a new load makes another
}

// The first tick loads the main window; later ticks find it shown and change nothing.
void Program::showMainWindow() {
    if (main_) return;
    // Maintenance may have put the cellar's files in place while the window was closed.
    context_.files = data::CellarFiles::resolve(context_.folder.path());
    main_ = new MainWindow(context_, this);
    // Back from maintenance, the window stands where the user had it.
    if (lastPlace_) {
        main_->resize(lastPlace_->size());
        main_->move(lastPlace_->topLeft());
    }
    main_->load();
    // The splash stays on top of the main window until the main window's timer closes it.
    if (splash_) splash_->raise();
}

maintenance::MaintenanceWindow* Program::maintenanceWindow() const {
    return maintenance_;
}

void Program::openMaintenanceWindow() {
    // A window closed a moment ago may still wait for the event loop to release it.
    if (maintenance_ && maintenance_->isVisible()) return;
    maintenance::MaintenanceContext context;
    context.folder = context_.folder;
    context.prompter = context_.prompter;
    context.sounds = context_.sounds;
    context.files = &platform::systemFileOps();
    context.drives = driveChooser_;
    context.host = this;
    context.locale = context_.locale;
    context.foreignCellars = &exchange::jetCellarFormat();
    maintenance_ = new maintenance::MaintenanceWindow(context);
    maintenance_->load();
}

void Program::closeMaintenanceWindow() {
    if (maintenance_ && maintenance_->isVisible()) maintenance_->close();
}

// The window goes at the next turn of the event loop; it is gone for the program at once,
// so that the main window can be loaded again before then.
bool Program::closeMainWindow() {
    if (!main_) return true;
    const QRect place(main_->pos(), main_->size());
    if (!main_->close()) return false;
    lastPlace_ = place;
    main_ = nullptr;
    return true;
}

}  // namespace vt::app
