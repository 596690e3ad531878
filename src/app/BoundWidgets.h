#pragma once

#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>

#include "db/BoundField.h"

class QComboBox;
class QLabel;
class QLineEdit;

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

class LineEditField : public WidgetField {
public:
    LineEditField(QString column, QLineEdit* edit);
    QString text() const override;
    void setText(const QString& text) override;

private:
    QPointer<QLineEdit> edit_;
};

// Numbers are stored without the blanks a user may type around them.
class NumberField : public LineEditField {
public:
    using LineEditField::LineEditField;

protected:
    QVariant toStored(const QString& shown) const override;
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

class ComboField : public WidgetField {
public:
    ComboField(QString column, QComboBox* combo);
    QString text() const override;
    void setText(const QString& text) override;

private:
    QPointer<QComboBox> combo_;
};

class PlainTextField : public WidgetField {
public:
    PlainTextField(QString column, QPlainTextEdit* edit);
    QString text() const override;
    void setText(const QString& text) override;

private:
    QPointer<QPlainTextEdit> edit_;
};

class LabelField : public WidgetField {
public:
    LabelField(QString column, QLabel* label);
    QString text() const override;
    void setText(const QString& text) override;

private:
    QPointer<QLabel> label_;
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
