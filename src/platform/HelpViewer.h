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

    // The collection file that a help file stands for: its name with the suffix .qhc.
    static QString collectionFile(const QString& helpFile);

private:
    HelpWindow* viewerWindow();

    QPointer<HelpWindow> window_;
};

}  // namespace vt::platform
