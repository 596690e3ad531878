#include "app/BottleEditor.h"

#include "db/DataControl.h"
#include "db/Error.h"
#include "find/ViewOrder.h"
#include "platform/Prompter.h"

namespace vt::app {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kEmptyBottleQuestion = QStringLiteral(
    "You have not entered any information to save. Do you really want to save this empty "
    "bottle?");
const QString kChangedQuestion = QStringLiteral(
    "You have changed information about this bottle.Would you like to save change(s)??");
const QString kDeleteQuestion = QStringLiteral(
    "Are you sure you want to remove this bottle? If you answer Yes, this record will be "
    "permanently deleted.");
const QString kNothingToDelete = QStringLiteral("OOPS! You have no bottles to delete.");
const QString kReadOnlyCellar = QStringLiteral(
    "This cellar can only be read: the file Wine.mdb is read-only. You can look through your "
    "bottles, but changes to them cannot be saved. To change your cellar, leave Vintrove, "
    "make Wine.mdb writable and start Vintrove again.");
const QString kCellarReplaced = QStringLiteral(
    "Another program has put a new cellar file in place of the one this window showed (a "
    "restore, a compaction or a repair). The window now shows the new cellar; changes not "
    "yet saved could not be kept.");
const QString kMoveAnyway = QStringLiteral(
    "%1\n\nGo on anyway and lose your unsaved changes to this bottle? Choose No to stay on "
    "this bottle with your changes.");
const QString kCloseAnyway = QStringLiteral(
    "%1\n\nClose Vintrove anyway and lose your unsaved changes to this bottle? Choose No to "
    "keep the window open with your changes.");

}  // namespace

BottleEditor::BottleEditor(db::DataControl& data, platform::Prompter& prompter, EditingForm& form)
    : data_(data), prompter_(prompter), form_(form) {}

void BottleEditor::setLayout(Layout layout) {
    layout_ = layout;
    form_.showLayout(layout);
}

void BottleEditor::newBottle() {
    if (refusedAsReadOnly()) return;
    const Layout before = layout_;
    setLayout(Layout::NewBottle);
    if (data_.recordCountUpTo(1) >= 1) {
        rememberedBottle_ = data_.bookmark();
        // The user chose to stay on a bottle whose changes could not be written.
        if (data_.moveLast().failed()) {
            setLayout(before);
            return;
        }
    }
    // A bottle that could not be left (its write failed) stays on show as it was.
    if (data_.addNew().failed()) {
        setLayout(before);
        return;
    }
    form_.focusFirstField();
}

// An abandoned new bottle is dropped for good: no later move or New can store it.
void BottleEditor::abandonNewBottle() {
    form_.emptyFields();
    data_.cancelUpdate();
}

void BottleEditor::returnToRememberedBottle() {
    if (rememberedBottle_ && data_.setBookmark(*rememberedBottle_).succeeded()) return;
    (void)data_.moveFirst();
}

void BottleEditor::save() {
    const int count = data_.recordCountUpTo(2);
    if (form_.allFieldsEmpty() && !prompter_.askYesNo(kEmptyBottleQuestion)) {
        abandonNewBottle();
        if (count >= 1) returnToRememberedBottle();
        setLayout(count >= 1 ? Layout::Browsing : Layout::EmptyCellar);
        return;
    }
    form_.fillInNewBottle();
    if (count >= 1) {
        if (data_.commit().failed()) return;  // reported; the bottle stays on screen to try again
        setLayout(Layout::Browsing);
        (void)data_.setBookmark(*data_.lastModified());
        return;
    }
    // Leaving the new bottle stores it; the first bottle of the view is then that one.
    if (data_.addNew().failed()) return;
    (void)data_.moveFirst();
    setLayout(Layout::Browsing);
}

void BottleEditor::cancel() {
    const int count = data_.recordCountUpTo(2);
    abandonNewBottle();
    if (count >= 1) returnToRememberedBottle();
    setLayout(count >= 1 ? Layout::Browsing : Layout::EmptyCellar);
}

void BottleEditor::deleteBottle() {
    const int count = data_.recordCountUpTo(2);
    if (count == 0) {
        prompter_.tell(kNothingToDelete);
        return;
    }
    if (refusedAsReadOnly()) return;
    if (!prompter_.askYesNo(kDeleteQuestion)) return;
    if (data_.deleteCurrent().failed()) return;
    (void)data_.moveFirst();
    if (count == 1) setLayout(Layout::EmptyCellar);
}

void BottleEditor::validate() {
    if (data_.recordCountUpTo(1) == 0) return;
    // Nothing can be saved; the first edit said so.
    if (data_.isReadOnly()) return;
    if (!form_.anyFieldChanged()) return;
    if (prompter_.ask(kChangedQuestion, Buttons::YesNo, Icon::None) == Answer::No) {
        // The edits are dropped; the recomputed totals are still written.
        form_.forgetFieldChanges();
        return;
    }
    form_.completeChangedBottle();
}

// A bottle whose changes cannot be written is never a dead end: the user may let the
// changes go and carry on, or stay with them. A new bottle stays to be saved again or
// cancelled.
bool BottleEditor::writeFailed(const db::Error& error) {
    // Only the totals were due: they are worked out again whenever the bottle is shown.
    if (!form_.anyFieldChanged()) return true;
    if (data_.isAdding()) {
        prompter_.tell(kDataError + error.message);
        return false;
    }
    const QString& question = closing_ ? kCloseAnyway : kMoveAnyway;
    return prompter_.ask(question.arg(error.message), Buttons::YesNoDefaultNo, Icon::Exclamation) ==
           Answer::Yes;
}

// Another program (a restore or a compaction run beside the window) may have put a new
// file in the cellar's place: this window's connection still reads the old one, which no
// longer bears the name and takes no writes. The window says so and shows the new file.
bool BottleEditor::showReplacedCellar() {
    if (showingBottle_ || layout_ == Layout::NewBottle || !data_.database().fileWasReplaced()) {
        return false;
    }
    prompter_.tell(kCellarReplaced);
    data_.close();
    readOnlyTold_ = false;
    (void)find::showView(data_, data_.recordSource());
    return true;
}

// The first edit of a read-only cellar says, once, that it cannot be kept.
void BottleEditor::fieldEdited() {
    if (showingBottle_ || showReplacedCellar()) return;
    if (readOnlyTold_ || !data_.isReadOnly()) return;
    readOnlyTold_ = true;
    prompter_.tell(kReadOnlyCellar);
}

bool BottleEditor::refusedAsReadOnly() {
    if (showReplacedCellar()) return true;
    if (!data_.isReadOnly()) return false;
    prompter_.tell(kReadOnlyCellar);
    return true;
}

}  // namespace vt::app
