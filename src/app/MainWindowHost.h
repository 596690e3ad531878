#pragma once

namespace vt::app {

// What the main window asks of the program around it: the splash window, and the other
// windows it closes when it closes itself.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual void showSplash() = 0;
    // Closes and releases the splash window; harmless when there is none.
    virtual void releaseSplash() = 0;
    virtual void closeMaintenanceWindow() = 0;
    // Opens the maintenance window, which closes the main window while it is open.
    virtual void openMaintenanceWindow() = 0;
    // Closes the program's other windows (About, summary, search, reports, view options).
    virtual void closeOtherWindows() = 0;
};

// The property that marks a window of the program whose closing returns the user to the
// main window, which then shows the first bottle of its view again. Message boxes do not
// carry it.
inline constexpr char kProgramFormProperty[] = "vintroveForm";

}  // namespace vt::app
