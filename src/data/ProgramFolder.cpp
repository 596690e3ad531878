#include "data/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <utility>

namespace vt::data {
namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The separator the folder text is written with: its last one, else the platform's.
QChar separatorOf(const QString& folder) {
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
    if (isSeparator(trimmed.back())) {
        return trimmed + fileName;
    }
    return trimmed + separatorOf(trimmed) + fileName;
}

bool existsInAnyForm(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString findProgramFile(const QString& folder, const QString& fileName) {
    const QString exact = joinProgramPath(folder, fileName);
    if (existsInAnyForm(exact)) {
        return exact;
    }
    const QDir dir(folder.trimmed());
    // System takes in links that point nowhere; folders count as well, so that no other
    // spelling of a name is taken for a missing file.
    const QStringList names = dir.entryList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return joinProgramPath(folder, name);
        }
    }
    return exact;
}

ProgramFolder::ProgramFolder() : path_(QCoreApplication::applicationDirPath()) {}

ProgramFolder::ProgramFolder(QString path) : path_(std::move(path)) {}

QString ProgramFolder::file(const QString& name) const {
    return findProgramFile(path_, name);
}

}  // namespace vt::data
