#pragma once

#include "data/ProgramFolder.h"
#include "extras/TransientWindow.h"

class QLabel;

namespace vt::platform {
class SoundPlayer;
}

namespace vt::extras {

// frmAbout: the product line beside the program's picture, on white, without a title bar.
class AboutWindow : public TransientWindow {
    Q_OBJECT

public:
    AboutWindow(const data::ProgramFolder& folder, platform::SoundPlayer* sounds,
                QWidget* mainWindow);

    // Shows the window centred on the main window and plays the opening sound; a sound
    // that cannot be played is left out.
    void load();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    data::ProgramFolder folder_;
    platform::SoundPlayer* sounds_;
    QWidget* Image1 = nullptr;
    QLabel* Label1 = nullptr;
};

}  // namespace vt::extras
