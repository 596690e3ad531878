#include "db/BoundField.h"

#include <QLocale>

namespace vt::db {

QString displayText(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return {};
    if (stored.typeId() == QMetaType::Double) {
        return QLocale::c().toString(stored.toDouble(), 'f', QLocale::FloatingPointShortest);
    }
    return stored.toString();
}

void TextField::showValue(const QVariant& stored) {
    text_ = displayText(stored);
    changed_ = false;
}

QVariant TextField::storedValue() const {
    if (text_.isEmpty()) return {};
    return text_;
}

void TextField::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    changed_ = true;
}

}  // namespace vt::db
