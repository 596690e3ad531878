#pragma once

#include <QString>

namespace vt::data {

// The path of a file in a folder: the folder text with its blanks trimmed, one separator
// and the name; no second separator where the folder already ends in one ('\' or '/'),
// as a drive's root does. The separator is the one the folder is written with
// ("C:\Cellar" joins with '\', "/opt/cellar" with '/'), else the platform's. An empty
// folder gives the bare name.
QString joinProgramPath(const QString& folder, const QString& fileName);

// Whether anything at all stands at the path: a file, a folder, or a link, one that
// points nowhere included. What exists in any form is never taken for a missing file,
// so that nothing the program did not make is replaced or removed.
bool existsInAnyForm(const QString& path);

// The path of the file of that name in the folder, the name matched without regard to
// case (the program spells Wine.mdb and wine.mdb alike); where no such file exists, the
// joined path with the name as given, for a file yet to be made. An exact match wins
// over other spellings.
QString findProgramFile(const QString& folder, const QString& fileName);

// The program folder: the folder of the executable, where every file of the program lies.
class ProgramFolder {
public:
    ProgramFolder();  // the folder of the running executable
    explicit ProgramFolder(QString path);

    const QString& path() const { return path_; }
    QString file(const QString& name) const;

private:
    QString path_;
};

}  // namespace vt::data
