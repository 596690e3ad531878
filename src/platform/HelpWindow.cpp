/*
 * Opens a Qt Help collection read-only and builds a window with Contents, Index and Search tabs at
 * the left and a page browser at the right. Every way of choosing a page ends in showPage, which
 * sets the browser's source; HelpBrowser then fetches qthelp pages and what they link from the
 * engine. The public show methods pick a tab and a page, then call bringToFront, which places the
 * window on a first show and keeps it above an active modal dialog. When the collection fails to
 * open, ready_ stays false, the browser explains why, and no help page is loaded.
 */
#include "platform/HelpWindow.h"

#include <QApplication>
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
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace vt::platform {

namespace {
// The size the window asks for; placeOnScreen shrinks it to fit a smaller screen.
constexpr int kShownWidth = 820;
constexpr int kShownHeight = 600;
// What a window manager's frame and title bar take around the window, at most.
constexpr int kFrameRoom = 16;
const QUrl kContentsPage(QStringLiteral("qthelp://com.quillmoor.vintrove.3/help/contents.html"));
}  // namespace

// Reads the pages, pictures and style sheets of the help from the compiled help file.
class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

    QVariant loadResource(int type, const QUrl& name) override {
        // Help pages and the pictures and style sheets they link come from the engine; any other
        // scheme falls back to the browser's own loader.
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
    resize(kShownWidth, kShownHeight);
    // The help is only read: the engine writes nothing into the program folder but the
    // index of its full-text search.
    engine_->setReadOnly(true);
    // The existence check comes first so that setupData is not run for a missing file; a
    // collection that opens but registers no documentation is not ready either.
    ready_ = QFileInfo::exists(collectionFile) && engine_->setupData() &&
             !engine_->registeredDocumentations().isEmpty();
    // The widgets are built even when not ready, so that the browser can show the reason and the
    // show methods still find tabs and a query box.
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
    // The full-text index is rebuilt only for a ready collection.
    engine_->searchEngine()->reindexDocumentation();
}

void HelpWindow::buildWindow() {
    auto* splitter = new QSplitter(this);
    tabs_ = new QTabWidget(splitter);
    browser_ = new HelpBrowser(engine_, splitter);
    browser_->setObjectName(QStringLiteral("HelpPage"));
    // The page pane, at index 1, takes the extra width; the tabs keep theirs.
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    QHelpContentWidget* contents = engine_->contentWidget();
    // The tabs are added in the order Contents, Index, Search, and the show methods select them by
    // position (0 and 2), so this order must stay.
    tabs_->addTab(contents, QStringLiteral("Contents"));
    connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::showPage);

    QHelpIndexWidget* index = engine_->indexWidget();
    tabs_->addTab(index, QStringLiteral("Index"));
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& document, const QString&) { showPage(document.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& documents, const QString&) {
                // A keyword that leads to several documents shows the first of them.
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

// Help asked for from a modal dialog (the report dialog, a message) is kept by that dialog,
// so the dialog does not block it: the user reads, scrolls and closes it meanwhile.
void HelpWindow::bringToFront() {
    // The window is placed only when it is hidden, so a window the user has moved stays where it
    // is.
    if (!isVisible()) placeOnScreen();
    show();
    QWidget* const modal = QApplication::activeModalWidget();
    if (modal && modal != this && modal->windowHandle()) {
        windowHandle()->setTransientParent(modal->windowHandle());
    }
    raise();
    activateWindow();
}

// The window opens wholly on the screen of the window the user works in, its frame too.
void HelpWindow::placeOnScreen() {
    const QWidget* const active = QApplication::activeWindow();
    const QScreen* const screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The top gets twice the room for the title bar. On a 1920×1040 available area at 0,0, the
    // room is 1888×992 starting at 16,32.
    const QRect room =
        screen->availableGeometry().adjusted(kFrameRoom, kFrameRoom * 2, -kFrameRoom, -kFrameRoom);
    resize(std::min(kShownWidth, room.width()), std::min(kShownHeight, room.height()));
    QRect placed(QPoint(), size());
    placed.moveCenter(active ? active->frameGeometry().center() : room.center());
    // The clamp keeps the frame inside the room. For example, an 820-wide window centred at x=1850
    // in that room is moved left to 1084, which is 1903−820+1.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    move(placed.topLeft());
}

void HelpWindow::showContents() {
    tabs_->setCurrentIndex(0);
    // When the help is not ready, the browser keeps its explanation.
    if (ready_) showPage(kContentsPage);
    bringToFront();
}

void HelpWindow::showSearch() {
    tabs_->setCurrentIndex(2);
    // The page pane is not left blank while the user types the key.
    if (ready_ && browser_->source().isEmpty()) showPage(kContentsPage);
    query_->setSearchInput(QString());
    bringToFront();
    // Focus is set after bringToFront, once the window is shown and active.
    query_->setFocus();
}

void HelpWindow::showTopic(int contextNumber) {
    // Context number 42 looks up the identifier "context-42". When the help is not ready or no
    // page carries it, the contents are shown.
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
    // The tab's text, so one of "Contents", "Index" or "Search".
    return tabs_->tabText(tabs_->currentIndex());
}

QString HelpWindow::searchKey() const {
    return query_->searchInput();
}

}  // namespace vt::platform
