/*
 * Maps each disk failure to the table row that says how backup and restore from the drive deal
 * with it, and runs a failing step through that table until it succeeds, is refused or ends.
 * runDiskStep looks up each failure with diskErrorRow and gets its words from diskErrorMessage.
 * The Prompter overload only turns message boxes into the retry and notice callbacks.
 */
#include "maintenance/DiskErrors.h"

namespace vt::maintenance {

const QList<DiskErrorRow>& diskErrorTable() {
    // Built once, on the first call, and shared by every lookup. Each condition appears in one row
    // only. WriteProtected is the one row outside the DriveRestore column, so a restore that meets
    // it ends as Stopped.
    static const QList<DiskErrorRow> table = {
        {DiskCondition::InvalidCall, 5, QStringLiteral("Something Terrible Happened."), false, true,
         true},
        {DiskCondition::BadName, 52,
         QStringLiteral("There is no backup file on this disk, or the disk is not inserted. "
                        "Please insert another disk and try again"),
         true, true, true},
        {DiskCondition::NotFound, 53,
         QStringLiteral(
             "There is no backup file on this disk. Please insert another disk and try again"),
         true, true, true},
        {DiskCondition::DiskFull, 61,
         QStringLiteral("The disk you have inserted is full, please blank disk"), true, true, true},
        {DiskCondition::Unavailable, 68,
         QStringLiteral("The A drive is unavailable, be sure it is operating and you have a "
                        "disk installed"),
         true, true, true},
        {DiskCondition::WriteProtected, 70,
         QStringLiteral("This disk is write protected. Please insert a disk and back up again"),
         true, true, false},
        {DiskCondition::NotReady, 71,
         QStringLiteral("There is no disk in the drive. Please insert a disk and back up again"),
         true, true, true},
    };
    return table;
}

std::optional<DiskErrorRow> diskErrorRow(DiskCondition condition, DiskColumn column) {
    for (const DiskErrorRow& row : diskErrorTable()) {
        if (row.condition != condition) continue;
        const bool inColumn = column == DiskColumn::Backup ? row.inBackup : row.inDriveRestore;
        if (inColumn) return row;
    }
    return std::nullopt;
}

QString diskErrorMessage(const DiskErrorRow& row, const platform::RemovableDrive& drive) {
    // Only Unavailable on a drive other than A: is reworded, naming the drive by displayName.
    // Every other row, and Unavailable on A:, keeps the table's text.
    if (row.condition != DiskCondition::Unavailable || drive.isDriveA()) return row.message;
    return QStringLiteral(
               "The drive '%1' is unavailable, be sure it is operating and you have "
               "a disk installed")
        .arg(drive.displayName());
}

StepResult runDiskStep(DiskColumn column, const platform::RemovableDrive& drive,
                       const std::function<platform::FileStatus()>& step, const AskRetry& askRetry,
                       const Tell& tell) {
    // Loops until the step succeeds or the user stops it. Each Retry calls step again from its
    // start, with no limit on how many times.
    for (;;) {
        platform::FileStatus failure = step();
        if (!failure) return {StepEnd::Done, {}};
        const std::optional<DiskErrorRow> row = diskErrorRow(failure->condition, column);
        // A failure with no row in this column returns at once, with no message; the caller
        // decides what to say.
        if (!row) return {StepEnd::Stopped, failure};
        const QString message = diskErrorMessage(*row, drive);
        // InvalidCall is the only row without Retry and Cancel, so it alone ends as Told, after
        // one notice.
        if (!row->retryCancel) {
            tell(message);
            return {StepEnd::Told, failure};
        }
        if (!askRetry(message)) return {StepEnd::Cancelled, failure};
    }
}

StepResult runDiskStep(DiskColumn column, const platform::RemovableDrive& drive,
                       const std::function<platform::FileStatus()>& step,
                       platform::Prompter& prompter) {
    return runDiskStep(
        column, drive, step,
        [&prompter](const QString& message) {
            // Any answer other than Retry counts as Cancel.
            return prompter.ask(message, platform::Buttons::RetryCancel, platform::Icon::None) ==
                   platform::Answer::Retry;
        },
        [&prompter](const QString& message) { prompter.tell(message); });
}

}  // namespace vt::maintenance
