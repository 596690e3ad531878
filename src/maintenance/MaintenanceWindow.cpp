/*
 * Builds and runs the maintenance window. Four picture buttons start compaction, repair, backup
 * and restore of the cellar file, Exit leaves, and outside Windows a sixth button picks the backup
 * folder. load closes the main window, and closeEvent brings it back, with mainWindowClosed_
 * making sure that happens once. Backup and drive restore pass each file step through diskStep,
 * which runs it under the disk error table and, on any end but success, resets the status line and
 * pointer in endAfterDiskTrouble. The drive folder is read from the settings file each time, so a
 * chosen or forgotten folder counts from the next step.
 */
#include "maintenance/MaintenanceWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "assets/Pictures.h"
#include "data/Cellar.h"
#include "data/CellarFiles.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"
#include "maintenance/DriveChooser.h"
#include "platform/FileOps.h"
#include "platform/Prompter.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

namespace vt::maintenance {

using platform::Buttons;
using platform::FileStatus;
using platform::Icon;
using platform::RemovableDrive;
using platform::twipsRect;

namespace {

// The window's client area in twips, inside its fixed single border and title bar.
constexpr int kClientWidth = 7800;
constexpr int kClientHeight = 3960;
// The picture buttons share one size and top; buildWindow spaces the four of them evenly across
// the client width.
constexpr int kPictureWidth = 1545;
constexpr int kPictureHeight = 1590;
constexpr int kPictureTop = 1080;
// Exit is centred: (7800 - 3210) / 2 = 2295 twips from the left, so its right edge is at 5505.
constexpr int kExitWidth = 3210;
constexpr int kExitHeight = 600;
constexpr int kExitTop = 3210;
// The backup folder's button stands right of Exit, in the corner, as a lesser choice.
constexpr int kFolderWidth = 1800;
// With these the folder button starts at 7800 - 1800 - 120 = 5880, clear of Exit's right edge at
// 5505, and it shares Exit's top and height.
constexpr int kFolderMargin = 120;
constexpr qreal kFolderPoints = 8.25;
constexpr qreal kTitlePoints = 15.6;
constexpr qreal kStatusPoints = 12;
constexpr qreal kCaptionPoints = 9.75;

const QString kEntryCaption = QStringLiteral("Vintrove Maintenance");
// %1 is the folder the user chose. This is told when RememberDrive fails, and the folder is still
// used for the operation at hand.
const QString kDriveNotKept = QStringLiteral(
    "The folder '%1' could not be kept in Wine.ini, so you will be asked for it again next "
    "time.");
const QString kFolderTip = QStringLiteral("Chooses the folder your backups are copied to");
const QString kFolderTipWithFolder =
    QStringLiteral("Chooses the folder your backups are copied to, now '%1'");
// Each of these is appended to a system failure message, so each begins with a space.
const QString kKeptAfterBackupFailure = QStringLiteral(" Your previous backup has been kept.");
const QString kKeptAfterCopyFailure =
    QStringLiteral(" The backup in the program folder has been kept.");
const QString kKeptAfterRestoreFailure = QStringLiteral(" Your database has not been changed.");

// Both title lines are centred across the full client width and are 420 twips high; only their
// text and top differ.
QLabel* titleLine(QWidget* parent, const QString& name, const QString& text, int top) {
    auto label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(platform::designFont(kTitlePoints));
    label->setGeometry(twipsRect(0, top, kClientWidth, 420));
    return label;
}

}  // namespace

MaintenanceWindow::MaintenanceWindow(const MaintenanceContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      context_(context) {
    setObjectName(QStringLiteral("frmMaint"));
    // Qt deletes the window once it is closed, so no pointer to it may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kEntryCaption);
    setWindowIcon(QIcon(assets::iconPicturePath()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    // Fixed in twips to match the layout constants, so the user cannot resize the window.
    setFixedSize(platform::twipsSize(kClientWidth, kClientHeight));
    buildWindow();
}

// ---- Building the window --------------------------------------------------------------

void MaintenanceWindow::buildWindow() {
    Label2 = titleLine(this, QStringLiteral("Label2"), QStringLiteral("Quillmoor Vintrove"), 120);
    Label1 = titleLine(this, QStringLiteral("Label1"),
                       QStringLiteral("Database Maintenance Options"), 540);

    // Four pictures and five equal gaps fill the width: (7800 - 4 × 1545) / 5 = 324, which puts
    // the buttons at 324, 2193, 4062 and 5931 twips.
    const int gap = (kClientWidth - 4 * kPictureWidth) / 5;
    SSCommand1 = addPictureButton(
        QStringLiteral("SSCommand1"), QStringLiteral("Compact DataBase"),
        QStringLiteral("Removes empty space from your database. This occurs from deleting "
                       "bottles from your cellar"),
        assets::compactPicturePath(), gap);
    SSCommand2 = addPictureButton(
        QStringLiteral("SSCommand2"), QStringLiteral("Repair Database"),
        QStringLiteral("This should be done to insure your data is in tip top condition"),
        assets::repairPicturePath(), 2 * gap + kPictureWidth);
    SSCommand3 = addPictureButton(
        QStringLiteral("SSCommand3"), QStringLiteral("Back Up Database"),
        QStringLiteral("This creates a copy of your database at this moment. You should do this "
                       "each time you add or remove bottles from your cellar."),
        assets::backupPicturePath(), 3 * gap + 2 * kPictureWidth);
    SSCommand5 =
        addPictureButton(QStringLiteral("SSCommand5"), QStringLiteral("Restore Database"),
                         QStringLiteral("This restores your database from your most recent backup"),
                         assets::restorePicturePath(), 4 * gap + 3 * kPictureWidth);

    // The red status line over the white window; setStatus fills it in and shows it.
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(platform::designFont(kStatusPoints));
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Label3->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    Label3->setGeometry(twipsRect(0, 2760, kClientWidth, 390));

    SSCommand4 = new platform::SSCommand(QStringLiteral("Exit Maintenance Procedures"), this);
    SSCommand4->setObjectName(QStringLiteral("SSCommand4"));
    SSCommand4->setFont(platform::designFont(kCaptionPoints));
    SSCommand4->setGeometry(
        twipsRect((kClientWidth - kExitWidth) / 2, kExitTop, kExitWidth, kExitHeight));
    SSCommand4->setWaveFile(context_.folder.file(data::kButtonSound));
    SSCommand4->setSoundPlayer(context_.sounds);

#ifndef Q_OS_WIN
    // Drive A: is fixed; elsewhere the remembered folder can be changed at any time.
    SSCommand6 = new platform::SSCommand(QStringLiteral("Backup Folder..."), this);
    SSCommand6->setObjectName(QStringLiteral("SSCommand6"));
    SSCommand6->setFont(platform::designFont(kFolderPoints));
    SSCommand6->setGeometry(twipsRect(kClientWidth - kFolderWidth - kFolderMargin, kExitTop,
                                      kFolderWidth, kExitHeight));
    SSCommand6->setWaveFile(context_.folder.file(data::kButtonSound));
    SSCommand6->setSoundPlayer(context_.sounds);
    // Sets the tool tip from the remembered folder now, so it is right before the first click.
    showBackupFolder();
    connect(SSCommand6, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand6_Click);
#endif

    // SSCommand6 is connected only where it was built; these five exist on every platform.
    connect(SSCommand1, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand2_Click);
    connect(SSCommand3, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand3_Click);
    connect(SSCommand4, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand4_Click);
    connect(SSCommand5, &QPushButton::clicked, this, &MaintenanceWindow::SSCommand5_Click);
}

platform::SSCommand* MaintenanceWindow::addPictureButton(const QString& name,
                                                         const QString& caption,
                                                         const QString& toolTip,
                                                         const QString& picture, int left) {
    // Every picture button gets the same caption font, button sound and sound player; only the
    // name, caption, tip, picture and left edge differ.
    auto button = new platform::SSCommand(caption, this);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setPicture(picture);
    button->setFont(platform::designFont(kCaptionPoints));
    button->setGeometry(twipsRect(left, kPictureTop, kPictureWidth, kPictureHeight));
    button->setWaveFile(context_.folder.file(data::kButtonSound));
    button->setSoundPlayer(context_.sounds);
    return button;
}

// ---- Opening and closing --------------------------------------------------------------

void MaintenanceWindow::load() {
    // Shown before the host is asked to close the main window, so this window is on screen while
    // the host's closing rules run.
    centreOnScreen();
    show();
    // When the host refuses, close() runs closeEvent with the flag false, so the main window is
    // not reloaded and this window is deleted.
    mainWindowClosed_ = context_.host->closeMainWindow();
    // The main window still holds the cellar open: no work on the file can start.
    if (!mainWindowClosed_) close();
}

void MaintenanceWindow::centreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, the window stays where the system placed it.
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Centres the whole frame, title bar included, within the available area, which leaves out
    // task bars.
    move(available.left() + (available.width() - frameGeometry().width()) / 2,
         available.top() + (available.height() - frameGeometry().height()) / 2);
}

bool MaintenanceWindow::event(QEvent* event) {
    // Each time the window becomes active, focus goes back to Exit.
    if (event->type() == QEvent::WindowActivate) SSCommand4->setFocus();
    return QWidget::event(event);
}

// Whichever way the window closes, the main window comes back.
void MaintenanceWindow::closeEvent(QCloseEvent* event) {
    // The flag is cleared before loadMainWindow. If the main window's start-up closes this window,
    // the nested closeEvent then finds it false and does not load the main window a second time.
    if (mainWindowClosed_) {
        mainWindowClosed_ = false;
        context_.host->loadMainWindow();
    }
    event->accept();
}

void MaintenanceWindow::SSCommand4_Click() {
    SSCommand4->playWave();
    // Clearing the flag first keeps the closeEvent that follows from loading the main window
    // again.
    if (mainWindowClosed_) {
        mainWindowClosed_ = false;
        context_.host->loadMainWindow();  // its start-up closes this window
    }
    // The main window's start-up may already have closed this window, so close runs only if it is
    // still visible.
    if (isVisible()) close();
}

QString MaintenanceWindow::statusText() const {
    // clearStatus leaves the label visible but empty, so this gives "" both after clearStatus and
    // after the label is hidden.
    return Label3->isVisible() ? Label3->text() : QString();
}

// ---- Compaction and repair ------------------------------------------------------------

void MaintenanceWindow::SSCommand1_Click() {
    SSCommand1->playWave();
    // Compaction shows a status line while it runs and clears it only after every message has been
    // told.
    setStatus(kCompactingStatus);
    const CareOutcome outcome = CompactCellarDatabase(context_.folder.path(), *context_.files);
    showOutcome(outcome.notices, outcome.message);
    clearStatus();
}

void MaintenanceWindow::SSCommand2_Click() {
    SSCommand2->playWave();
    const CareOutcome outcome = RepairCellarDatabase(context_.folder.path(), *context_.files);
    showOutcome(outcome.notices, outcome.message);
}

// What the operation found and dealt with on the way comes before how it ended.
void MaintenanceWindow::showOutcome(const QStringList& notices, const QString& message) {
    // Each notice gets its own message box, in the order the operation gave them, before the
    // closing message.
    for (const QString& notice : notices) context_.prompter->tell(notice);
    context_.prompter->tell(message);
}

// ---- Backup ---------------------------------------------------------------------------

void MaintenanceWindow::SSCommand3_Click() {
    SSCommand3->playWave();
    const QString folder = context_.folder.path();
    setStatus(kBackingUpStatus);
    // The backup is written in the program folder. The remembered drive is read only to word the
    // table's messages, and no folder dialog opens here.
    if (!diskStep(
            DiskColumn::Backup, RememberedDrive(settingsPath()),
            [&] { return WriteBackup(folder, *context_.files); }, kKeptAfterBackupFailure)) {
        return;
    }
    // The status stays up while the user is asked whether to copy the backup to the drive, and it
    // is cleared whatever the answer.
    const bool copy = context_.prompter->ask(backedUpQuestion(folder), Buttons::YesNo,
                                             Icon::None) == platform::Answer::Yes;
    clearStatus();
    if (copy) copyBackupToDrive();
}

void MaintenanceWindow::copyBackupToDrive() {
    // May open the folder dialog when no drive is remembered; cancelling it ends the copy with no
    // message.
    const std::optional<RemovableDrive> drive = removableDrive();
    if (!drive) return;
    // Availability is checked first, with the normal pointer and no copying status, so Retry and
    // Cancel on a missing drive come before any work starts.
    if (!diskStep(
            DiskColumn::Backup, *drive, [&] { return drive->checkAvailable(*context_.files); },
            kKeptAfterCopyFailure)) {
        return;
    }
    setStatus(copyingStatus(*drive));
    setHourglass(true);
    // If this step fails, the hourglass stays on until endAfterDiskTrouble turns it off.
    if (!diskStep(
            DiskColumn::Backup, *drive,
            [&] { return CopyBackupToDrive(context_.folder.path(), *drive, *context_.files); },
            kKeptAfterCopyFailure)) {
        return;
    }
    // The success message is told while the status and hourglass are still up; both are cleared
    // only after it is dismissed.
    context_.prompter->tell(copiedMessage(*drive));
    clearStatus();
    setHourglass(false);
}

// ---- Restore --------------------------------------------------------------------------

void MaintenanceWindow::SSCommand5_Click() {
    SSCommand5->playWave();
    // Yes restores from the drive; No restores from the backup kept in the program folder.
    if (context_.prompter->askYesNo(kFromDriveQuestion, Icon::Question)) {
        RestoreFromFloppy();
        return;
    }
    restoreFromProgramFolder();
}

void MaintenanceWindow::restoreFromProgramFolder() {
    const QString folder = context_.folder.path();
    // Without a backup file the restore ends here, before any question is asked.
    if (!backupExists(folder, *context_.files)) {
        context_.prompter->tell(kNoBackupMessage);
        return;
    }
    const QString backup = backupPath(folder);
    // A date that cannot be read becomes empty text in the question and in the final message.
    const QString date = fileDate(*context_.files, backup, context_.locale).value_or(QString());
    // Any answer other than Yes ends the restore with the database unchanged.
    if (context_.prompter->ask(restoreQuestion(date), Buttons::YesNoDefaultNo, Icon::Question) !=
        platform::Answer::Yes) {
        return;
    }
    setStatus(kRestoringStatus);
    QStringList notices;
    const FileStatus failure =
        RestoreCellarFrom(folder, backup, *context_.files, &notices, context_.foreignCellars);
    // On failure the status is cleared before the messages, and the failure text gets
    // kKeptAfterRestoreFailure added; on success the status is cleared only after them.
    if (failure) {
        clearStatus();
        showOutcome(notices, failure->message + kKeptAfterRestoreFailure);
        return;
    }
    showOutcome(notices, restoredMessage(date));
    clearStatus();
}

void MaintenanceWindow::RestoreFromFloppy() {
    const std::optional<RemovableDrive> drive = removableDrive();
    if (!drive) return;
    const QString folder = context_.folder.path();
    DriveRestoreDates dates;
    // Reading the dates is a disk step of its own, so a missing disk meets Retry before the user
    // is asked to confirm. Each Retry fills in the dates again.
    if (!diskStep(
            DiskColumn::DriveRestore, *drive,
            [&] {
                return ReadDriveRestoreDates(folder, *drive, context_.locale, dates,
                                             *context_.files);
            },
            kKeptAfterRestoreFailure)) {
        return;
    }
    // The question carries both dates, the cellar's and the drive backup's; any answer other than
    // Yes ends the restore.
    if (context_.prompter->ask(driveRestoreQuestion(dates.cellarDate, dates.backupDate),
                               Buttons::YesNoDefaultNo, Icon::None) != platform::Answer::Yes) {
        return;
    }
    setStatus(kDriveRestoringStatus);
    QStringList notices;
    // The notices live outside the step, so they are still there when the step fails.
    const bool restored = diskStep(
        DiskColumn::DriveRestore, *drive,
        [&] {
            return RestoreCellarFrom(folder, driveBackupPath(*drive), *context_.files, &notices,
                                     context_.foreignCellars);
        },
        kKeptAfterRestoreFailure);
    // By this point endAfterDiskTrouble has cleared the status and told any Stopped failure, so
    // these notices come after the failure message.
    if (!restored) {
        // A leftover copy set aside or put back before the drive failed is still told.
        for (const QString& notice : notices) context_.prompter->tell(notice);
        return;
    }
    showOutcome(notices, driveRestoredMessage(folder, dates.backupDate));
    // Hidden rather than cleared; statusText gives "" either way.
    Label3->hide();
}

// ---- The removable drive and the disk error table -------------------------------------

// The remembered drive, or a folder the user chooses now and that is remembered for the
// next time; nothing when the user cancels the choice.
std::optional<RemovableDrive> MaintenanceWindow::removableDrive() {
    // Read from the settings file each time, so a folder forgotten after a failure is asked for
    // again here.
    const RemovableDrive remembered = RememberedDrive(settingsPath());
    if (remembered.isChosen()) return remembered;
    const std::optional<QString> folder = chooseBackupFolder();
    if (!folder) return std::nullopt;
    return RemovableDrive(*folder);
}

// The folder the user chooses, remembered for the next time; nothing when cancelled.
std::optional<QString> MaintenanceWindow::chooseBackupFolder() {
    const std::optional<QString> folder = context_.drives->chooseDriveFolder(this);
    // A blank or whitespace-only folder counts as a cancel and is not remembered.
    if (!folder || folder->trimmed().isEmpty()) return std::nullopt;
    // If the folder cannot be saved, the user is told, but the folder is still returned and used
    // for this operation.
    if (!RememberDrive(settingsPath(), *folder))
        context_.prompter->tell(kDriveNotKept.arg(*folder));
    showBackupFolder();
    return folder;
}

// Another folder for the backups, kept for the next backup and restore from the drive.
void MaintenanceWindow::SSCommand6_Click() {
    // The chosen folder matters here only through what chooseBackupFolder remembers and shows in
    // the tool tip.
    SSCommand6->playWave();
    (void)chooseBackupFolder();
}

void MaintenanceWindow::showBackupFolder() {
    // SSCommand6 exists only outside Windows, yet this is called from the folder-choice and
    // failure paths on every platform.
    if (!SSCommand6) return;
    const RemovableDrive remembered = RememberedDrive(settingsPath());
    SSCommand6->setToolTip(remembered.isChosen() ? kFolderTipWithFolder.arg(remembered.folder())
                                                 : kFolderTip);
}

bool MaintenanceWindow::diskStep(DiskColumn column, const RemovableDrive& drive,
                                 const std::function<FileStatus()>& step,
                                 const QString& whatIsKept) {
    // All asking and telling inside the step goes through the context's prompter.
    const StepResult result = runDiskStep(column, drive, step, *context_.prompter);
    if (result.end == StepEnd::Done) return true;
    endAfterDiskTrouble(result, drive, whatIsKept);
    return false;
}

// Every way a step can fail ends the operation with the status line cleared and the
// pointer as usual. A failure the table has no message for is told in the system's words;
// one that could never work again on its own (a drive folder gone) is forgotten, so the
// next backup or restore asks for the folder afresh.
void MaintenanceWindow::endAfterDiskTrouble(const StepResult& result, const RemovableDrive& drive,
                                            const QString& whatIsKept) {
    clearStatus();
    setHourglass(false);
    // Only Stopped needs a message here: runDiskStep has already told a Told failure, and
    // Cancelled was the user's own choice. A backup failure outside the table, for example, reads
    // as the system message followed by " Your previous backup has been kept."
    if (result.end == StepEnd::Stopped && result.failure) {
        context_.prompter->tell(result.failure->message + whatIsKept);
    }
    // A Cancel on an unavailable folder other than A: forgets the folder and refreshes the tool
    // tip; drive A: is never forgotten.
    if (result.end == StepEnd::Cancelled && result.failure &&
        result.failure->condition == platform::DiskCondition::Unavailable && !drive.isDriveA()) {
        ForgetDrive(settingsPath());
        showBackupFolder();
    }
}

// ---- Status line and pointer ----------------------------------------------------------

// Painted at once: the operation that follows holds up the event loop until it ends.
void MaintenanceWindow::setStatus(const QString& text) {
    Label3->setText(text);
    // Shown as well as filled in, because RestoreFromFloppy hides the label when it finishes.
    Label3->show();
    Label3->repaint();
}

void MaintenanceWindow::clearStatus() {
    // Clears the text only; the label stays visible and empty.
    Label3->clear();
}

void MaintenanceWindow::setHourglass(bool on) {
    if (on) {
        setCursor(Qt::WaitCursor);
    } else {
        // Returns to the inherited pointer rather than setting an arrow.
        unsetCursor();
    }
}

QString MaintenanceWindow::settingsPath() const {
    // The settings file is worked out from the program folder on every call; nothing here keeps
    // it.
    return data::CellarFiles::resolve(context_.folder.path()).settings;
}

}  // namespace vt::maintenance
