#include "db/BoundField.h"

#include <charconv>

namespace vt::db {

QString displayText(double number) {
    char digits[400];  // the longest fixed form of a double has 309 digits before the point
    const auto result =
        std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed);
    return QString::fromLatin1(digits, result.ptr - digits);
}

QString displayText(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return {};
    if (stored.typeId() == QMetaType::Double) return displayText(stored.toDouble());
    return stored.toString();
}

void TextField::showValue(const QString& stored) {
    text_ = stored;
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
