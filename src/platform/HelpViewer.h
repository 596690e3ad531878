#pragma once

#include <QPointer>

#include "platform/HelpEngine.h"

class QHelpEngine;

namespace vt::platform {

class HelpWindow;

// The program's help on Qt Help: the help file named WINE.HLP is the collection WINE.qhc
// beside it, compiled from the program's own pages. The viewer is a window of ours with
// contents, index and full-text search, opened at the first request.
class QtHelpEngine : public BasicHelpEngine {
public:
    QtHelpEngine();
    ~QtHelpEngine() override;

    void setHelpFile(const QString& path) override;
    void showContents() override;
    void showSearch() override;
    void showTopic(int contextNumber) override;

    // The folder that keeps the index of the help's full-text search, which Qt Help
    // writes beside the collection it opens. When it is not the help file's own folder
    // (a help file installed read-only), the viewer opens a collection of that folder
    // that registers the help file's documentation.
    void setIndexFolder(const QString& folder) { indexFolder_ = folder; }

    // The collection file that a help file stands for: its name with the suffix .qhc.
    static QString collectionFile(const QString& helpFile);
    // The collection the viewer opens: the help file's own, or the one in the index folder.
    QString viewerCollection() const;

private:
    HelpWindow* viewerWindow();

    QPointer<HelpWindow> window_;
    QString indexFolder_;
};

}  // namespace vt::platform
