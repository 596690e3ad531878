#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSvgRenderer>
#include <QTest>
#include <functional>

#include "CareFixture.h"
#include "data/Settings.h"
#include "maintenance/Backup.h"
#include "maintenance/CellarCare.h"
#include "maintenance/DriveChooser.h"
#include "maintenance/MaintenanceWindow.h"
#include "platform/Threed.h"
#include "support/FaultyFileOps.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedPrompter.h"

namespace vt::test {
namespace {

namespace care = vt::maintenance;
using Answer = platform::Answer;
using Condition = platform::DiskCondition;

// Records, with every message, what the window showed at that moment: its status line and
// its pointer; and runs a chosen action as a message appears (a disk put in, say).
class WatchingPrompter : public ScriptedPrompter {
public:
    // The status and pointer are read before onAsk runs and before the answer is given, so each
    // entry shows the window as it was while that message stood open. onAsk can change the world
    // at that point, by making a folder or arming a failure, and the operation's next step sees
    // the change.
    Answer ask(const QString& text, Buttons buttons, Icon icon) override {
        // Nothing is recorded before openWindow sets the pointer, or after the window is gone,
        // since a QPointer reads null once its object is destroyed.
        if (window) {
            statuses << window->statusText();
            hourglass << (window->cursor().shape() == Qt::WaitCursor);
        }
        if (onAsk) onAsk(text);
        return ScriptedPrompter::ask(text, buttons, icon);
    }
    QPointer<care::MaintenanceWindow> window;
    // Once the window is set, statuses and hourglass each gain one entry per message, so entry i
    // belongs to the i-th text.
    QStringList statuses;
    QList<bool> hourglass;
    std::function<void(const QString&)> onAsk;
};

// An empty folder stands for a choice the user cancelled. asked counts the calls, which shows
// whether a remembered folder was used instead of asking.
class ScriptedDriveChooser : public care::DriveChooser {
public:
    std::optional<QString> chooseDriveFolder(QWidget*) override {
        ++asked;
        return folder;
    }
    std::optional<QString> folder;
    int asked = 0;
};

// Returning false from closeMainWindow is how a test makes the main window refuse to close. loaded
// counts each time the main window is brought back.
class RecordingHost : public care::MaintenanceHost {
public:
    bool closeMainWindow() override {
        ++closed;
        return closes;
    }
    void loadMainWindow() override { ++loaded; }
    bool closes = true;
    int closed = 0;
    int loaded = 0;
};

class MaintenanceWindowTest : public CareTest {
protected:
    // Each test starts from a cellar of 30 bottles.
    void SetUp() override { makeCellar(30); }
    // window is a QPointer, so once the window has deleted itself this deletes null, which does
    // nothing.
    void TearDown() override { delete window; }

    // The locale is fixed to US English, so dates and messages can be compared with fixed text.
    // prompter.window is set before load(), so messages shown while loading are recorded too;
    // load() is also where the host is asked to close the main window.
    void openWindow() {
        care::MaintenanceContext context;
        context.folder = data::ProgramFolder(folder.path());
        context.prompter = &prompter;
        context.sounds = &sounds;
        context.files = &files;
        context.drives = &chooser;
        context.host = &host;
        context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        window = new care::MaintenanceWindow(context);
        prompter.window = window;
        window->load();
    }
    // A failed ASSERT here returns only from this helper, so the test goes on after a button that
    // could not be found.
    void click(const char* name) {
        auto button = window->findChild<platform::SSCommand*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The date text of the file, made the way the window makes it, so it can fill expected
    // questions. It is empty when fileDate gives no date.
    QString date(const QString& path) {
        return care::fileDate(files, path, QLocale(QLocale::English, QLocale::UnitedStates))
            .value_or(QString());
    }
    QString settings() const { return file(data::kSettingsFile); }
    // Backs up and answers Yes to the copy; then the disk message, if any, gets `answer`.
    void backUpAndCopy(const std::optional<QString>& diskMessage = {}, Answer answer = Answer::Ok) {
        // Yes to the backed-up question asks for the copy to a drive. The disk message, when
        // given, is expected second, after that question.
        prompter.expect(care::backedUpQuestion(folder.path()), Answer::Yes);
        if (diskMessage) prompter.expect(*diskMessage, answer);
        // SSCommand3 is the Back Up button.
        click("SSCommand3");
    }

    WatchingPrompter prompter;
    RecordingSoundPlayer sounds;
    FaultyFileOps files;
    ScriptedDriveChooser chooser;
    RecordingHost host;
    QPointer<care::MaintenanceWindow> window;
    // A temporary folder that stands for the removable drive the backup is copied to.
    TempFolder stick;
};

TEST_F(MaintenanceWindowTest, ShowsItsTitlesPictureButtonsAndExitWithTheMainWindowClosed) {
    openWindow();
    EXPECT_EQ(window->objectName(), "frmMaint");
    EXPECT_EQ(window->windowTitle(), "Vintrove Maintenance");
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(window->findChild<QLabel*>("Label2")->text(), "Quillmoor Vintrove");
    EXPECT_EQ(window->findChild<QLabel*>("Label1")->text(), "Database Maintenance Options");
    const struct {
        const char* name;
        QString caption;
        QString tip;
    } buttons[] = {
        {"SSCommand1", "Compact DataBase",
         "Removes empty space from your database. This occurs from deleting bottles from your "
         "cellar"},
        {"SSCommand2", "Repair Database",
         "This should be done to insure your data is in tip top condition"},
        {"SSCommand3", "Back Up Database",
         "This creates a copy of your database at this moment. You should do this each time you "
         "add or remove bottles from your cellar."},
        {"SSCommand5", "Restore Database",
         "This restores your database from your most recent backup"},
    };
    // Starting below zero lets the first button sit at x 0 and still pass the left-to-right check.
    int lastLeft = -1;
    for (const auto& expected : buttons) {
        auto button = window->findChild<platform::SSCommand*>(expected.name);
        ASSERT_NE(button, nullptr) << expected.name;
        EXPECT_EQ(button->text(), expected.caption);
        EXPECT_EQ(button->toolTip(), expected.tip);
        // Each button's picture must be an SVG that the renderer accepts.
        EXPECT_TRUE(QSvgRenderer(button->picture()).isValid()) << expected.name;
        EXPECT_GT(button->x(), lastLeft) << "one row, left to right";
        lastLeft = button->x();
    }
    auto exit = window->findChild<platform::SSCommand*>("SSCommand4");
    EXPECT_EQ(exit->text(), "Exit Maintenance Procedures");
    EXPECT_TRUE(exit->toolTip().isEmpty());
    auto status = window->findChild<QLabel*>("Label3");
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The red status line lies below the row of buttons and above Exit.
    EXPECT_GT(status->y(), window->findChild<QWidget*>("SSCommand1")->geometry().bottom());
    EXPECT_LT(status->geometry().bottom(), exit->y());

    // Focus can only be checked once the window is really active, hence the wait.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(exit->hasFocus());
}

#ifndef Q_OS_WIN
// The remembered backup folder can be changed at any time, not only when it has gone.
TEST_F(MaintenanceWindowTest, TheBackupFolderButtonChangesTheRememberedFolder) {
    TempFolder before;
    ASSERT_TRUE(care::RememberDrive(settings(), before.path()));
    openWindow();
    auto button = window->findChild<platform::SSCommand*>("SSCommand6");
    ASSERT_NE(button, nullptr);
    auto exit = window->findChild<QWidget*>("SSCommand4");
    EXPECT_EQ(button->text(), "Backup Folder...");
    EXPECT_EQ(button->toolTip(),
              "Chooses the folder your backups are copied to, now '" + before.path() + "'");
    // The folder button sits on Exit's row, to its right, and inside the window.
    EXPECT_GT(button->x(), exit->geometry().right()) << "right of Exit";
    EXPECT_EQ(button->y(), exit->y());
    EXPECT_LE(button->geometry().right(), window->width());

    // chooser.folder is still empty here, so this choice is cancelled.
    click("SSCommand6");  // cancelled: the folder stays
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(care::RememberedDrive(settings()).folder(), before.path());

    chooser.folder = stick.path();
    click("SSCommand6");
    EXPECT_EQ(care::RememberedDrive(settings()).folder(), stick.path());
    EXPECT_TRUE(button->toolTip().endsWith("now '" + stick.path() + "'"));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // Each of the two clicks plays a sound, the cancelled one as well.
    EXPECT_EQ(sounds.played().size(), 2);

    // The next copy goes to the new folder without asking.
    backUpAndCopy();
    // The count stays at 2: the backup goes to the remembered folder without asking again.
    EXPECT_EQ(chooser.asked, 2);
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), original);
}
#endif

TEST_F(MaintenanceWindowTest, MaintenanceDoesNotOpenWhileTheMainWindowRefusesToClose) {
    // The host refuses, so the window must not appear and the main window is never reloaded.
    host.closes = false;
    openWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.loaded, 0) << "the main window never went";
}

TEST_F(MaintenanceWindowTest, ExitButtonAndCloseBoxBothBringTheMainWindowBack) {
    openWindow();
    click("SSCommand4");
    EXPECT_EQ(host.loaded, 1);
    // Exit plays its push sound and brings the main window back.
    EXPECT_EQ(sounds.played(), QStringList{file("butpush.wav")});
    // Processing events lets the deletion the window posted for itself run, which nulls the
    // QPointer.
    QTest::qWait(0);
    EXPECT_TRUE(window.isNull());

    // The earlier window is gone, so openWindow starts a fresh one; its close box must bring the
    // main window back a second time.
    openWindow();
    window->close();
    EXPECT_EQ(host.loaded, 2);
}

TEST_F(MaintenanceWindowTest, CompactionAndRepairTellTheirMessagesAndKeepEveryBottle) {
    // Deleting bottles 21 to 30 leaves empty space for the compaction to remove.
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 20"));
    const QStringList kept = bottlesIn(cellar());
    openWindow();
    click("SSCommand1");
    EXPECT_EQ(prompter.texts(), QStringList{care::kCompactedMessage});
    // The compacting status shows only while its message is open; it is cleared afterwards.
    EXPECT_EQ(prompter.statuses, QStringList{care::kCompactingStatus});
    EXPECT_EQ(window->statusText(), "");
    EXPECT_EQ(bottlesIn(cellar()), kept);
    // Only the cellar is left, with no working copy from the compaction.
    EXPECT_EQ(filesInFolder(), QStringList{"Wine.mdb"});

    click("SSCommand2");
    EXPECT_EQ(prompter.lastText(), care::kRepairedMessage);
    // By the time the repair message shows, the status line is already empty.
    EXPECT_EQ(prompter.statuses.last(), "") << "repair writes no status";
    // One sound for each of the two clicks.
    EXPECT_EQ(sounds.played().size(), 2);
    EXPECT_EQ(bottlesIn(cellar()), kept);
}

TEST_F(MaintenanceWindowTest, NoticesOfAnEarlierFailureComeBeforeTheMessage) {
    // A copy named wineT.mdb beside the cellar stands as what an earlier compaction left behind.
    ASSERT_TRUE(QFile::copy(cellar(), file("wineT.mdb")));
    openWindow();
    click("SSCommand1");
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts()[0].contains("left by an earlier compaction"));
    EXPECT_EQ(prompter.texts()[1], care::kCompactedMessage);
}

TEST_F(MaintenanceWindowTest, BackupAnsweredNoStaysInTheProgramFolder) {
    openWindow();
    // No keeps the backup in the program folder, so the chooser is never asked.
    prompter.expect(care::backedUpQuestion(folder.path()), Answer::No);
    click("SSCommand3");
    EXPECT_EQ(prompter.icons(), QList<platform::Icon>{platform::Icon::None});
    EXPECT_EQ(prompter.statuses, QStringList{care::kBackingUpStatus});
    EXPECT_EQ(window->statusText(), "");
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
    EXPECT_EQ(chooser.asked, 0);
}

TEST_F(MaintenanceWindowTest, BackupToAChosenFolderIsCopiedAndTheFolderRemembered) {
    // The chooser hands back the stick, since no folder is remembered yet.
    chooser.folder = stick.path();
    openWindow();
    backUpAndCopy();
    const care::RemovableDrive drive(stick.path());
    EXPECT_EQ(prompter.lastText(), care::copiedMessage(drive));
    EXPECT_EQ(prompter.statuses.last(), care::copyingStatus(drive));
    // The hourglass was showing when the copied message appeared.
    EXPECT_TRUE(prompter.hourglass.last());
    EXPECT_EQ(window->statusText(), "");
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(bottlesIn(stick.filePath("winebak.mdb")), original);
    EXPECT_EQ(data::ReadIniValue(settings(), "Backup", "Drive"), stick.path());

    // The second backup uses the folder remembered from the first.
    backUpAndCopy();  // the remembered folder: no second choice
    EXPECT_EQ(chooser.asked, 1);
}

// With chooser.folder empty, the choice is cancelled: the program folder's backup stays, no
// message follows the question, and no drive is written to the settings.
TEST_F(MaintenanceWindowTest, CancelledFolderChoiceCancelsTheCopy) {
    openWindow();
    backUpAndCopy();
    EXPECT_EQ(chooser.asked, 1);
    EXPECT_EQ(prompter.texts().size(), 1) << "nothing after the question";
    EXPECT_TRUE(QFile::exists(file("winebak.mdb")));
    EXPECT_TRUE(data::ReadIniValue(settings(), "Backup", "Drive").isEmpty());
}

TEST_F(MaintenanceWindowTest, AFolderNotThereIsUnavailableUntilItIsThere) {
    // The remembered folder does not exist yet.
    const QString gone = stick.filePath("usb");
    ASSERT_TRUE(care::RememberDrive(settings(), gone));
    openWindow();
    const QString unavailable = QStringLiteral(
                                    "The drive '%1' is unavailable, be sure it is operating and "
                                    "you have a disk installed")
                                    .arg(gone);
    // The folder appears while the unavailable message is open, so Retry finds it there.
    prompter.onAsk = [&](const QString& text) {
        if (text == unavailable) QDir().mkpath(gone);
    };
    backUpAndCopy(unavailable, Answer::Retry);
    // Entry 1 is the second message, the unavailable one, which offers Retry and Cancel.
    EXPECT_EQ(prompter.buttons()[1], platform::Buttons::RetryCancel);
    EXPECT_EQ(prompter.lastText(), care::copiedMessage(care::RemovableDrive(gone)));
    EXPECT_EQ(bottlesIn(QDir(gone).filePath("winebak.mdb")), original);
}

TEST_F(MaintenanceWindowTest, CancelAtAMissingFolderForgetsItForTheNextTime) {
    // Cancel at the unavailable message must clear this remembered folder and keep the backup in
    // the program folder.
    ASSERT_TRUE(care::RememberDrive(settings(), stick.filePath("usb")));
    openWindow();
    backUpAndCopy(QStringLiteral("The drive '%1' is unavailable, be sure it is operating and "
                                 "you have a disk installed")
                      .arg(stick.filePath("usb")),
                  Answer::Cancel);
    EXPECT_EQ(window->statusText(), "");
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
    EXPECT_TRUE(data::ReadIniValue(settings(), "Backup", "Drive").isEmpty());
}

// The copy to the drive fails with each condition of the table; Retry after the trouble is
// mended completes it, Cancel leaves the program folder's backup and the drive as they were.
TEST_F(MaintenanceWindowTest, DiskTroubleDuringTheCopyOffersRetryAndCancel) {
    const struct {
        Condition condition;
        QString message;
    } cases[] = {
        {Condition::DiskFull, "The disk you have inserted is full, please blank disk"},
        {Condition::WriteProtected,
         "This disk is write protected. Please insert a disk and back up again"},
        {Condition::NotReady,
         "There is no disk in the drive. Please insert a disk and back up again"},
    };
    // Every case copies to the stick, so the chooser is never asked.
    ASSERT_TRUE(care::RememberDrive(settings(), stick.path()));
    openWindow();
    // All six cases run in one window, one after another.
    for (const auto& trouble : cases) {
        for (const Answer answer : {Answer::Retry, Answer::Cancel}) {
            SCOPED_TRACE(trouble.message.toStdString() +
                         (answer == Answer::Retry ? " Retry" : " Cancel"));
            // The stick's backup from the round before is removed, so the check below sees only
            // this round's copy.
            QFile::remove(stick.filePath("winebak.mdb"));
            prompter.clear();
            prompter.statuses.clear();
            // The failure is armed only when the question shows, counting from the changing calls
            // made so far. The work done before the question is then untouched, and the failure
            // falls on the copy that follows Yes.
            prompter.onAsk = [&](const QString& text) {
                if (text == care::backedUpQuestion(folder.path())) {
                    files.failCalls(files.changingCalls() + 1, 1, trouble.condition);
                }
            };
            backUpAndCopy(trouble.message, answer);
            EXPECT_EQ(prompter.buttons()[1], platform::Buttons::RetryCancel);
            EXPECT_EQ(prompter.icons()[1], platform::Icon::None);
            EXPECT_EQ(window->statusText(), "");
            EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
            EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
            // The messages are the question, the trouble and, after Retry, the copied message: 3
            // with Retry, 2 with Cancel.
            const bool copied = answer == Answer::Retry;
            EXPECT_EQ(QFile::exists(stick.filePath("winebak.mdb")), copied);
            EXPECT_EQ(prompter.texts().size(), copied ? 3 : 2);
        }
    }
}

// A failure the table has no message for is told in the system's words; error 5 is told
// as the table says, but a copy that did not happen is never reported as made.
TEST_F(MaintenanceWindowTest, FailuresOutsideRetryAndCancelEndTheCopyAndSaySo) {
    ASSERT_TRUE(care::RememberDrive(settings(), stick.path()));
    openWindow();
    // Other is told in the failing operation's own words; InvalidCall has the table's fixed
    // message.
    for (const Condition condition : {Condition::Other, Condition::InvalidCall}) {
        prompter.clear();
        prompter.onAsk = [&](const QString& text) {
            if (text == care::backedUpQuestion(folder.path())) {
                files.failCalls(files.changingCalls() + 1, 1, condition);
            }
        };
        backUpAndCopy();
        // The question and the failure only, with no copied message after it.
        ASSERT_EQ(prompter.texts().size(), 2);
        if (condition == Condition::InvalidCall) {
            EXPECT_EQ(prompter.texts()[1], "Something Terrible Happened.");
        } else {
            EXPECT_TRUE(prompter.texts()[1].startsWith("Injected failure of"));
            EXPECT_TRUE(
                prompter.texts()[1].endsWith("The backup in the program folder has been kept."));
        }
        EXPECT_EQ(window->statusText(), "");
        EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
        EXPECT_FALSE(QFile::exists(stick.filePath("winebak.mdb")));
        EXPECT_EQ(bottlesIn(file("winebak.mdb")), original);
    }
}

// An invalid call is told once, without Retry, and the restore ends with the cellar as it
// was: no later step runs.
TEST_F(MaintenanceWindowTest, AnInvalidCallDuringARestoreFromTheDriveIsToldAndEndsIt) {
    // Each set-up step is expected to report no error: a backup in the program folder, its copy on
    // the stick, and the stick remembered.
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    ASSERT_FALSE(care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path())));
    ASSERT_TRUE(care::RememberDrive(settings(), stick.path()));
    // The cellar is changed, so a restore that went ahead would show in its bottles.
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 10"));
    const QStringList changed = bottlesIn(cellar());
    openWindow();
    // Arming the failure at the replace question puts it on the restore's first changing call.
    prompter.onAsk = [&](const QString& text) {
        if (text.startsWith("Are you sure you want to replace your current database")) {
            files.failCalls(files.changingCalls() + 1, 1, Condition::InvalidCall);
        }
    };
    prompter.expect(care::kFromDriveQuestion, Answer::Yes);
    // The replace question, whose text carries dates, is answered through answer() rather than
    // through an expected text.
    prompter.answer(Answer::Yes);
    click("SSCommand5");
    // The drive question, the replace question, and the failure, which has only an Ok button.
    ASSERT_EQ(prompter.texts().size(), 3);
    EXPECT_EQ(prompter.texts()[2], "Something Terrible Happened.");
    EXPECT_EQ(prompter.buttons()[2], platform::Buttons::Ok);
    EXPECT_EQ(window->statusText(), "");
    EXPECT_EQ(bottlesIn(cellar()), changed);
}

TEST_F(MaintenanceWindowTest, RestoreFromTheProgramFolderAsksWithTheBackupDate) {
    openWindow();
    prompter.expect(care::kFromDriveQuestion, Answer::No);
    click("SSCommand5");
    // With no backup in the program folder, the restore stops at the no-backup message.
    EXPECT_EQ(prompter.texts(), (QStringList{care::kFromDriveQuestion, care::kNoBackupMessage}));

    ASSERT_FALSE(care::WriteBackup(folder.path()));
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet WHERE ID > 10"));
    const QStringList changed = bottlesIn(cellar());
    const QString backupDate = date(file("winebak.mdb"));
    prompter.clear();
    prompter.expect(care::kFromDriveQuestion, Answer::No);
    // No to the dated question leaves the changed cellar as it is.
    prompter.expect(care::restoreQuestion(backupDate), Answer::No);
    click("SSCommand5");
    EXPECT_EQ(bottlesIn(cellar()), changed);

    prompter.clear();
    prompter.statuses.clear();
    prompter.expect(care::kFromDriveQuestion, Answer::No);
    prompter.expect(care::restoreQuestion(backupDate), Answer::Yes);
    click("SSCommand5");
    EXPECT_EQ(prompter.lastText(), care::restoredMessage(backupDate));
    EXPECT_EQ(prompter.statuses.last(), care::kRestoringStatus);
    EXPECT_EQ(window->statusText(), "");
    EXPECT_EQ(bottlesIn(cellar()), original);
    // A restore leaves only the cellar and its backup, with no working copy.
    EXPECT_EQ(filesInFolder(), (QStringList{"Wine.mdb", "winebak.mdb"}));
}

TEST_F(MaintenanceWindowTest, RestoresTellWhatBecameOfACopyLeftByAnEarlierFailure) {
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    ASSERT_FALSE(care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path())));
    ASSERT_TRUE(care::RememberDrive(settings(), stick.path()));
    openWindow();
    const QString backupDate = date(file("winebak.mdb"));
    // Beside the cellar, the copy is set aside; with the cellar missing, it is put back.
    ASSERT_TRUE(QFile::copy(cellar(), file("wineT.mdb")));
    prompter.expect(care::kFromDriveQuestion, Answer::No);
    prompter.expect(care::restoreQuestion(backupDate), Answer::Yes);
    click("SSCommand5");
    ASSERT_EQ(prompter.texts().size(), 4);
    EXPECT_TRUE(prompter.texts()[2].startsWith("A copy of your database left by an earlier "))
        << prompter.texts()[2].toStdString();
    EXPECT_EQ(prompter.texts()[3], care::restoredMessage(backupDate));

    // Moving the cellar to wineT.mdb leaves the cellar missing, so this time the copy is put back.
    // The question then carries no date for the current cellar.
    ASSERT_TRUE(QFile::rename(cellar(), file("wineT.mdb")));
    prompter.clear();
    const QString stickDate = date(stick.filePath("winebak.mdb"));
    prompter.expect(care::kFromDriveQuestion, Answer::Yes);
    prompter.expect(care::driveRestoreQuestion("", stickDate), Answer::Yes);
    click("SSCommand5");
    ASSERT_EQ(prompter.texts().size(), 4);
    EXPECT_TRUE(prompter.texts()[2].startsWith("Your database was missing."))
        << prompter.texts()[2].toStdString();
    EXPECT_EQ(prompter.texts()[3], care::driveRestoredMessage(folder.path(), stickDate));
    EXPECT_EQ(bottlesIn(cellar()), original);
}

TEST_F(MaintenanceWindowTest, RestoreFromTheDriveWithoutABackupChangesNothing) {
    // The chooser gives the stick, which holds no backup, so the answer to the no-backup message
    // is Cancel.
    chooser.folder = stick.path();
    openWindow();
    const QByteArray before = bytesOf(cellar());
    prompter.expect(care::kFromDriveQuestion, Answer::Yes);
    prompter.expect(
        "There is no backup file on this disk. Please insert another disk and try again",
        Answer::Cancel);
    click("SSCommand5");
    EXPECT_EQ(prompter.texts().size(), 2);
    // The cellar's bytes are unchanged.
    EXPECT_EQ(bytesOf(cellar()), before);
    EXPECT_EQ(window->statusText(), "");
}

TEST_F(MaintenanceWindowTest, RestoreFromTheDriveAsksWithBothDatesAndReplacesTheCellar) {
    ASSERT_FALSE(care::WriteBackup(folder.path()));
    ASSERT_FALSE(care::CopyBackupToDrive(folder.path(), care::RemovableDrive(stick.path())));
    ASSERT_TRUE(care::RememberDrive(settings(), stick.path()));
    // With every bottle deleted, the restored cellar must hold all the original bottles again.
    runSql(cellar(), QStringLiteral("DELETE FROM cabernet"));
    openWindow();
    const QString backupDate = date(stick.filePath("winebak.mdb"));
    prompter.expect(care::kFromDriveQuestion, Answer::Yes);
    prompter.expect(care::driveRestoreQuestion(date(cellar()), backupDate), Answer::Yes);
    click("SSCommand5");
    EXPECT_EQ(prompter.lastText(), care::driveRestoredMessage(folder.path(), backupDate));
    EXPECT_EQ(prompter.statuses.last(), care::kDriveRestoringStatus);
    // After a restore from the drive, the status line is hidden.
    EXPECT_FALSE(window->findChild<QLabel*>("Label3")->isVisible());
    EXPECT_EQ(bottlesIn(cellar()), original);

    prompter.expect(care::backedUpQuestion(folder.path()), Answer::No);
    click("SSCommand3");
    // The next backup shows its status again, so the hidden line comes back when needed.
    EXPECT_EQ(prompter.statuses.last(), care::kBackingUpStatus) << "the status line is back";
}

}  // namespace
}  // namespace vt::test
