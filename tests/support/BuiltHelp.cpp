/*
 * Copies the built help collection and its compressed help from the folder named by
 * VINTROVE_PROGRAM_DIR into a temporary folder of its own. It opens the copy read-only and waits
 * until the engine's threads signal that the contents and the index are built. A failing step
 * leaves its reason in problem_ and stops there. Every query reduces each qthelp URL through
 * address to a last path segment plus fragment, so results compare against plain page names.
 */
#include "support/BuiltHelp.h"

#include <QFile>
#include <QHelpContentModel>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QSignalSpy>

namespace vt::test {

namespace {

const QString kNamespace = QStringLiteral("com.quillmoor.vintrove.3");
// The contents and the index are read by threads of the engine; a generous bound for
// signals that must come.
constexpr int kReadingBoundMs = 30000;

// Walks the tree depth-first, parents before children; items without a valid URL add nothing, but
// their children are still visited.
void addContents(QHelpContentItem* item, QStringList& addresses) {
    if (item == nullptr) return;
    if (item->url().isValid()) addresses << BuiltHelp::address(item->url());
    for (int row = 0; row < item->childCount(); ++row) addContents(item->child(row), addresses);
}

}  // namespace

BuiltHelp::BuiltHelp() {
    const QString built = qEnvironmentVariable("VINTROVE_PROGRAM_DIR");
    // Stops at the first file that is missing, before any engine is made, so every query then
    // returns an empty result.
    for (const char* name : {"WINE.qhc", "WINE.qch"}) {
        if (!QFile::copy(built + QLatin1Char('/') + QLatin1String(name),
                         folder_.filePath(QLatin1String(name)))) {
            problem_ = QStringLiteral("%1 is not in %2").arg(QLatin1String(name), built);
            return;
        }
    }
    engine_ = std::make_unique<QHelpEngine>(folder_.filePath(QStringLiteral("WINE.qhc")));
    engine_->setReadOnly(true);
    // The spies are made before setupData, so signals sent while it runs are caught too.
    QSignalSpy contentsRead(engine_->contentModel(), &QHelpContentModel::contentsCreated);
    QSignalSpy indexRead(engine_->indexModel(), &QHelpIndexModel::indexCreated);
    if (!engine_->setupData()) {
        problem_ = engine_->error();
        return;
    }
    // Waits only when the signal has not come yet; waiting for one that was already sent would run
    // out the whole bound.
    if (contentsRead.isEmpty() && !contentsRead.wait(kReadingBoundMs)) {
        problem_ = QStringLiteral("The contents were never read.");
    } else if (indexRead.isEmpty() && !indexRead.wait(kReadingBoundMs)) {
        problem_ = QStringLiteral("The index was never read.");
    }
}

QString BuiltHelp::address(const QUrl& url) {
    QString path = url.path();
    // "/help/sub/filemenu.html" becomes "filemenu.html"; with no slash, lastIndexOf gives -1 and
    // the whole path is kept.
    path = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return url.hasFragment() ? path + QLatin1Char('#') + url.fragment() : path;
}

QStringList BuiltHelp::pages() const {
    QStringList names;
    if (!engine_) return names;
    // Lists only files with the html extension, under no filter attributes.
    for (const QUrl& url : engine_->files(kNamespace, QString(), QStringLiteral("html"))) {
        names << address(url);
    }
    return names;
}

QString BuiltHelp::page(const QString& name) const {
    if (!engine_) return {};
    // A page that does not exist gives empty data, and so an empty string.
    return QString::fromUtf8(
        engine_->fileData(QUrl(QStringLiteral("qthelp://%1/help/%2").arg(kNamespace, name))));
}

QStringList BuiltHelp::contents() const {
    QStringList addresses;
    if (!engine_) return addresses;
    QHelpContentModel* model = engine_->contentModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        addContents(model->contentItemAt(model->index(row, 0)), addresses);
    }
    return addresses;
}

QStringList BuiltHelp::keywords() const {
    return !engine_ ? QStringList() : engine_->indexModel()->stringList();
}

QStringList BuiltHelp::keywordTargets(const QString& keyword) const {
    QStringList addresses;
    if (!engine_) return addresses;
    for (const QHelpLink& link : engine_->documentsForKeyword(keyword)) {
        addresses << address(link.url);
    }
    return addresses;
}

QString BuiltHelp::contextTarget(int contextNumber) const {
    if (!engine_) return {};
    const QList<QHelpLink> links =
        engine_->documentsForIdentifier(QStringLiteral("context-%1").arg(contextNumber));
    // When several documents carry the identifier, only the first one counts.
    return links.isEmpty() ? QString() : address(links.first().url);
}

}  // namespace vt::test
