#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QObject>

#include "data/EntryRules.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vt::platform {
class Prompter;
class SSPanel;
}  // namespace vt::platform

namespace vt::app {

class LimitedTextEdit;

// The boxes of the main window whose typing follows a rule of its own.
struct EntryBoxes {
    QComboBox* type = nullptr;
    QLineEdit* vintage = nullptr;
    QLineEdit* mature = nullptr;
    QLineEdit* cost = nullptr;
    QLineEdit* value = nullptr;
    QLineEdit* inventory = nullptr;
    QLineEdit* rating = nullptr;
    QLineEdit* purchaseDate = nullptr;
    QPlainTextEdit* notes = nullptr;
    LimitedTextEdit* bin = nullptr;
};

// The rules of typing into the main window's boxes: the keys a number takes, the type-ahead
// of the wine types, the full bin box, the caption that lights up while its box has the
// focus, and the checks as the vintage, the purchase date and the value are left.
class FieldEntryRules : public QObject {
public:
    // `captions` gives each box its caption panel; `fieldBoxes` are all the bound boxes,
    // from which Ctrl+Home and Ctrl+End pass to the window.
    FieldEntryRules(const EntryBoxes& boxes, QHash<QObject*, platform::SSPanel*> captions,
                    const QList<QObject*>& fieldBoxes, platform::Prompter& prompter,
                    const QLocale& locale, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchKeys(const QList<QObject*>& fieldBoxes);
    void passViewEndKeys(const QList<QObject*>& fieldBoxes);
    bool numericKey(QLineEdit* box, QChar key, data::NumericVariation variation);
    bool binKey(QChar key);
    bool typeAheadKey(QChar key);
    void boxEntered(QObject* box);
    void boxLeft(QObject* box);
    void vintageLeft();
    void purchaseDateLeft();
    void valueLeft();

    EntryBoxes boxes_;
    QHash<QObject*, platform::SSPanel*> captionOf_;
    platform::Prompter& prompter_;
    QLocale locale_;
};

}  // namespace vt::app
