#pragma once

#include <QScopedValueRollback>
#include <QString>
#include <optional>

#include "app/EditingForm.h"

namespace vt::db {
class DataControl;
struct Error;
}  // namespace vt::db

namespace vt::platform {
class Prompter;
}

namespace vt::app {

// Opens the message of every data error the main window shows.
inline const QString kDataError = QStringLiteral("Data error event hit err:");

// The editing workflow of the main window: New, Save, Cancel and Delete, the layout each
// leaves, the answers to the data control's Validate and to a write that failed, the
// refusal of edits to a read-only cellar and the change to a cellar another program put
// in place. It works through the data control, the message boxes and the form, never
// widgets, so that it runs without a window.
class BottleEditor {
public:
    BottleEditor(db::DataControl& data, platform::Prompter& prompter, EditingForm& form);

    Layout layout() const { return layout_; }
    void setLayout(Layout layout);

    void newBottle();
    void save();
    void cancel();
    void deleteBottle();

    // The data control's Validate: asks whether the changes of the bottle being left are
    // kept.
    void validate();
    // The data control's answer to a failed write: true to let the changes go and move on.
    bool writeFailed(const db::Error& error);
    // A box of the bottle was edited by the user.
    void fieldEdited();
    // Tells of a cellar file another program put in place, and shows the new one; true
    // when it did.
    bool showReplacedCellar();

    // While the window shows a bottle, the boxes change without being edited.
    [[nodiscard]] QScopedValueRollback<bool> whileShowingBottle() {
        return QScopedValueRollback<bool>(showingBottle_, true);
    }
    // While the window closes, the question for a failed write is about closing.
    [[nodiscard]] QScopedValueRollback<bool> whileClosing() {
        return QScopedValueRollback<bool>(closing_, true);
    }

private:
    bool refusedAsReadOnly();
    void abandonNewBottle();
    void returnToRememberedBottle();

    db::DataControl& data_;
    platform::Prompter& prompter_;
    EditingForm& form_;
    Layout layout_ = Layout::Browsing;
    std::optional<qint64> rememberedBottle_;  // the bottle on show when New was pressed
    bool closing_ = false;
    bool showingBottle_ = false;
    bool readOnlyTold_ = false;  // the user has been told that edits cannot be kept
};

}  // namespace vt::app
