#include "app/BoundWidgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

#include "data/EntryRules.h"

namespace vt::app {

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

QVariant WidgetField::toStored(const QString& shown) const {
    if (shown.isEmpty()) return {};
    return shown;
}

void WidgetField::textChanged() {
    if (!showing_) changed_ = true;
}

LineEditField::LineEditField(QString column, QLineEdit* edit)
    : WidgetField(std::move(column)), edit_(edit) {
    QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { textChanged(); });
}

QString LineEditField::text() const {
    return edit_ ? edit_->text() : QString();
}

void LineEditField::setText(const QString& text) {
    if (edit_ && edit_->text() != text) edit_->setText(text);
}

QVariant NumberField::toStored(const QString& shown) const {
    return LineEditField::toStored(shown.trimmed());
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

ComboField::ComboField(QString column, QComboBox* combo)
    : WidgetField(std::move(column)), combo_(combo) {
    QObject::connect(combo, &QComboBox::editTextChanged, combo, [this] { textChanged(); });
}

QString ComboField::text() const {
    return combo_ ? combo_->currentText() : QString();
}

void ComboField::setText(const QString& text) {
    if (combo_ && combo_->currentText() != text) combo_->setEditText(text);
}

PlainTextField::PlainTextField(QString column, QPlainTextEdit* edit)
    : WidgetField(std::move(column)), edit_(edit) {
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { textChanged(); });
}

QString PlainTextField::text() const {
    return edit_ ? edit_->toPlainText() : QString();
}

void PlainTextField::setText(const QString& text) {
    if (edit_ && edit_->toPlainText() != text) edit_->setPlainText(text);
}

LabelField::LabelField(QString column, QLabel* label)
    : WidgetField(std::move(column)), label_(label) {}

QString LabelField::text() const {
    return label_ ? label_->text() : QString();
}

void LabelField::setText(const QString& text) {
    if (!label_ || label_->text() == text) return;
    label_->setText(text);
    textChanged();
}

LimitedTextEdit::LimitedTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

int LimitedTextEdit::roomLeft() const {
    return maxLength_ - int(toPlainText().size()) + int(textCursor().selectedText().size());
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool printable =
        !typed.isEmpty() && (typed.front().isPrint() || event->key() == Qt::Key_Return ||
                             event->key() == Qt::Key_Enter);
    if (printable && roomLeft() < int(typed.size())) return;  // refused silently, as when full
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
    const QString text = source->text().left(std::max(0, roomLeft()));
    if (!text.isEmpty()) insertPlainText(text);
}

}  // namespace vt::app
