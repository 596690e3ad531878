#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPoint;
class QWidget;

namespace vt::platform {

// Character keys as a text box sees them: one character code per key, 8 for Backspace.
// Keys without a character (arrows, Delete, function keys) and shortcuts with Ctrl or
// Alt are not character keys.
std::optional<QChar> characterKey(const QKeyEvent& event);

// The Paste entry of a box's standard context menu, or nullptr.
QAction* pasteAction(const QMenu& menu);

// Hands each character key typed into a watched box to that box's handler before the
// box sees it. The handler returns false to drop the key.
class CharacterKeyFilter : public QObject {
public:
    using Handler = std::function<bool(QChar key)>;
    // Whether text that reaches a single-line box other than by a key goes through the
    // handler as well, one character after the other as if typed, so that it cannot bring
    // in what the keys could not: pastes (keys and the box's menu), text dropped on the
    // box, the middle-button paste of the selection, and text an input method commits.
    enum class Pastes { Unchecked, AsTyped };

    explicit CharacterKeyFilter(QObject* parent = nullptr) : QObject(parent) {}
    void watch(QWidget* box, Handler handler, Pastes pastes = Pastes::Unchecked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watch {
        Handler handler;
        Pastes pastes;
    };
    bool filterOtherInput(QLineEdit* box, const Handler& handler, QEvent* event);
    static void typeText(QLineEdit* box, const QString& text, const Handler& handler);
    static void typeClipboard(QLineEdit* box, const Handler& handler);
    static void typeDrop(QLineEdit* box, const Handler& handler, QDropEvent& drop);
    void showContextMenu(QLineEdit* box, const Handler& handler, const QPoint& globalPosition);

    QHash<QObject*, Watch> watches_;
};

// Keys that belong to the window, not to the text of a box: a watched box that would take
// them to move its cursor lets them pass to the window's shortcut instead.
class WindowKeysFilter : public QObject {
public:
    WindowKeysFilter(QList<QKeySequence> keys, QObject* parent)
        : QObject(parent), keys_(std::move(keys)) {}
    void watch(QObject* box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QKeySequence> keys_;
};

}  // namespace vt::platform
