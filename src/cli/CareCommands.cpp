// vintrove-cli check, compact, repair, backup and restore: care of the cellar file from
// scripts (a nightly backup, a check after a crash), through the very operations the
// maintenance window runs.

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/StandardOutput.h"
#include "exchange/JetCellar.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"

namespace vt::cli {
namespace {

namespace care = vt::maintenance;

// refuseWithUsage prints this whenever the arguments match none of the shapes runCare accepts.
const char kCareUsage[] =
    "usage: vintrove-cli check FOLDER\n"
    "       vintrove-cli compact FOLDER\n"
    "       vintrove-cli repair FOLDER\n"
    "       vintrove-cli backup FOLDER [--to DIR]\n"
    "       vintrove-cli restore FOLDER --from FILE\n";

void say(const QString& text) {
    printLine(text);
}

// A cellar folder must be there: nothing is ever made in a folder named by a slip.
bool folderIsThere(const QString& folder) {
    // This is checked before any operation runs, so a mistyped folder ends in a refusal rather
    // than a new file.
    return QFileInfo(folder).isDir();
}

int refuseMissingFolder(const QString& folder) {
    return refuse(QStringLiteral("The folder '%1' does not exist.").arg(folder));
}

int check(const QString& folder) {
    // A missing database is a refusal. A found one prints its message and then each problem
    // indented by two spaces, and any unsound result exits kFellShort.
    const care::CheckOutcome outcome = care::CheckCellarDatabase(folder);
    if (!outcome.found) return refuse(outcome.message);
    say(outcome.message);
    for (const QString& problem : outcome.problems) say(QStringLiteral("  ") + problem);
    return outcome.sound ? kDone : kFellShort;
}

int report(const care::CareOutcome& outcome) {
    // Notices print even when the operation failed, before the refusal, and trimming keeps each
    // one to its text without surrounding whitespace.
    for (const QString& notice : outcome.notices) say(notice.trimmed());
    if (!outcome.succeeded) return refuse(outcome.message);
    say(outcome.message.trimmed());
    return kDone;
}

int backup(const QString& folder, const std::optional<QString>& drive) {
    // A FileStatus that tests true carries an error, so the copy to a drive is tried only after
    // the folder backup is written.
    if (platform::FileStatus status = care::WriteBackup(folder)) return refuse(status->message);
    say(QStringLiteral("Your database has been backed up to '%1'.").arg(care::backupPath(folder)));
    if (!drive) return kDone;
    const platform::RemovableDrive target(*drive);
    if (platform::FileStatus status = care::CopyBackupToDrive(folder, target)) {
        // The backup in the folder is written; only the copy is missing, so this is no refusal.
        std::fprintf(stderr,
                     "vintrove-cli: The backup could not be copied to '%s': %s Any backup "
                     "already there has not been changed.\n",
                     drive->toLocal8Bit().constData(), status->message.toLocal8Bit().constData());
        return kFellShort;
    }
    say(care::copiedMessage(target).trimmed() + QLatin1Char('\''));
    return kDone;
}

int restore(const QString& folder, const QString& source) {
    if (platform::FileStatus status = care::RestoreCellarFrom(
            folder, source, platform::systemFileOps(), nullptr, &exchange::jetCellarFormat())) {
        return refuse(status->message + QStringLiteral(" Your database has not been changed."));
    }
    say(QStringLiteral("Your database has been restored from '%1'.").arg(source));
    return kDone;
}

int runCare(const QStringList& arguments) {
    const QString& command = arguments[0];
    // Every command, including restore, works on exactFolder of the second argument.
    const QString folder = exactFolder(arguments[1]);
    if (command == QLatin1String("check") && arguments.size() == 2) return check(folder);
    if (command == QLatin1String("compact") && arguments.size() == 2) {
        return report(care::CompactCellarDatabase(folder));
    }
    if (command == QLatin1String("repair") && arguments.size() == 2) {
        const care::CareOutcome outcome = care::RepairCellarDatabase(folder);
        const int status = report(outcome);
        // A repair that succeeded but lost bottles exits kFellShort, so a script notices the loss.
        return status == kDone && outcome.bottlesLost ? kFellShort : status;
    }
    if (command == QLatin1String("backup") && arguments.size() == 2) return backup(folder, {});
    // backup takes either the folder alone or --to with a non-empty directory; any other count or
    // flag falls through to the usage.
    if (command == QLatin1String("backup") && arguments.size() == 4 &&
        arguments[2] == QLatin1String("--to") && !arguments[3].isEmpty()) {
        return backup(folder, arguments[3]);
    }
    if (command == QLatin1String("restore") && arguments.size() == 4 &&
        arguments[2] == QLatin1String("--from") && !arguments[3].isEmpty()) {
        // The source is made absolute, so the success message names the full path.
        return restore(folder, QFileInfo(arguments[3]).absoluteFilePath());
    }
    return refuseWithUsage(kCareUsage);
}

}  // namespace

bool isCareCommand(const QString& command) {
    static const QStringList commands{QStringLiteral("check"), QStringLiteral("compact"),
                                      QStringLiteral("repair"), QStringLiteral("backup"),
                                      QStringLiteral("restore")};
    return commands.contains(command);
}

int careCommand(const QStringList& arguments) {
    // With fewer than two arguments no folder was given, and checking first keeps arguments[1] in
    // range.
    if (arguments.size() < 2) return refuseWithUsage(kCareUsage);
    // Existence is tested on exactFolder, but the refusal quotes the folder as the user typed it.
    if (!folderIsThere(exactFolder(arguments[1]))) return refuseMissingFolder(arguments[1]);
    return runCare(arguments);
}

}  // namespace vt::cli
