#pragma once

#include <QHash>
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

    // The help viewer at its contents; at its search, with an empty key; at the topic of a
    // help context number (the contents when no topic carries the number).
    virtual void showContents() = 0;
    virtual void showSearch() = 0;
    virtual void showTopic(int contextNumber) = 0;
};

// What was last asked of the help, for engines that show nothing themselves.
struct HelpRequest {
    enum class Kind { None, Contents, Search, Topic };
    Kind kind = Kind::None;
    int contextNumber = 0;
    bool operator==(const HelpRequest&) const = default;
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
    // Remembers the request and shows nothing.
    void showContents() override { lastRequest_ = {HelpRequest::Kind::Contents, 0}; }
    void showSearch() override { lastRequest_ = {HelpRequest::Kind::Search, 0}; }
    void showTopic(int contextNumber) override {
        lastRequest_ = {HelpRequest::Kind::Topic, contextNumber};
    }
    HelpRequest lastRequest() const { return lastRequest_; }

    // The viewer window that quit() closes; not owned, forgotten when it is destroyed.
    void setViewer(QWidget* viewer) { viewer_ = viewer; }
    QWidget* viewer() const { return viewer_; }

private:
    QPointer<QWidget> owner_;
    QPointer<QWidget> viewer_;
    QString helpFile_;
    HelpRequest lastRequest_;
};

// The property that gives a control or menu its help context number (an int).
inline constexpr char kHelpContextProperty[] = "helpContext";
// Help context numbers of whole windows, by the window's object name ("frmFind").
using WindowHelpContexts = QHash<QString, int>;

// The help context number of a control: its own, else that of the nearest widget it lies
// on, up to its window, whose number is its property or else its entry in `windows`; a
// menu, or the open list of a box, takes the number of the menu, control or window it
// opens from. 0 when none carries one.
int helpContextOf(const QWidget* widget, const WindowHelpContexts& windows = {});

// Watches the whole program for F1 and shows the topic of the open menu, else of the
// control with the focus, else of the active window (wherever the key goes). A window without a
// number shows the contents.
class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(HelpEngine& help, WindowHelpContexts windows, QObject* parent = nullptr)
        : QObject(parent), help_(help), windows_(std::move(windows)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HelpEngine& help_;
    WindowHelpContexts windows_;
};

}  // namespace vt::platform
