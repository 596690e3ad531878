#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "platform/FileOps.h"
#include "platform/Prompter.h"
#include "platform/RemovableDrive.h"

namespace vt::maintenance {

using platform::DiskCondition;

// The two operations that meet disk trouble with Retry and Cancel.
enum class DiskColumn { Backup, DriveRestore };

// One row of the disk error table.
struct DiskErrorRow {
    DiskCondition condition;
    int number;
    QString message;   // as the user's program has always said it, naming drive A:
    bool retryCancel;  // Retry and Cancel; otherwise one OK button and the operation goes on
    bool inBackup;
    bool inDriveRestore;
};

const QList<DiskErrorRow>& diskErrorTable();

// The row that meets the condition in the column; nothing for a condition the column does
// not handle, which ends the operation without a message.
std::optional<DiskErrorRow> diskErrorRow(DiskCondition condition, DiskColumn column);

// The row's message for the drive in use: where the drive is a folder rather than A:,
// the message names that folder.
QString diskErrorMessage(const DiskErrorRow& row, const platform::RemovableDrive& drive);

// How a step under the disk error table ended.
enum class StepEnd {
    Done,       // the step succeeded, at once or after a Retry
    Told,       // the step failed with a condition the user is told of; no later step runs
    Cancelled,  // the user chose Cancel: no later step runs
    Stopped,    // a failure outside the table: the operation ends with no message
};

struct StepResult {
    StepEnd end = StepEnd::Done;
    platform::FileStatus failure;  // the last failure, for Stopped (and Told, Cancelled)
};

// Asks the user whether to try the failed step again: true for Retry, false for Cancel.
using AskRetry = std::function<bool(const QString& message)>;
// Tells the user a notice with an OK button.
using Tell = std::function<void(const QString& message)>;

// Runs one step of a backup or a restore from the drive, meeting each failure through
// the disk error table: Retry runs the same step again from its start.
StepResult runDiskStep(DiskColumn column, const platform::RemovableDrive& drive,
                       const std::function<platform::FileStatus()>& step, const AskRetry& askRetry,
                       const Tell& tell);

// The same, asking through message boxes: Retry and Cancel, no icon.
StepResult runDiskStep(DiskColumn column, const platform::RemovableDrive& drive,
                       const std::function<platform::FileStatus()>& step,
                       platform::Prompter& prompter);

}  // namespace vt::maintenance
