#include "platform/HelpWindow.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace vt::platform {

namespace {
const QUrl kContentsPage(QStringLiteral("qthelp://com.quillmoor.vintrove.3/help/contents.html"));
}

// Reads the pages, pictures and style sheets of the help from the compiled help file.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    QVariant loadResource(int type, const QUrl& name) override {
        if (name.scheme() == QLatin1String("qthelp")) return engine_->fileData(name);
        return QTextBrowser::loadResource(type, name);
    }

private:
    QHelpEngine* engine_;
};

HelpWindow::HelpWindow(const QString& collectionFile, QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(new QHelpEngine(collectionFile, this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Vintrove Help"));
    resize(820, 600);
    // The help is only read: the engine writes nothing into the program folder but the
    // index of its full-text search.
    engine_->setReadOnly(true);
    ready_ = QFileInfo::exists(collectionFile) && engine_->setupData() &&
             !engine_->registeredDocumentations().isEmpty();
    buildWindow();
    if (!ready_) {
        const QString reason =
            engine_->error().isEmpty() ? QStringLiteral("The file is missing.") : engine_->error();
        browser_->setHtml(
            QStringLiteral("<h2>Help is not available</h2><p>The help file %1 could "
                           "not be opened. %2</p><p>Build or install the program "
                           "again to restore it.</p>")
                .arg(QFileInfo(collectionFile).fileName().toHtmlEscaped(), reason.toHtmlEscaped()));
        return;
    }
    engine_->searchEngine()->reindexDocumentation();
}

void HelpWindow::buildWindow() {
    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);
    browser_ = new HelpBrowser(engine_, splitter);
    browser_->setObjectName(QStringLiteral("HelpPage"));
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    QHelpContentWidget* contents = engine_->contentWidget();
    tabs_->addTab(contents, QStringLiteral("Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);

    QHelpIndexWidget* index = engine_->indexWidget();
    tabs_->addTab(index, QStringLiteral("Index"));
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document, const QString&) { showPage(document.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& documents, const QString&) {
                if (!documents.isEmpty()) showPage(documents.first().url);
            });

    QHelpSearchEngine* search = engine_->searchEngine();
    auto* searchPage = new QWidget(tabs_);
    auto* searchLayout = new QVBoxLayout(searchPage);
    query_ = search->queryWidget();
    searchLayout->addWidget(query_);
    searchLayout->addWidget(search->resultWidget(), 1);
    tabs_->addTab(searchPage, QStringLiteral("Search"));
    connect(query_, &QHelpSearchQueryWidget::search, this,
            [this, search] { search->search(query_->searchInput()); });
    connect(search->resultWidget(), &QHelpSearchResultWidget::requestShowLink, this,
            &HelpWindow::showPage);
}

void HelpWindow::showPage(const QUrl& page) {
    browser_->setSource(page);
}

void HelpWindow::bringToFront() {
    show();
    raise();
    activateWindow();
}

void HelpWindow::showContents() {
    tabs_->setCurrentIndex(0);
    if (ready_) showPage(kContentsPage);
    bringToFront();
}

void HelpWindow::showSearch() {
    tabs_->setCurrentIndex(2);
    // The page pane is not left blank while the user types the key.
    if (ready_ && browser_->source().isEmpty()) showPage(kContentsPage);
    query_->setSearchInput(QString());
    bringToFront();
    query_->setFocus();
}

void HelpWindow::showTopic(int contextNumber) {
    const QList<QHelpLink> pages =
        ready_ ? engine_->documentsForIdentifier(QStringLiteral("context-%1").arg(contextNumber))
               : QList<QHelpLink>();
    if (pages.isEmpty()) {
        showContents();
        return;
    }
    tabs_->setCurrentIndex(0);
    showPage(pages.first().url);
    bringToFront();
}

QUrl HelpWindow::currentPage() const {
    return browser_->source();
}

QString HelpWindow::currentTab() const {
    return tabs_->tabText(tabs_->currentIndex());
}

QString HelpWindow::searchKey() const {
    return query_->searchInput();
}

}  // namespace vt::platform
