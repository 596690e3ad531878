#include "platform/HelpViewer.h"

#include <QFileInfo>

#include "platform/HelpWindow.h"

namespace vt::platform {

QtHelpEngine::QtHelpEngine() = default;

// The window is not a child of the main window, which the maintenance window closes and
// loads again; it is released here.
QtHelpEngine::~QtHelpEngine() {
    delete window_.data();
}

QString QtHelpEngine::collectionFile(const QString& helpFile) {
    const QFileInfo file(helpFile);
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".qhc");
}

// A new help file gives a new viewer at the next request.
void QtHelpEngine::setHelpFile(const QString& path) {
    if (path != helpFile() && window_) {
        window_->close();
        delete window_.data();
    }
    BasicHelpEngine::setHelpFile(path);
}

HelpWindow* QtHelpEngine::viewerWindow() {
    if (!window_) {
        window_ = new HelpWindow(collectionFile(helpFile()));
        setViewer(window_);
    }
    return window_;
}

void QtHelpEngine::showContents() {
    BasicHelpEngine::showContents();
    viewerWindow()->showContents();
}

void QtHelpEngine::showSearch() {
    BasicHelpEngine::showSearch();
    viewerWindow()->showSearch();
}

void QtHelpEngine::showTopic(int contextNumber) {
    BasicHelpEngine::showTopic(contextNumber);
    viewerWindow()->showTopic(contextNumber);
}

}  // namespace vt::platform
