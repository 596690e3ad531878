#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <type_traits>

#include "db/BoundField.h"

namespace vt::app {

// The common part of a widget bound to a column: the changed flag, set by every change
// of the widget's text except while the data control shows a row in it.
class WidgetField : public db::BoundField {
public:
    explicit WidgetField(QString column) : column_(std::move(column)) {}

    QString column() const override { return column_; }
    void showValue(const QString& stored) override;
    QVariant storedValue() const override;
    bool isChanged() const override { return changed_; }
    void setChanged(bool changed) override { changed_ = changed; }

    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;

    // Runs after each change that marks the field changed: a change by the user, or by
    // the program outside the showing of a row.
    std::function<void()> onEdited;

protected:
    // The text shown for a stored value, and the value stored for a shown text.
    virtual QString toShown(const QString& stored) const;
    virtual QVariant toStored(const QString& shown) const;
    void textChanged();

private:
    QString column_;
    bool changed_ = false;
    bool showing_ = false;
};

// How each kind of box shows its text, and tells of a change to it.
QString boxText(const QLineEdit& box);
QString boxText(const QComboBox& box);
QString boxText(const QPlainTextEdit& box);
QString boxText(const QLabel& box);
void setBoxText(QLineEdit& box, const QString& text);
void setBoxText(QComboBox& box, const QString& text);
void setBoxText(QPlainTextEdit& box, const QString& text);
void setBoxText(QLabel& box, const QString& text);
// A box's length limit holds for typing, never for what is shown: a longer stored value
// is shown whole, and the box then takes no more characters than it shows.
void limitTyping(QLineEdit* box, int maxLength);
void onBoxTextChanged(QLineEdit* box, std::function<void()> changed);
void onBoxTextChanged(QComboBox* box, std::function<void()> changed);
void onBoxTextChanged(QPlainTextEdit* box, std::function<void()> changed);
void onBoxTextChanged(QLabel* box, std::function<void()> changed);  // a label tells nothing

// A field shown by one box of the window.
template <typename Box>
class BoxField : public WidgetField {
public:
    BoxField(QString column, Box* box) : WidgetField(std::move(column)), box_(box) {
        onBoxTextChanged(box, [this] { textChanged(); });
    }
    QString text() const override { return box_ ? boxText(*box_) : QString(); }
    void setText(const QString& text) override {
        if (!box_ || boxText(*box_) == text) return;
        setBoxText(*box_, text);
        if constexpr (std::is_same_v<Box, QLabel>) textChanged();
    }

private:
    QPointer<Box> box_;
};

using LineEditField = BoxField<QLineEdit>;
using ComboField = BoxField<QComboBox>;
using PlainTextField = BoxField<QPlainTextEdit>;
using LabelField = BoxField<QLabel>;

// A number is shown with the locale's decimal separator and stored as a number (an
// integer where it has no decimals), so that it reads alike in every locale. Text that
// does not read as a number is stored as it stands, so that nothing typed is lost.
class NumberField : public LineEditField {
public:
    NumberField(QString column, QLineEdit* edit, QLocale locale);

protected:
    QString toShown(const QString& stored) const override;
    QVariant toStored(const QString& shown) const override;

private:
    QLocale locale_;
};

// A date is stored as ISO text and shown in the locale's short form. Text that does not
// read as a date is stored as it stands, so that nothing typed is lost.
class DateField : public LineEditField {
public:
    DateField(QString column, QLineEdit* edit, QLocale locale);

protected:
    QString toShown(const QString& stored) const override;
    QVariant toStored(const QString& shown) const override;

private:
    QLocale locale_;
};

// A text box of several lines that holds at most maxLength characters: typed or pasted
// text beyond that is refused, as a single-line box refuses it.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LimitedTextEdit(QWidget* parent = nullptr);
    void setMaxLength(int length) { maxLength_ = length; }
    int maxLength() const { return maxLength_; }
    void setText(const QString& text) { setPlainText(text); }
    QString text() const { return toPlainText(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    int roomLeft() const;
    int maxLength_ = 32767;
};

}  // namespace vt::app
