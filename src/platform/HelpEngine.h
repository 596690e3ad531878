#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vt::platform {

// The program's help: which help file it uses, the window that owns the help viewer, and
// closing the viewer when the main window closes.
class HelpEngine {
public:
    virtual ~HelpEngine() = default;

    virtual void setOwner(QWidget* owner) = 0;
    virtual QWidget* owner() const = 0;
    virtual void setHelpFile(const QString& path) = 0;
    virtual QString helpFile() const = 0;
    // Closes the help viewer if it is open; harmless when help was never opened.
    virtual void quit() = 0;
    virtual bool isViewerOpen() const = 0;
};

// Keeps the help file and owner, and closes whatever viewer window was registered with it.
class BasicHelpEngine : public HelpEngine {
public:
    void setOwner(QWidget* owner) override { owner_ = owner; }
    QWidget* owner() const override { return owner_; }
    void setHelpFile(const QString& path) override { helpFile_ = path; }
    QString helpFile() const override { return helpFile_; }
    void quit() override;
    bool isViewerOpen() const override;

    // The viewer window that quit() closes; not owned, forgotten when it is destroyed.
    void setViewer(QWidget* viewer) { viewer_ = viewer; }
    QWidget* viewer() const { return viewer_; }

private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> viewer_;
    QString helpFile_;
};

}  // namespace vt::platform
