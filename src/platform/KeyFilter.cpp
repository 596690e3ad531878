#include "platform/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <memory>

namespace vt::platform {

std::optional<QChar> characterKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace) return QChar(8);
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return std::nullopt;
    }
    const QString text = event.text();
    if (text.size() != 1 || event.key() == Qt::Key_Delete) return std::nullopt;
    return text.front();
}

QAction* pasteAction(const QMenu& menu) {
    // Newer Qt names the entry; older Qt only shows the shortcut after a tab.
    if (auto named = menu.findChild<QAction*>(QStringLiteral("edit-paste"))) return named;
    const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu.actions()) {
        if (action->text().section(QLatin1Char('\t'), 1) == shortcut) return action;
    }
    return nullptr;
}

void CharacterKeyFilter::watch(QWidget* box, Handler handler, Pastes pastes) {
    watches_.insert(box, Watch{std::move(handler), pastes});
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, [this](QObject* gone) { watches_.remove(gone); });
}

bool CharacterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const auto watch = watches_.constFind(watched);
    if (watch == watches_.constEnd()) return false;
    auto lineEdit = qobject_cast<QLineEdit*>(watched);
    const bool checksPastes = lineEdit && watch->pastes == Pastes::AsTyped;
    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (checksPastes && key.matches(QKeySequence::Paste)) {
            typeClipboard(lineEdit, watch->handler);
            return true;
        }
        const std::optional<QChar> character = characterKey(key);
        return character && !watch->handler(*character);
    }
    if (event->type() == QEvent::ContextMenu && checksPastes) {
        showContextMenu(lineEdit, watch->handler,
                        static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

// Line breaks and other control characters of the clipboard are left out, as a
// single-line box leaves them out; the first refused character ends the paste.
void CharacterKeyFilter::typeClipboard(QLineEdit* box, const Handler& handler) {
    const QString text = QGuiApplication::clipboard()->text();
    for (const QChar character : text) {
        if (character.unicode() < 32) continue;
        if (!handler(character)) return;
        box->insert(QString(character));
    }
}

// The box's own menu, whose Paste goes through the handler.
void CharacterKeyFilter::showContextMenu(QLineEdit* box, const Handler& handler,
                                         const QPoint& globalPosition) {
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    if (QAction* paste = pasteAction(*menu)) {
        paste->disconnect();
        connect(paste, &QAction::triggered, box,
                [this, box, handler] { typeClipboard(box, handler); });
    }
    menu->exec(globalPosition);
}

}  // namespace vt::platform
