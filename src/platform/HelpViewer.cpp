#include "platform/HelpViewer.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHelpEngineCore>

#include "platform/HelpWindow.h"

namespace vt::platform {
namespace {

const QString kSourceStampKey = QStringLiteral("VintroveSourceStamp");

// What identifies one build of the shared collection; an upgrade changes it.
QString stampOf(const QFileInfo& collection) {
    return collection.lastModified().toString(Qt::ISODateWithMs) + QLatin1Char('/') +
           QString::number(collection.size());
}

bool isCurrent(const QString& userCollection, const QString& stamp) {
    if (!QFileInfo::exists(userCollection)) return false;
    QHelpEngineCore core(userCollection);
    core.setReadOnly(true);
    return core.setupData() && core.customValue(kSourceStampKey).toString() == stamp;
}

QStringList documentationFiles(const QString& collection) {
    QHelpEngineCore core(collection);
    core.setReadOnly(true);
    QStringList files;
    if (!core.setupData()) return files;
    for (const QString& space : core.registeredDocumentations()) {
        files << core.documentationFileName(space);
    }
    return files;
}

// The collection in the index folder for the shared one, made again (with a fresh index)
// whenever the shared one changed; empty when it cannot be made.
QString userCollectionFor(const QString& shared, const QString& folder) {
    const QFileInfo sharedInfo(shared);
    const QString user = QDir(folder).filePath(sharedInfo.fileName());
    const QString stamp = stampOf(sharedInfo);
    if (isCurrent(user, stamp)) return user;
    const QStringList files = documentationFiles(shared);
    if (files.isEmpty()) return {};
    QFile::remove(user);
    QDir(QDir(folder).filePath(QLatin1Char('.') + sharedInfo.completeBaseName()))
        .removeRecursively();
    // A copy of the shared collection keeps its settings; its documentation is then
    // registered again where it really lies.
    if (!QFile::copy(shared, user)) return {};
    QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QHelpEngineCore core(user);
    if (!core.setupData()) return {};
    for (const QString& space : core.registeredDocumentations()) {
        core.unregisterDocumentation(space);
    }
    for (const QString& file : files) {
        if (!core.registerDocumentation(file)) return {};
    }
    core.setCustomValue(kSourceStampKey, stamp);
    return user;
}

}  // namespace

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

QString QtHelpEngine::viewerCollection() const {
    const QString shared = collectionFile(helpFile());
    if (indexFolder_.isEmpty() ||
        QFileInfo(shared).absolutePath() == QDir(indexFolder_).absolutePath()) {
        return shared;
    }
    const QString user = userCollectionFor(shared, indexFolder_);
    return user.isEmpty() ? shared : user;
}

HelpWindow* QtHelpEngine::viewerWindow() {
    if (!window_) {
        window_ = new HelpWindow(viewerCollection());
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
