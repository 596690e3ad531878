#pragma once

#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QHelpSearchQueryWidget;
class QTabWidget;

namespace vt::platform {

class HelpBrowser;

// The help viewer: contents, index and full-text search at the left, the page at the right.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(const QString& collectionFile, QWidget* parent = nullptr);

    void showContents();
    // The search, with an empty key for the user to type.
    void showSearch();
    // The page of a help context number; the contents when no page carries it.
    void showTopic(int contextNumber);

    // Whether the help file opened; when not, the window says why.
    bool isReady() const { return ready_; }
    QUrl currentPage() const;
    // Which of "Contents", "Index" and "Search" is at the front.
    QString currentTab() const;
    QString searchKey() const;

private:
    void buildWindow();
    void showPage(const QUrl& page);
    void bringToFront();
    void placeOnScreen();

    QHelpEngine* engine_;
    QTabWidget* tabs_ = nullptr;
    HelpBrowser* browser_ = nullptr;
    QHelpSearchQueryWidget* query_ = nullptr;
    bool ready_ = false;
};

}  // namespace vt::platform
