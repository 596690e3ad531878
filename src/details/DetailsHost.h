#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vt::platform {
class Prompter;
}

namespace vt::details {

// What the details window asks of the main window. The window never reaches into the main
// window itself: it reads and writes the cellar file on connections of its own.
class DetailsHost {
public:
    virtual ~DetailsHost() = default;
    // The bottle the main window shows; nothing while a new bottle is being entered.
    virtual std::optional<qint64> shownBottleId() const = 0;
    // That bottle as the window's title names it.
    virtual QString shownBottleName() const = 0;
};

// Asks for picture files to add; an empty list when the user chose none.
using PictureFileChooser = std::function<QStringList(QWidget* parent)>;

// What the details window needs from the program around it.
struct DetailsContext {
    platform::Prompter* prompter = nullptr;
    DetailsHost* host = nullptr;
    QString cellarPath;    // Wine.mdb, opened for each read or write and closed again
    QString settingsFile;  // Wine.ini, where the window keeps its place
    QLocale locale = QLocale::c();
    PictureFileChooser chooseFiles;  // the desktop's file chooser when not given
};

}  // namespace vt::details
