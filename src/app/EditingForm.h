#pragma once

namespace vt::app {

// How the main window lays itself out: a bottle on show, the notice of an empty cellar, or
// a new bottle being typed in.
enum class Layout { Browsing, EmptyCellar, NewBottle };

// The bottle's boxes as the editing workflow sees them: what it asks of the window that
// shows them, so that the workflow runs without widgets.
class EditingForm {
public:
    virtual ~EditingForm() = default;

    // Shows and enables the frames, buttons and menus of the layout.
    virtual void showLayout(Layout layout) = 0;
    // Puts the caret into the first box of a bottle.
    virtual void focusFirstField() = 0;
    virtual bool allFieldsEmpty() const = 0;
    virtual bool anyFieldChanged() const = 0;
    virtual void emptyFields() = 0;
    // Takes what the boxes show as the bottle's own: nothing in them is to be written.
    virtual void forgetFieldChanges() = 0;
    // The defaults a new bottle is stored with (no cost or stock reads as 0, no value as
    // the cost), and the totals they give.
    virtual void fillInNewBottle() = 0;
    // Readies a changed bottle for writing: an emptied rating is stored as 0, and the
    // totals follow the fields as they are written.
    virtual void completeChangedBottle() = 0;
};

}  // namespace vt::app
