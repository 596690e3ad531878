#pragma once

#include <QLocale>
#include <QString>
#include <Qt>

namespace vt::platform {
class Prompter;
}

namespace vt::find {

// What the search dialog and the view options need besides the main window's data
// control: message boxes, and the settings file where the view is kept.
struct DialogContext {
    platform::Prompter* prompter = nullptr;
    QString settingsFile;           // Wine.ini in the program folder
    QLocale locale = QLocale::c();  // the form in which numbers are typed, as in the main window
};

// Both dialogs float above the other windows with a caption and a close box, and no
// minimize or maximize button.
inline constexpr Qt::WindowFlags kOnTopDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
    Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace vt::find
