#pragma once

#include <QString>
#include <QVariant>

namespace vt::db {

// A field that shows one column of the data control's current row. Its changed flag is
// set by any change of what it shows after the row was shown, by the user or by the
// program, and cleared when a row is shown or written.
class BoundField {
public:
    virtual ~BoundField() = default;

    virtual QString column() const = 0;
    // Shows the stored value, given as its text ("" for NULL; numbers in their shortest
    // form with a decimal point), and clears the changed flag.
    virtual void showValue(const QString& stored) = 0;
    // What to store for what the field shows now (invalid for NULL).
    virtual QVariant storedValue() const = 0;

    virtual bool isChanged() const = 0;
    virtual void setChanged(bool changed) = 0;
};

// The text of a stored value as a field shows it: numbers in their shortest form with a
// decimal point and never an exponent, text as it is, NULL as "".
QString displayText(const QVariant& stored);
QString displayText(double number);
// displayText(number) appended to `out` (plain ASCII), for printing many values fast.
void appendDisplayText(double number, QByteArray& out);

// A field that is nothing but its text: the window's hidden labels, and tests.
class TextField : public BoundField {
public:
    explicit TextField(QString column) : column_(std::move(column)) {}

    QString column() const override { return column_; }
    void showValue(const QString& stored) override;
    QVariant storedValue() const override;
    bool isChanged() const override { return changed_; }
    void setChanged(bool changed) override { changed_ = changed; }

    QString text() const { return text_; }
    void setText(const QString& text);  // a change of the text marks the field changed

private:
    QString column_;
    QString text_;
    bool changed_ = false;
};

}  // namespace vt::db
