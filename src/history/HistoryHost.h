#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace vt::platform {
class Prompter;
}

namespace vt::history {

// What the history window asks of the main window. The window never reaches into the main
// window itself: it reads and writes the cellar file on connections of its own.
class HistoryHost {
public:
    virtual ~HistoryHost() = default;
    // The bottle the main window shows; nothing while a new bottle is being entered.
    virtual std::optional<qint64> shownBottleId() const = 0;
    // That bottle as the "This Bottle" filter names it.
    virtual QString shownBottleName() const = 0;
    // Makes that bottle the main window's. False when it could not be: the user kept the
    // changes of the bottle on show, or the bottle is gone.
    virtual bool showBottle(qint64 bottleId) = 0;
    // Bottles went back on hand: the main window reads that bottle again.
    virtual void bottlesPutBack(qint64 bottleId) = 0;
};

// What the history window needs from the program around it.
struct HistoryContext {
    platform::Prompter* prompter = nullptr;
    HistoryHost* host = nullptr;
    QString cellarPath;             // Wine.mdb, opened for each read or write and closed again
    QString settingsFile;           // Wine.ini, where the window keeps its place
    QLocale locale = QLocale::c();  // numbers and dates as the main window shows them
};

}  // namespace vt::history
