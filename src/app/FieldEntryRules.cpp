#include "app/FieldEntryRules.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/BoundWidgets.h"
#include "data/BottleFields.h"
#include "data/EntryRules.h"
#include "platform/KeyFilter.h"
#include "platform/Prompter.h"
#include "platform/Threed.h"

namespace vt::app {

namespace {

const QString kIncompleteYear = QStringLiteral(" You must enter the complete year such as 1992");
const QString kBinFull = QStringLiteral(" you must shorten your bin location description");

// Focus that goes to a message box or a pop-up, or leaves the program, is not a move
// from one box to another: the box neither leaves nor enters.
bool isWindowFocusChange(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

QObject* boxNamed(const QList<QObject*>& boxes, const QString& name) {
    for (QObject* box : boxes) {
        if (box->objectName() == name) return box;
    }
    return nullptr;
}

}  // namespace

FieldEntryRules::FieldEntryRules(const EntryBoxes& boxes,
                                 QHash<QObject*, platform::SSPanel*> captions,
                                 const QList<QObject*>& fieldBoxes, platform::Prompter& prompter,
                                 const QLocale& locale, QObject* parent)
    : QObject(parent),
      boxes_(boxes),
      captionOf_(std::move(captions)),
      prompter_(prompter),
      locale_(locale) {
    watchKeys(fieldBoxes);
    for (QObject* box : captionOf_.keys()) box->installEventFilter(this);
    passViewEndKeys(fieldBoxes);
}

void FieldEntryRules::watchKeys(const QList<QObject*>& fieldBoxes) {
    auto* keyFilter = new platform::CharacterKeyFilter(this);
    // The boxes that take figures alone are those whose field's entry rule reads keys as a
    // number; the field table says which they are.
    for (const data::BottleField& field : data::bottleFieldTable()) {
        const std::optional<data::NumericVariation> variation = data::numericKeysOf(field.rule);
        if (!variation) continue;
        auto* box = qobject_cast<QLineEdit*>(boxNamed(fieldBoxes, QString(field.entryBox)));
        if (!box) continue;
        keyFilter->watch(
            box,
            [this, box, variation = *variation](QChar key) {
                return numericKey(box, key, variation);
            },
            platform::CharacterKeyFilter::Pastes::AsTyped);
    }
    keyFilter->watch(boxes_.bin, [this](QChar key) { return binKey(key); });
    keyFilter->watch(boxes_.type, [this](QChar key) { return typeAheadKey(key); });
    keyFilter->watch(boxes_.type->lineEdit(), [this](QChar key) { return typeAheadKey(key); });
}

// Ctrl+Home and Ctrl+End go to the ends of the view from every box but the Notes, whose
// lines they move through as in any text.
void FieldEntryRules::passViewEndKeys(const QList<QObject*>& fieldBoxes) {
    auto* viewKeys = new platform::WindowKeysFilter(
        {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_End)}, this);
    for (QObject* box : fieldBoxes) {
        if (box != boxes_.notes) viewKeys->watch(box);
    }
    viewKeys->watch(boxes_.type->lineEdit());
}

bool FieldEntryRules::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !isWindowFocusChange(event)) boxEntered(watched);
    if (event->type() == QEvent::FocusOut && !isWindowFocusChange(event)) boxLeft(watched);
    return QObject::eventFilter(watched, event);
}

bool FieldEntryRules::numericKey(QLineEdit* box, QChar key, data::NumericVariation variation) {
    // Enter, Tab and the other control keys are no part of a number: they pass untested.
    if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
    if (data::numericKeyVerdict(box->text(), key, variation, locale_) == data::KeyVerdict::Take) {
        return true;
    }
    prompter_.tell(QString(data::kNumericValueMessage));
    return false;
}

// The warning comes with every key once the box is full; the key itself goes on, so
// that Backspace still deletes and a character is refused by the box's length.
bool FieldEntryRules::binKey(QChar key) {
    // Tab and Shift+Tab only move the focus; Shift+Tab may come as a vertical tab.
    if (key == QLatin1Char('\t') || key == QLatin1Char('\v')) return true;
    if (boxes_.bin->toPlainText().size() >= boxes_.bin->maxLength()) {
        prompter_.tell(kBinFull);
        boxes_.bin->setFocus();
    }
    return true;
}

bool FieldEntryRules::typeAheadKey(QChar key) {
    QLineEdit* edit = boxes_.type->lineEdit();
    // The caret of a box with a selection is where the selection starts.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const data::TypeAheadResult result =
        data::typeAhead(data::wineTypes(), edit->text(), caret, key);
    if (!result.completed) return true;
    boxes_.type->setCurrentIndex(boxes_.type->findText(result.text, Qt::MatchFixedString));
    boxes_.type->setEditText(result.text);
    edit->setSelection(
        result.selectionStart,
        std::min(result.selectionLength, int(result.text.size()) - result.selectionStart));
    return false;
}

void FieldEntryRules::boxEntered(QObject* box) {
    platform::SSPanel* caption = captionOf_.value(box);
    if (!caption) return;
    caption->setCaptionColor(QColor(255, 0, 0));
    caption->setEmphasis(1);
}

void FieldEntryRules::boxLeft(QObject* box) {
    platform::SSPanel* caption = captionOf_.value(box);
    if (!caption) return;
    if (box == boxes_.value) valueLeft();
    caption->setCaptionColor(Qt::black);
    caption->setEmphasis(0);
    if (box == boxes_.vintage) vintageLeft();
    if (box == boxes_.purchaseDate) purchaseDateLeft();
}

void FieldEntryRules::vintageLeft() {
    const QString year = boxes_.vintage->text();
    if (year.isEmpty() || year.size() == 4) return;
    prompter_.tell(kIncompleteYear);
    boxes_.vintage->setFocus();
}

void FieldEntryRules::purchaseDateLeft() {
    const QString text = boxes_.purchaseDate->text();
    if (text.isEmpty()) return;
    if (const std::optional<QDate> date = data::readLocaleDate(text, locale_)) {
        boxes_.purchaseDate->setText(data::formatShortDate(*date, locale_));
        return;
    }
    prompter_.tell(text + QString(data::kInvalidDateMessage));
    boxes_.purchaseDate->clear();
    boxes_.purchaseDate->setFocus();
}

void FieldEntryRules::valueLeft() {
    if (boxes_.value->text().isEmpty()) boxes_.value->setText(boxes_.cost->text());
}

}  // namespace vt::app
