#include "platform/KeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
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
    return checksPastes && filterOtherInput(lineEdit, watch->handler, event);
}

bool WindowKeysFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
    if (!keys_.contains(key)) return false;
    // Held back from the box and left unaccepted, the key is nobody's override: the
    // window's shortcut runs.
    event->ignore();
    return true;
}

// True when the event was taken over: its text then went through the handler.
bool CharacterKeyFilter::filterOtherInput(QLineEdit* box, const Handler& handler, QEvent* event) {
    switch (event->type()) {
        case QEvent::ContextMenu:
            showContextMenu(box, handler, static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::Drop:
            typeDrop(box, handler, *static_cast<QDropEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease: {
            // The box moved its caret to the click when the button went down.
            const auto& mouse = *static_cast<QMouseEvent*>(event);
            const QClipboard* clipboard = QGuiApplication::clipboard();
            if (mouse.button() != Qt::MiddleButton || !clipboard->supportsSelection()) {
                return false;
            }
            if (box->rect().contains(mouse.position().toPoint()) && !box->isReadOnly()) {
                typeText(box, clipboard->text(QClipboard::Selection), handler);
            }
            return true;
        }
        case QEvent::InputMethod: {
            const auto& input = *static_cast<QInputMethodEvent*>(event);
            if (input.commitString().isEmpty()) return false;
            typeText(box, input.commitString(), handler);
            return true;
        }
        default:
            return false;
    }
}

// Line breaks and other control characters are left out, as a single-line box leaves
// them out; the first refused character ends the text.
void CharacterKeyFilter::typeText(QLineEdit* box, const QString& text, const Handler& handler) {
    for (const QChar character : text) {
        if (character.unicode() < 32) continue;
        if (!handler(character)) return;
        box->insert(QString(character));
    }
}

void CharacterKeyFilter::typeClipboard(QLineEdit* box, const Handler& handler) {
    typeText(box, QGuiApplication::clipboard()->text(), handler);
}

// The dropped text is typed where it was dropped. The drop is taken as a copy, so that a
// box it was dragged from keeps it, and typed once the drag is over: a refusal's message
// box must not hold up the drag of the program it came from.
void CharacterKeyFilter::typeDrop(QLineEdit* box, const Handler& handler, QDropEvent& drop) {
    if (!drop.mimeData()->hasText() || box->isReadOnly()) {
        drop.ignore();
        return;
    }
    const QString text = drop.mimeData()->text();
    const int position = box->cursorPositionAt(drop.position().toPoint());
    drop.setDropAction(Qt::CopyAction);
    drop.accept();
    QMetaObject::invokeMethod(
        box,
        [box, text, position, handler] {
            box->setFocus(Qt::OtherFocusReason);
            box->setCursorPosition(position);
            typeText(box, text, handler);
        },
        Qt::QueuedConnection);
}

// The box's own menu, whose Paste goes through the handler.
void CharacterKeyFilter::showContextMenu(QLineEdit* box, const Handler& handler,
                                         const QPoint& globalPosition) {
    std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    if (QAction* paste = pasteAction(*menu)) {
        paste->disconnect();
        connect(paste, &QAction::triggered, box, [box, handler] { typeClipboard(box, handler); });
    }
    menu->exec(globalPosition);
}

}  // namespace vt::platform
