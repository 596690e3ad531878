#include "platform/KeyFilter.h"

#include <QKeyEvent>
#include <QWidget>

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

void CharacterKeyFilter::watch(QWidget* box, Handler handler) {
    handlers_.insert(box, std::move(handler));
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, [this](QObject* gone) { handlers_.remove(gone); });
}

bool CharacterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto handler = handlers_.constFind(watched);
    if (handler == handlers_.constEnd()) return false;
    const std::optional<QChar> key = characterKey(*static_cast<QKeyEvent*>(event));
    if (!key) return false;
    return !(*handler)(*key);
}

}  // namespace vt::platform
