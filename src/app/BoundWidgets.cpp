/*
 * Moves a column's value between its stored form and a box's text. showValue sets the text while
 * the showing flag is up, so the box's change signal does not count as an edit, and storedValue
 * converts the text back through toStored. Number and date fields override both conversions using
 * their locale. The overloaded box helpers pick how each kind of box reads, writes and reports its
 * text, and let a line edit's limit stretch to fit a longer shown value. LimitedTextEdit caps
 * typed and pasted text at a character count.
 */
#include "app/BoundWidgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <algorithm>
#include <cmath>

#include "data/EntryRules.h"

namespace vt::app {

// The flag is cleared last, so a freshly shown row starts unchanged whatever edits came before.
void WidgetField::showValue(const QString& stored) {
    showing_ = true;
    setText(toShown(stored));
    showing_ = false;
    changed_ = false;
}

QVariant WidgetField::storedValue() const {
    return toStored(text());
}

QString WidgetField::toShown(const QString& stored) const {
    return stored;
}

// An empty box stores null rather than an empty string.
QVariant WidgetField::toStored(const QString& shown) const {
    if (shown.isEmpty()) return {};
    return shown;
}

void WidgetField::textChanged() {
    // Text set while a row is being shown is not an edit.
    if (showing_) return;
    changed_ = true;
    if (onEdited) onEdited();
}

QString boxText(const QLineEdit& box) {
    return box.text();
}
QString boxText(const QComboBox& box) {
    return box.currentText();
}
QString boxText(const QPlainTextEdit& box) {
    return box.toPlainText();
}
QString boxText(const QLabel& box) {
    return box.text();
}

void setBoxText(QLineEdit& box, const QString& text) {
    // QLineEdit cuts a text to its limit: the limit makes room for what is to be shown.
    if (text.size() > box.maxLength()) box.setMaxLength(int(text.size()));
    box.setText(text);
}
void setBoxText(QComboBox& box, const QString& text) {
    box.setEditText(text);
}
void setBoxText(QPlainTextEdit& box, const QString& text) {
    box.setPlainText(text);
}
void setBoxText(QLabel& box, const QString& text) {
    box.setText(text);
}

void limitTyping(QLineEdit* box, int maxLength) {
    box->setMaxLength(maxLength);
    // Back down to the limit as the text shrinks, never below the text it holds.
    QObject::connect(box, &QLineEdit::textChanged, box, [box, maxLength](const QString& text) {
        box->setMaxLength(std::max(maxLength, int(text.size())));
    });
}

void onBoxTextChanged(QLineEdit* box, std::function<void()> changed) {
    QObject::connect(box, &QLineEdit::textChanged, box, std::move(changed));
}

void onBoxTextChanged(QComboBox* box, std::function<void()> changed) {
    QObject::connect(box, &QComboBox::editTextChanged, box, std::move(changed));
}

void onBoxTextChanged(QPlainTextEdit* box, std::function<void()> changed) {
    QObject::connect(box, &QPlainTextEdit::textChanged, box, std::move(changed));
}

void onBoxTextChanged(QLabel*, std::function<void()>) {}

NumberField::NumberField(QString column, QLineEdit* edit, QLocale locale)
    : LineEditField(std::move(column), edit), locale_(std::move(locale)) {}

QString NumberField::toShown(const QString& stored) const {
    return data::shownNumberText(stored, locale_);
}

// A plain text of 7 reads as an integer and stores 7; 12.5 fails toLongLong and stores the double
// 12.5; a non-finite double keeps the plain text instead.
QVariant NumberField::toStored(const QString& shown) const {
    if (shown.trimmed().isEmpty()) return {};
    const std::optional<QString> plain = data::storedNumberText(shown, locale_);
    // Text that does not read as a number is stored as typed.
    if (!plain) return shown;
    bool integral = false;
    const qlonglong whole = plain->toLongLong(&integral);
    if (integral) return whole;
    const double number = plain->toDouble();  // reads '.' whatever the locale
    return std::isfinite(number) ? QVariant(number) : QVariant(*plain);
}

DateField::DateField(QString column, QLineEdit* edit, QLocale locale)
    : LineEditField(std::move(column), edit), locale_(std::move(locale)) {}

QString DateField::toShown(const QString& stored) const {
    const std::optional<QDate> date = data::fromStoredDate(stored);
    return date ? data::formatShortDate(*date, locale_) : stored;
}

QVariant DateField::toStored(const QString& shown) const {
    if (shown.trimmed().isEmpty()) return {};
    const std::optional<QDate> date = data::readLocaleDate(shown, locale_);
    return date ? data::toStoredDate(*date) : shown;
}

LimitedTextEdit::LimitedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

// The selection is added back because typing or pasting replaces it: with a limit of 10, 8
// characters held and 3 selected, 5 remain.
int LimitedTextEdit::roomLeft() const {
    return maxLength_ - int(toPlainText().size()) + int(textCursor().selectedText().size());
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    // Only keys that insert text are counted; Return and Enter are included because their text is
    // not printable yet they add a line break.
    const bool printable =
        !typed.isEmpty() && (typed.front().isPrint() || event->key() == Qt::Key_Return ||
                             event->key() == Qt::Key_Enter);
    if (printable && roomLeft() < int(typed.size())) return;  // refused silently, as when full
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted text is cut to the room left rather than refused whole; the room is floored at zero
    // because setText can show more than the limit.
    const QString text = source->text().left(std::max(0, roomLeft()));
    if (!text.isEmpty()) insertPlainText(text);
}

}  // namespace vt::app
