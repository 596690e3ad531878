#pragma once

#include <QString>
#include <optional>

namespace vt::data {

// The path of a file in a folder: the folder text with its blanks trimmed, one separator
// and the name; no second separator where the folder already ends in one ('\' or '/'),
// as a drive's root does. The separator is the one the folder is written with
// ("C:\Cellar" joins with '\', "/opt/cellar" with '/'), else the platform's. An empty
// folder gives the bare name.
QString joinProgramPath(const QString& folder, const QString& fileName);

// A folder named on a command line, in a form that joinProgramPath takes exactly as it is:
// the join trims blanks around a folder text, so a name that begins or ends with a blank or
// a line break gets a "./" in front or a "/" behind. "A " is the folder "A ", never "A".
// Every command and the window take their FOLDER through it.
QString exactFolder(const QString& folder);

// Whether anything at all stands at the path: a file, a folder, or a link, one that
// points nowhere included. What exists in any form is never taken for a missing file,
// so that nothing the program did not make is replaced or removed.
bool existsInAnyForm(const QString& path);

// The path of the file of that name in the folder, the name matched without regard to
// case (the program spells Wine.mdb and wine.mdb alike); where no such file exists, the
// joined path with the name as given, for a file yet to be made. An exact match wins
// over other spellings.
QString findProgramFile(const QString& folder, const QString& fileName);

// How the program's files are laid out; fixed when the program is built and installed,
// never guessed from the permissions of a folder.
enum class Layout {
    Portable,   // the folder of the executable holds the program's files and the cellar's
    Installed,  // read-only files in a shared folder, the cellar's in the user's data folder
};

// What the layout rule needs to know of the running program and its user.
struct LayoutInputs {
    Layout layout = Layout::Portable;
    QString executableFolder;
    QString installedSharedFolder;  // where an installed program's read-only files lie
    QString chosenFolder;           // a cellar folder named on the command line; empty if none
    QString xdgDataHome;            // $XDG_DATA_HOME as set; empty when unset
    QString home;                   // the user's home folder
};

// The user's data folder for Vintrove: $XDG_DATA_HOME/Vintrove, or
// ~/.local/share/Vintrove when the variable is unset or not an absolute path (a relative
// one is to be ignored, as the XDG base directory rules say).
QString userDataFolder(const QString& xdgDataHome, const QString& home);

// Whether a file is one of the program's read-only files (report definitions, the help,
// the sounds), which lie in the shared folder; every other file is the cellar's.
bool isSharedFile(const QString& fileName);

// The folders of the program's files: the shared folder of its read-only files and the
// cellar folder of Wine.mdb, Wine.ini, the compacted, backup and kept copies and the help's
// search index. A portable program has one folder for both.
class ProgramFolder {
public:
    ProgramFolder();  // the portable folder of the running executable
    explicit ProgramFolder(QString path);
    ProgramFolder(QString sharedPath, QString cellarPath);

    // The one layout rule: the folders for the given layout, user and command line.
    static ProgramFolder fromLayout(const LayoutInputs& inputs);
    // The running program's folders, in the layout it was installed with.
    static ProgramFolder ofRunningProgram(const QString& chosenFolder = {});
    // The layout of the running program: installed when the install rules laid their
    // marker in the shared folder beside it, else portable.
    static Layout runningLayout();
    static LayoutInputs runningInputs(const QString& chosenFolder);

    // The cellar folder, which every message about the cellar's files names; a folder that
    // begins or ends with a blank is kept in its exactFolder form.
    const QString& path() const { return cellarPath_; }
    const QString& sharedPath() const { return sharedPath_; }
    // The path of the named file in the folder it belongs to.
    QString file(const QString& name) const;

private:
    QString sharedPath_;
    QString cellarPath_;
};

// The file the install rules lay in the shared folder to mark an installed layout.
inline const QString kInstalledLayoutMarker = QStringLiteral("installed-layout");

// Makes the cellar folder of an installed program with the user's permissions, readable
// by the user alone; an error message when it cannot be made.
std::optional<QString> makeCellarFolder(const QString& path);

}  // namespace vt::data
