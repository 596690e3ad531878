/*
 * Resolves where the program's files lie. It joins folder texts with file names, finds a file
 * whatever the case of its name, and decides the shared and cellar folders. runningInputs gathers
 * facts about the executable and the environment, fromLayout turns them into a ProgramFolder, and
 * file() picks a folder by the name's suffix before findProgramFile looks inside it. Folders are
 * stored in exactFolder form when a ProgramFolder is built, so the later joins, which trim blanks,
 * keep a leading or trailing blank.
 */
#include "data/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace vt::data {
namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The separator the folder text is written with: its last one, else the platform's.
QChar separatorOf(const QString& folder) {
    // Scans backwards so the last separator decides: "C:\Cellar/sub" joins with '/'.
    for (qsizetype i = folder.size() - 1; i >= 0; --i) {
        if (isSeparator(folder.at(i))) {
            return folder.at(i);
        }
    }
    return QDir::separator();
}

}  // namespace

QString joinProgramPath(const QString& folder, const QString& fileName) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        return fileName;
    }
    // A root such as "/" or "C:\" already ends in a separator, so none is added.
    if (isSeparator(trimmed.back())) {
        return trimmed + fileName;
    }
    return trimmed + separatorOf(trimmed) + fileName;
}

QString exactFolder(const QString& folder) {
    QString exact = folder;
    // Only texts with a blank at either end change: "A " becomes "A /" and " A" becomes "./ A".
    // Trimming then finds nothing to remove, and joinProgramPath gives "A /name".
    if (exact.isEmpty() || exact == exact.trimmed()) return exact;
    if (exact.back().isSpace()) exact += QLatin1Char('/');
    if (exact.front().isSpace()) exact.prepend(QStringLiteral("./"));
    return exact;
}

bool existsInAnyForm(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString findProgramFile(const QString& folder, const QString& fileName) {
    const QString exact = joinProgramPath(folder, fileName);
    // The name as given is tried first, so an exact match wins over every other spelling.
    if (existsInAnyForm(exact)) {
        return exact;
    }
    const QDir dir(folder.trimmed());
    // System takes in links that point nowhere; folders count as well, so that no other
    // spelling of a name is taken for a missing file.
    const QStringList names = dir.entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    // The first case-insensitive match in the listing's name order is taken when several spellings
    // exist.
    for (const QString& name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return joinProgramPath(folder, name);
        }
    }
    return exact;
}

QString userDataFolder(const QString& xdgDataHome, const QString& home) {
    // A relative or empty XDG_DATA_HOME is ignored and the fallback under home is used.
    const QString base = QDir::isAbsolutePath(xdgDataHome)
                             ? xdgDataHome
                             : joinProgramPath(home, QStringLiteral(".local/share"));
    return joinProgramPath(base, QStringLiteral("Vintrove"));
}

bool isSharedFile(const QString& fileName) {
    static const QStringList sharedSuffixes{QStringLiteral("rpt"), QStringLiteral("wav"),
                                            QStringLiteral("hlp"), QStringLiteral("qhc"),
                                            QStringLiteral("qch")};
    // The suffix is what follows the last dot, compared regardless of case: "Wine.RPT" goes to the
    // shared folder, "Wine.mdb" to the cellar's.
    return sharedSuffixes.contains(QFileInfo(fileName).suffix(), Qt::CaseInsensitive);
}

// The one-folder constructors delegate so that the shared and cellar paths are the same folder.
ProgramFolder::ProgramFolder() : ProgramFolder(QCoreApplication::applicationDirPath()) {}

ProgramFolder::ProgramFolder(QString path) : ProgramFolder(path, path) {}

ProgramFolder::ProgramFolder(QString sharedPath, QString cellarPath)
    : sharedPath_(exactFolder(sharedPath)), cellarPath_(exactFolder(cellarPath)) {}

ProgramFolder ProgramFolder::fromLayout(const LayoutInputs& inputs) {
    const bool installed = inputs.layout == Layout::Installed;
    // The shared folder depends only on the layout; a chosen folder overrides the cellar in either
    // layout.
    QString shared = installed ? inputs.installedSharedFolder : inputs.executableFolder;
    QString cellar = inputs.chosenFolder;
    if (cellar.isEmpty()) {
        cellar =
            installed ? userDataFolder(inputs.xdgDataHome, inputs.home) : inputs.executableFolder;
    }
    return ProgramFolder(std::move(shared), std::move(cellar));
}

LayoutInputs ProgramFolder::runningInputs(const QString& chosenFolder) {
    LayoutInputs inputs;
    inputs.executableFolder = QCoreApplication::applicationDirPath();
    // The install rules give the shared folder's place relative to the executable's, so an
    // installed tree can be moved as a whole (a staging folder, another prefix).
    inputs.installedSharedFolder =
        QDir::cleanPath(inputs.executableFolder + QStringLiteral("/" VINTROVE_SHARED_FROM_BIN));
    // Only the marker file's existence decides the layout.
    inputs.layout =
        QFileInfo::exists(joinProgramPath(inputs.installedSharedFolder, kInstalledLayoutMarker))
            ? Layout::Installed
            : Layout::Portable;
    inputs.chosenFolder = chosenFolder;
    inputs.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    inputs.home = QDir::homePath();
    return inputs;
}

Layout ProgramFolder::runningLayout() {
    return runningInputs({}).layout;
}

ProgramFolder ProgramFolder::ofRunningProgram(const QString& chosenFolder) {
    return fromLayout(runningInputs(chosenFolder));
}

QString ProgramFolder::file(const QString& name) const {
    return findProgramFile(isSharedFile(name) ? sharedPath_ : cellarPath_, name);
}

std::optional<QString> makeCellarFolder(const QString& path) {
    // An existing folder is left with its permissions; only a newly made one is restricted below.
    if (QFileInfo(path).isDir()) return std::nullopt;
    if (!QDir().mkpath(path)) {
        return QStringLiteral("The folder %1 for your cellar could not be made.").arg(path);
    }
    // The cellar is private: other users of the machine do not read it.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return std::nullopt;
}

}  // namespace vt::data
