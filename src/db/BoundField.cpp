/*
 * Turns stored values into the text a field shows, in fixed notation through std::to_chars, and
 * keeps a plain text field with its changed flag.
 */
#include "db/BoundField.h"

#include <charconv>

namespace vt::db {

namespace {

// The shortest fixed form; the longest has 309 digits before the point.
struct FixedDigits {
    explicit FixedDigits(double number)
        : end(std::to_chars(digits, digits + sizeof digits, number, std::chars_format::fixed).ptr) {
    }
    qsizetype size() const { return end - digits; }

    char digits[400];
    char* end;
};

}  // namespace

QString displayText(double number) {
    const FixedDigits fixed(number);
    return QString::fromLatin1(fixed.digits, fixed.size());
}

void appendDisplayText(double number, QByteArray& out) {
    const FixedDigits fixed(number);
    out.append(fixed.digits, fixed.size());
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
    // An empty text is stored as NULL, so a cleared field never writes an empty string.
    if (text_.isEmpty()) return {};
    return text_;
}

void TextField::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    changed_ = true;
}

}  // namespace vt::db
