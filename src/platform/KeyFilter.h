#pragma once

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;
class QWidget;

namespace vt::platform {

// Character keys as a text box sees them: one character code per key, 8 for Backspace.
// Keys without a character (arrows, Delete, function keys) and shortcuts with Ctrl or
// Alt are not character keys.
std::optional<QChar> characterKey(const QKeyEvent& event);

// Hands each character key typed into a watched box to that box's handler before the
// box sees it. The handler returns false to drop the key.
class CharacterKeyFilter : public QObject {
public:
    using Handler = std::function<bool(QChar key)>;

    explicit CharacterKeyFilter(QObject* parent = nullptr) : QObject(parent) {}
    void watch(QWidget* box, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<QObject*, Handler> handlers_;
};

}  // namespace vt::platform
