/*
 * Arguments are split once into positional ones, valued pairs and flags, which the commands then
 * query by name. Before a cellar is opened, the folder itself is checked, so a missing folder gets
 * the platform's message. Lines go out in the locale's encoding.
 */
#include "cli/CommandOptions.h"

#include "cli/Commands.h"
#include "data/CellarFiles.h"
#include "exchange/BottleImport.h"
#include "platform/FileOps.h"

namespace vt::cli {

Options readOptions(const QStringList& arguments, const QStringList& valuedNames,
                    const QStringList& flagNames) {
    Options options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Valued names are tried before flags; a valued name given last has no value, so it is a
        // flag only if listed as one, and otherwise is marked bad.
        if (valuedNames.contains(argument) && i + 1 < arguments.size()) {
            options.valued.append({argument, arguments[++i]});
        } else if (flagNames.contains(argument)) {
            options.flags << argument;
        } else if (argument.startsWith(QLatin1String("--"))) {
            options.bad = true;
        } else {
            options.positional << argument;
        }
    }
    return options;
}

QString lastValue(const Options& options, const QString& name, const QString& otherwise) {
    QString value = otherwise;
    // Every pair is visited so the later one wins: "--size 75cl --size 1.5l" gives "1.5l".
    for (const auto& [option, text] : options.valued) {
        if (option == name) value = text;
    }
    return value;
}

db::Status openCellar(const QString& folder, db::Database& cellar, db::Database::OpenMode mode) {
    // The folder is checked as given, and opened through exactFolder; a problem becomes an error
    // with code 1.
    if (const platform::FileStatus status = platform::requireFolder(folder)) {
        return db::Error{1, status->message};
    }
    return cellar.open(data::CellarFiles::resolve(exactFolder(folder)).cellar, mode);
}

void tell(FILE* stream, const QString& text) {
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

void listProblems(const std::vector<exchange::RowProblem>& problems, qint64 rowsWithProblems) {
    for (const exchange::RowProblem& problem : problems) {
        // A value is cut to its first 80 characters on the line.
        const QString where = problem.column.isEmpty()
                                  ? QStringLiteral("row %1").arg(problem.row)
                                  : QStringLiteral("row %1, %2 \"%3\"")
                                        .arg(problem.row)
                                        .arg(problem.column, problem.value.left(80));
        tell(stderr, QStringLiteral("%1: %2").arg(where, problem.what));
    }
    // When more rows had problems than were passed in, one closing line says so.
    if (rowsWithProblems > qint64(problems.size())) {
        tell(stderr, QStringLiteral("... and more problems, not listed"));
    }
}

}  // namespace vt::cli
