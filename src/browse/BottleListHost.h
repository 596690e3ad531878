#pragma once

#include <QLocale>
#include <QString>

namespace vt::platform {
class Prompter;
}

namespace vt::browse {

// What the bottle list asks of the main window besides its data control.
class BottleListHost {
public:
    virtual ~BottleListHost() = default;
    // Orders the main window's view by one cellar column, as the view options order it,
    // without keeping the order as the saved view. False when the view stayed as it was
    // (the bottle on show could not be left).
    virtual bool orderViewBy(const QString& column, bool descending) = 0;
    // Takes bottles of the main window's bottle out of the cellar, as its "Drink a Bottle..."
    // does.
    virtual void drinkShownBottle() = 0;
    // Opens the details window beside the main window on its bottle.
    virtual void openDetails() = 0;
};

// What the bottle list needs from the program around it.
struct BottleListContext {
    platform::Prompter* prompter = nullptr;
    BottleListHost* host = nullptr;
    QString settingsFile;           // Wine.ini in the program folder
    QLocale locale = QLocale::c();  // numbers and dates as the main window shows them
};

}  // namespace vt::browse
