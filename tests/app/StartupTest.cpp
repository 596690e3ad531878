/*
 * Tests the main window's start-up and leaving through the MainWindowTest fixture: opening an
 * empty, missing, unreadable, linked or piped cellar file, how Wine.ini chooses the default view,
 * and the checks before the window closes. Messages land in the fixture's prompter and sounds in
 * its recorder, so tests read what was said and heard instead of seeing dialogs. Tests that open
 * the window several times close its data control and delete it before the next round, so each
 * round starts from fresh files. Two tests drive app::Program to check that the splash comes first
 * and is gone before any start-up message.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTimer>
#include <functional>

#include "MainWindowFixture.h"
#include "app/Program.h"
#include "app/SplashWindow.h"
#include "data/Cellar.h"
#include "platform/Threed.h"

namespace vt::test {
namespace {

// By Winery ascending Acacia comes first and Caymus second; descending, Caymus comes first.
// Acacia's year and type also make the status line in the menu-bar test.
const std::vector<Bottle> kTwoBottles = {
    {{"Winery", "Caymus"},
     {"Type", "Cabernet"},
     {"Year", "1990"},
     {"Cost", 30},
     {"value", 45},
     {"Stock", 2}},
    {{"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cost", 22},
     {"value", 25},
     {"Stock", 3}},
};

// The platform adds the display name to a caption only when one is set ("Search For A
// Bottle - Vintrove", then cut short); the program sets none, so it follows the name.
TEST(ProgramNameTest, CaptionsStandAsTheyAreWithNothingAdded) {
    // The name is saved and put back so the following tests see it unchanged.
    const QString before = QCoreApplication::applicationName();
    app::nameTheProgram();
    EXPECT_EQ(QCoreApplication::applicationName(), "Vintrove");
    QCoreApplication::setApplicationName("Another name");
    // With no display name set, Qt reports the application name, so captions follow whatever name
    // is in force.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Another name");
    QCoreApplication::setApplicationName(before);
}

TEST_F(MainWindowTest, FirstStartMakesAnEmptyCellarAndLaysOutTheEmptyWindow) {
    openWindow();
    EXPECT_TRUE(folder.exists("Wine.mdb"));
    // The cellar is created at first start, but no settings file is written.
    EXPECT_FALSE(folder.exists("Wine.ini"));
    EXPECT_EQ(bottleCount(), 0);
    EXPECT_EQ(window->windowTitle(), "Quillmoor Vintrove");
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::EmptyCellar);
    EXPECT_TRUE(widget("SSCommand1")->isVisible());
    EXPECT_EQ(find<QAbstractButton>("SSCommand1")->text(),
              "Your Vintrove is empty. Please click on new to stock your first bottle.");
    // The frames and labels for a bottle's details are hidden while the notice button stands in
    // their place.
    for (const char* frame : {"SSFrame5", "SSFrame6", "SSFrame7", "Label9", "Label21", "Label14"}) {
        EXPECT_FALSE(widget(frame)->isVisible()) << frame;
    }
    for (const char* button : {"cmdBack", "cmdForward", "cmdFind", "cmdPrint", "cmdDelete",
                               "cmdRefresh", "cmdSave", "cmdCancel"}) {
        EXPECT_FALSE(widget(button)->isEnabled()) << button;
    }
    EXPECT_TRUE(widget("cmdNew")->isEnabled());
    EXPECT_TRUE(widget("cmdExit")->isEnabled());
    EXPECT_FALSE(find<QMenu>("mnuSort")->menuAction()->isVisible());
    // Maintenance stays within reach, where a backup can be restored.
    EXPECT_TRUE(find<QMenu>("mnuMaintenance")->menuAction()->isVisible());
    EXPECT_TRUE(find<QMenu>("mnuMaintenance")->menuAction()->isEnabled());
    // The summary and count entries are hidden with no bottles to count.
    EXPECT_FALSE(action("mnuSummary")->isVisible());
    EXPECT_FALSE(action("mnuCount")->isVisible());
    EXPECT_FALSE(action("mnuViewPref")->isChecked());
    EXPECT_EQ(text("lblAge"), "Age");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(MainWindowTest, LoadBindsHelpAndTheCellarAndShowsTheFirstBottle) {
    makeCellar(kTwoBottles);
    openWindow();
    // One splash shown and one maintenance close, both counted by the host during load.
    EXPECT_EQ(host.splashShown, 1);
    EXPECT_EQ(host.maintenanceClosed, 1);
    EXPECT_EQ(help.owner(), window.data());
    EXPECT_EQ(help.helpFile(), folder.filePath("WINE.HLP"));
    EXPECT_EQ(window->dataControl().databaseName(), folder.filePath("Wine.mdb"));
    EXPECT_EQ(window->dataControl().recordSource(), "SELECT * FROM cabernet ORDER BY Winery Asc");
    EXPECT_EQ(text("txtWinery"), "Acacia");
    EXPECT_EQ(window->layout(), app::MainWindow::Layout::Browsing);
    EXPECT_FALSE(widget("cmdSave")->isEnabled());
    EXPECT_FALSE(widget("cmdCancel")->isEnabled());
    // Focus starts on Forward, ready to step to the next bottle.
    EXPECT_TRUE(widget("cmdForward")->hasFocus());
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Each case starts from a fresh cellar and settings file. Section and key names are matched
// without regard to case, blanks around them are trimmed, lines without '=' and ';' notes are
// skipped, and the view is used only when YesNo reads True, quotes removed. A saved Sort that
// fails to run falls back to Winery Asc with a data error, yet the option stays checked.
TEST_F(MainWindowTest, SettingsChooseTheView) {
    struct Case {
        const char* what;
        QByteArray ini;
        QString recordSource;
        bool checked;
        QStringList messages;
    };
    const QString byWineryDesc = "SELECT * FROM cabernet ORDER BY Winery Desc";
    const QString fallback = "SELECT * FROM cabernet ORDER BY Winery Asc";
    const QString dataError = "Data error event hit err:";
    // Cases that end in a data error keep checked true: the saved choice is still on, only its
    // query could not run.
    const Case cases[] = {
        {"saved and checked",
         "[DefaultView]\r\nYesNo=True\r\nSort=" + byWineryDesc.toLatin1() + "\r\n",
         byWineryDesc,
         true,
         {}},
        {"saved but unchecked",
         "[DefaultView]\r\nYesNo=False\r\nSort=" + byWineryDesc.toLatin1() + "\r\n",
         fallback,
         false,
         {}},
        {"keys without regard to case, blanks, junk",
         "junk line\n[defaultview]\n  yesno = True \n; note\nSORT= " + byWineryDesc.toLatin1() +
             "\n[Other]\nYesNo=False\n",
         byWineryDesc,
         true,
         {}},
        {"missing section", "[Other]\nYesNo=True\n", fallback, false, {}},
        {"empty YesNo",
         "[DefaultView]\nYesNo=\nSort=" + byWineryDesc.toLatin1() + "\n",
         fallback,
         false,
         {}},
        {"another word",
         "[DefaultView]\nYesNo=Yes\nSort=" + byWineryDesc.toLatin1() + "\n",
         fallback,
         false,
         {}},
        {"unreadable view",
         "[DefaultView]\nYesNo=True\nSort=SELECT * FROM cabernet ORDER\n",
         fallback,
         true,
         {dataError + "Syntax error"}},
        {"unknown column",
         "[DefaultView]\nYesNo=True\nSort=SELECT * FROM cabernet ORDER BY Vintage\n",
         fallback,
         true,
         {dataError + "Unknown column"}},
        {"smuggled SQL",
         "[DefaultView]\nYesNo=True\nSort=SELECT * FROM cabernet ORDER BY Winery; DROP TABLE "
         "cabernet\n",
         fallback,
         true,
         {dataError}},
        {"hand-edited in quotes",
         "[DefaultView]\r\nYesNo=\"True\"\r\nSort=\"" + byWineryDesc.toLatin1() + "\"\r\n",
         byWineryDesc,
         true,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go so one case's settings or cellar cannot leak into the next.
        QFile::remove(folder.filePath("Wine.ini"));
        QFile::remove(folder.filePath("Wine.mdb"));
        makeCellar(kTwoBottles);
        writeSettings(c.ini);
        prompter.clear();
        openWindow();
        EXPECT_EQ(window->dataControl().recordSource(), c.recordSource);
        EXPECT_EQ(action("mnuViewPref")->isChecked(), c.checked);
        // Descending puts Caymus first; every other outcome shows Acacia.
        EXPECT_EQ(text("txtWinery"), c.recordSource == byWineryDesc ? "Caymus" : "Acacia");
        // ASSERT so the indexed loop below never reads past the messages shown.
        ASSERT_EQ(prompter.texts().size(), c.messages.size())
            << prompter.texts().join('|').toStdString();
        for (int i = 0; i < c.messages.size(); ++i) {
            // Only the start is compared, since the database adds its own wording after it.
            EXPECT_TRUE(prompter.texts()[i].startsWith(c.messages[i]))
                << prompter.texts()[i].toStdString();
        }
        EXPECT_EQ(bottleCount(), 2);
        window->dataControl().close();
        // The window is deleted each round so the next openWindow builds a new one on the
        // rewritten files.
        delete window.data();
    }
}

// A pipe under the settings file's name would block the start for ever, and a huge file
// would fill the memory: the window says why the file is not used, goes on with the
// default view and never writes into that file.
TEST_F(MainWindowTest, SettingsFileThatCannotBeUsedIsReportedAndLeftAlone) {
    const QString iniPath = folder.filePath("Wine.ini");
    const QByteArray savedView =
        "[DefaultView]\r\nYesNo=True\r\nSort=SELECT * FROM cabernet ORDER BY Winery Desc\r\n";
    // Twice the 1 MB limit named in the message.
    const qint64 twoMegabytes = 2 * 1024 * 1024;
    struct Case {
        const char* what;
        std::function<bool()> make;
        QString why;
        bool regularFile;
    };
    const Case cases[] = {
        {"a pipe", [&] { return mkfifo(iniPath.toLocal8Bit().constData(), 0600) == 0; },
         "it is not a regular file", false},
        {"a 2 MB file",
         [&] {
             QFile file(iniPath);
             // resize pads with zero bytes after a valid saved view, so the file would give Winery
             // Desc if it were read at all.
             return file.open(QIODevice::WriteOnly) && file.write(savedView) > 0 &&
                    file.resize(twoMegabytes);
         },
         "it is larger than 1 MB, far more than a settings file holds", true},
    };
    makeCellar(kTwoBottles);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(iniPath);
        ASSERT_TRUE(c.make());
        prompter.clear();
        openWindow();
        ASSERT_EQ(prompter.texts().size(), 1) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(prompter.texts()[0],
                  "The settings file " + iniPath + " cannot be used: " + c.why +
                      ". Vintrove goes on with its default settings and will not change that "
                      "file, so settings you change now are not kept. To keep your settings "
                      "again, leave Vintrove, remove or replace that file, and start Vintrove "
                      "again.");
        EXPECT_EQ(prompter.icons()[0], platform::Icon::Exclamation);
        EXPECT_EQ(window->dataControl().recordSource(),
                  "SELECT * FROM cabernet ORDER BY Winery Asc");
        EXPECT_EQ(text("txtWinery"), "Acacia");
        // Toggling this option would normally save it; the file must come out untouched.
        action("mnuViewPref")->trigger();  // a setting changed now is not written
        const QFileInfo after(iniPath);
        EXPECT_EQ(after.isFile(), c.regularFile);
        // The pipe reports size 0; the large file must keep exactly its 2 MB.
        EXPECT_EQ(after.size(), c.regularFile ? twoMegabytes : 0);
        EXPECT_EQ(bottleCount(), 2);
        window->dataControl().close();
        delete window.data();
    }
}

TEST_F(MainWindowTest, MissingCellarBesideABackupIsReportedAndNothingIsCreated) {
    // Any one of these names beside a missing Wine.mdb stops a new cellar from being made;
    // winebak.MDB shows the match ignores case.
    for (const char* other : {"WineBak.mdb", "wineT.mdb", "winebak.MDB"}) {
        SCOPED_TRACE(other);
        ASSERT_TRUE(folder.write(other, "a backup"));
        prompter.clear();
        openWindow();
        ASSERT_EQ(prompter.texts().size(), 1);
        // One data error telling that the cellar could not be found.
        EXPECT_TRUE(prompter.texts()[0].startsWith("Data error event hit err:Couldn't find"));
        EXPECT_FALSE(folder.exists("Wine.mdb"));
        EXPECT_EQ(window->layout(), app::MainWindow::Layout::EmptyCellar);
        EXPECT_FALSE(widget("cmdNew")->isEnabled()) << "a bottle typed now could not be kept";
        EXPECT_TRUE(widget("cmdExit")->isEnabled());
        QAction* maintenance = find<QMenu>("mnuMaintenance")->menuAction();
        EXPECT_TRUE(maintenance->isVisible() && maintenance->isEnabled()) << "to restore";
        for (const char* entry : {"mnuCharts", "mnuImport"}) {
            prompter.clear();
            // If the entry opens a modal window, this zero-time timer fires inside its event loop
            // and closes it so trigger() returns.
            QTimer::singleShot(0, window, [] {
                if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            });
            action(entry)->trigger();
            EXPECT_EQ(prompter.texts(), QStringList({"No cellar database is open."})) << entry;
        }
        window->dataControl().close();
        delete window.data();
        // Only the next case's backup name may be present in the following round.
        QFile::remove(folder.filePath(other));
    }
}

TEST_F(MainWindowTest, CellarThatCannotBeMadeIsReportedOnce) {
    app::AppContext context = makeContext();
    // A folder that does not exist; the window is built and loaded directly instead of through
    // openWindow.
    context.folder = data::ProgramFolder(folder.filePath("no such folder"));
    window = new app::MainWindow(context, &host);
    window->load();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Data error event hit err:"));
    EXPECT_FALSE(widget("cmdNew")->isEnabled());
    // Loading must not create the folder to put a cellar in.
    EXPECT_FALSE(folder.exists("no such folder"));
}

TEST_F(MainWindowTest, CellarThatIsNotADatabaseIsReportedAndLeftAlone) {
    // 200 copies of a text line, large enough to be read as a file yet no database.
    const QByteArray junk = QByteArray("This is not a cellar.\n").repeated(200);
    ASSERT_TRUE(folder.write("Wine.mdb", junk));
    openWindow();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts()[0], "Data error event hit err:The file '" +
                                       folder.filePath("Wine.mdb") + "' is not a cellar database.");
    QFile file(folder.filePath("Wine.mdb"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must be byte-for-byte as written: nothing repaired or replaced.
    EXPECT_EQ(file.readAll(), junk);
}

TEST_F(MainWindowTest, CellarLinkThatPointsNowhereIsReportedAndLeftAlone) {
    const QString link = folder.filePath("Wine.mdb");
    // A symbolic link to a path that does not exist.
    ASSERT_TRUE(QFile::link(folder.filePath("gone/Wine.mdb"), link));
    openWindow();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Data error event hit err:"));
    EXPECT_TRUE(prompter.texts()[0].contains("is a link to")) << prompter.texts()[0].toStdString();
    // The link is left pointing where it pointed.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), folder.filePath("gone/Wine.mdb"));
    EXPECT_FALSE(widget("cmdNew")->isEnabled()) << "a bottle typed now could not be kept";
}

// A FIFO under the cellar's name would hold the window before it ever showed: the check of
// the earlier program's signature and the open both refuse it at once, in words.
TEST_F(MainWindowTest, CellarThatIsAFifoIsReportedAtOnceAndLeftAlone) {
    const QString cellar = folder.filePath("Wine.mdb");
    // The test's own mkfifo must succeed before the window is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(cellar).constData(), 0600), 0);
    openWindow();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains("'" + cellar +
                                             "' is a FIFO (a pipe), not a regular "
                                             "file."))
        << prompter.texts()[0].toStdString();
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(cellar).constData(), &info), 0);
    // Still a FIFO afterwards: nothing was created over it.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_FALSE(widget("cmdNew")->isEnabled());
}

TEST_F(MainWindowTest, ExitAsksAndNoLeavesEverythingAsItWas) {
    makeCellar(kTwoBottles);
    openWindow();
    prompter.expect("Are you sure you want to leave your cellar?", platform::Answer::No);
    click("cmdExit");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompter.icons().last(), platform::Icon::Question);
    // One button sound for Exit, played even though the answer was No.
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath("butpush.wav")});
    EXPECT_EQ(text("txtWinery"), "Acacia");

    prompter.expect("Are you sure you want to leave your cellar?", platform::Answer::Yes);
    action("mnuExit")->trigger();
    // Still one sound after the menu entry: only the button plays it.
    EXPECT_EQ(sounds.played().size(), 1) << "the menu entry plays no sound";
    // Lets the pending deletion run so the QPointer turns null.
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(host.othersClosed, 1);
}

TEST_F(MainWindowTest, ChangesOfTheBottleOnShowAreOfferedWhenTheWindowCloses) {
    makeCellar(kTwoBottles);
    openWindow();
    // typeInto appends, so Acacia becomes Acacia Winery.
    typeInto("txtWinery", " Winery");
    prompter.expect("Are you sure you want to leave your cellar?", platform::Answer::Yes);
    // Queued in the order asked: the leaving question first, then the save question.
    prompter.expect(
        "You have changed information about this bottle.Would you like to save change(s)??",
        platform::Answer::Yes);
    click("cmdExit");
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull());
    // Acacia is the second bottle stored, so its ID is 2.
    EXPECT_EQ(stored("SELECT Winery FROM cabernet WHERE ID=2"), "Acacia Winery");
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileANewBottleIsInProgress) {
    makeCellar(kTwoBottles);
    openWindow();
    click("cmdNew");
    // close() returns false when the window refuses to close.
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompter.lastText(),
              "You have a new record in process that has not been saved or canceled. You must "
              "either save or "
              "cancel this transaction before exiting.");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ClosingClosesHelpAndTheOtherWindows) {
    makeCellar(kTwoBottles);
    openWindow();
    auto viewer = new QWidget;
    // Closing the viewer deletes it; help must close it as the window closes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    help.setViewer(viewer);
    EXPECT_TRUE(window->close());
    QApplication::processEvents();
    EXPECT_FALSE(help.isViewerOpen());
    EXPECT_EQ(host.othersClosed, 1);
    // At least once: the splash may be released more than once during closing.
    EXPECT_GE(host.splashReleased, 1);
}

TEST_F(MainWindowTest, ButtonsCarryTheirTipsHighlightAndSound) {
    makeCellar(kTwoBottles);
    openWindow();
    const std::pair<const char*, const char*> tips[] = {
        {"cmdExit", "Exit Vintrove"},
        {"cmdNew", "Add a new bottle to your cellar"},
        {"cmdBack", "Move to the previous bottle"},
        {"cmdForward", "Move to next bottle"},
        {"cmdFind", "Find a bottle"},
        {"cmdRefresh", "Refresh database after finding specific bottles"},
        {"cmdPrint", "Print reports on your cellar"},
        {"cmdDelete", "Delete A Bottle"},
        {"label1", "What type of wine is this bottle?"},
        {"Label3", "What year was this bottle made"},
        {"LABEL7", "Where did you but this bottle?"},
        {"label12", "How do you rate this bottle on a scale of 1-100"},
    };
    // Tips are compared as the window carries them, word for word.
    for (const auto& [name, tip] : tips) EXPECT_EQ(widget(name)->toolTip(), tip) << name;
    for (const char* name : {"cmdExit", "cmdNew", "cmdSave", "cmdCancel", "cmdBack", "cmdForward",
                             "cmdFind", "cmdRefresh", "cmdPrint", "cmdDelete"}) {
        // Every button highlights on hover except cmdRefresh.
        EXPECT_EQ(find<platform::SSCommand>(name)->hoverHighlight(), QString(name) != "cmdRefresh")
            << name;
    }
    click("cmdFind");
    click("cmdRefresh");
    // Find and Refresh each play the button sound once.
    EXPECT_EQ(sounds.played(), QStringList(2, folder.filePath("butpush.wav")));
}

TEST_F(MainWindowTest, MenuBarHoldsEveryEntryAndTheStatusLine) {
    makeCellar(kTwoBottles);
    openWindow();
    QStringList captions;
    for (QAction* entry : window->menuBar()->actions()) captions << entry->text();
    EXPECT_EQ(captions, (QStringList{"&File", "&Sort", "&Drinking", "Maintenance", "&Help",
                                     QString(23, ' '), "1995 Pinot Noir    Bin Location:  "}));
    // The spacer is disabled so it cannot be chosen.
    EXPECT_FALSE(window->menuBar()->actions()[5]->isEnabled());
    EXPECT_EQ(action("mnuView")->text(), "&Cellar View Options");
    EXPECT_EQ(action("mnuViewPref")->text(), "Show This View Every Time I Visit My Cellar");
    EXPECT_EQ(action("mnuDatabase")->text(), "Database");
    EXPECT_EQ(action("mnuHelpContents")->text(), "Help Contents");
    EXPECT_EQ(action("mnuSearchHelp")->text(), "Search Help");
    EXPECT_EQ(action("mnuAbout")->text(), "&About");
}

TEST_F(MainWindowTest, RightClickOnTheBackgroundPopsUpTheFileMenu) {
    makeCellar(kTwoBottles);
    openWindow();
    for (const char* name : {"SSFrame6", "lblAge"}) {
        QWidget* target = widget(name);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        QMenu* file = find<QMenu>("mnuFile");
        EXPECT_TRUE(file->isVisible()) << name;
        // Hidden so the next widget starts with the menu closed.
        file->hide();
    }
}

// Caption panels, buttons, the value line and the notice lie on the background but are
// no part of it.
TEST_F(MainWindowTest, RightClickOnTheControlsOverTheBackgroundPopsUpNothing) {
    // A single bottle, so deleting it empties the cellar and brings out the notice.
    makeCellar({kTwoBottles[0]});
    openWindow();
    // Sends a right click at (2, 2) of the named widget and reports whether the File menu came up,
    // hiding it again.
    const auto popsUpTheFileMenu = [this](const char* name) {
        QWidget* target = widget(name);
        EXPECT_TRUE(target->isVisible()) << name;
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &event);
        QMenu* file = find<QMenu>("mnuFile");
        const bool shown = file->isVisible();
        file->hide();
        return shown;
    };
    for (const char* name :
         {"Label2", "label16", "cmdForward", "cmdSave", "Label9", "Label21", "Label14"}) {
        EXPECT_FALSE(popsUpTheFileMenu(name)) << name;
    }
    // Answers Yes to the delete question.
    prompter.answer(platform::Answer::Yes);
    click("cmdDelete");  // the empty cellar shows its notice
    EXPECT_FALSE(popsUpTheFileMenu("SSCommand1"));
    // The bare background still pops up the menu.
    EXPECT_TRUE(popsUpTheFileMenu("background"));
}

TEST_F(MainWindowTest, ReturningFromAnotherWindowOfTheProgramShowsTheFirstBottle) {
    makeCellar(kTwoBottles);
    openWindow();
    click("cmdForward");
    EXPECT_EQ(text("txtWinery"), "Caymus");
    QWidget other;
    // The property marks this window as one of the program's own forms.
    other.setProperty(app::kProgramFormProperty, true);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Coming back from it shows the first bottle again, so Caymus gives way to Acacia.
    EXPECT_EQ(text("txtWinery"), "Acacia");
}

TEST_F(MainWindowTest, ProgramShowsTheSplashThenTheMainWindowThenReleasesTheSplash) {
    makeCellar(kTwoBottles);
    app::Program program(makeContext());
    program.start();
    QPointer<app::SplashWindow> splash = program.splashWindow();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    // Kept on top of every other window while the program starts.
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath("open.wav")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.mainWindow() != nullptr; }, 1000));
    EXPECT_TRUE(program.mainWindow()->isVisible());
    // The main window is up while the splash is still there.
    EXPECT_TRUE(splash) << "the splash stays about two seconds";
    // It goes by itself within four seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, 4000));
}

// The splash stands on top of every window, so a message at start-up comes only once it
// has gone: none waits hidden behind it, its buttons out of reach.
TEST_F(MainWindowTest, AMessageAtStartUpFirstClosesTheSplash) {
    // A backup beside a missing cellar makes a data error at start-up.
    ASSERT_TRUE(folder.write("winebak.mdb", "a backup"));
    app::Program program(makeContext());
    const QList<bool> splashOverMessage = startNotingTheSplash(program);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("Data error event hit err:Couldn't find"));
    // The splash was not over the one message shown.
    EXPECT_EQ(splashOverMessage, QList<bool>{false});
    // The splash is released, not just hidden.
    EXPECT_EQ(program.splashWindow(), nullptr);
    EXPECT_TRUE(program.mainWindow()->isVisible());
}

}  // namespace
}  // namespace vt::test
