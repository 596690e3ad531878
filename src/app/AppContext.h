#pragma once

#include <QLocale>

#include "data/CellarFiles.h"
#include "data/ProgramFolder.h"

namespace vt::platform {
class Clock;
class HelpEngine;
class Prompter;
class SoundPlayer;
}  // namespace vt::platform

namespace vt::app {

// What the windows get from the desktop; tests give them scripted stand-ins.
struct AppContext {
    data::ProgramFolder folder;
    // The files of the cellar folder, found where the program starts the folder.
    data::CellarFiles files;
    platform::Prompter* prompter = nullptr;
    platform::SoundPlayer* sounds = nullptr;
    const platform::Clock* clock = nullptr;
    platform::HelpEngine* help = nullptr;
    QLocale locale;
};

}  // namespace vt::app
