#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <utility>

#include "db/Error.h"
#include "db/Sqlite.h"

namespace vt::exchange {
struct RowProblem;
}

// What the commands that read and write files (export, import, history) share: their
// options, the opening of the cellar of a folder, and the lines they say.
namespace vt::cli {

// Options of the form --name VALUE and flags --name, among the positional arguments.
struct Options {
    QStringList positional;
    QList<std::pair<QString, QString>> valued;
    QStringList flags;
    bool bad = false;  // an option the command does not take
};

Options readOptions(const QStringList& arguments, const QStringList& valuedNames,
                    const QStringList& flagNames);
// The value of the option given last, or `otherwise` when it is not given.
QString lastValue(const Options& options, const QString& name, const QString& otherwise = {});

// The cellar of a folder, opened as the command needs it; an error names what is wrong.
db::Status openCellar(const QString& folder, db::Database& cellar, db::Database::OpenMode mode);

// A line on `stream` in the locale's encoding.
void tell(FILE* stream, const QString& text);
// The rows with problems on standard error, one a line, and how many more were not listed.
void listProblems(const std::vector<exchange::RowProblem>& problems, qint64 rowsWithProblems);

}  // namespace vt::cli
