/*
 * Tests the way from the main window into the maintenance window and back, driving a whole
 * app::Program instead of a lone window. Each test starts the program on a two-bottle cellar,
 * waits for the main window to appear and the splash to go, then asks for maintenance through the
 * Database menu entry with a scripted answer to the question. Leaving maintenance, by its exit
 * button or by closing it, must build the main window anew with its splash, opening sound and
 * first bottle, at the place and size it had.
 */
#include <QAction>

#include "MainWindowFixture.h"
#include "app/Program.h"
#include "app/SplashWindow.h"
#include "maintenance/MaintenanceWindow.h"
#include "platform/Threed.h"

namespace vt::test {
namespace {

// Handed to prompter.expect with the answer to give, so it is written exactly as the program asks
// it, doubled question mark included.
const QString kEntryQuestion = QStringLiteral(
    "This will temporarily disable your cellar while maintenance procedures take place. Do "
    "You want to continue??");

// The whole program: the way into maintenance from the main window and the way back.
class MaintenanceEntryTest : public MainWindowTest {
protected:
    // Acacia sorts before Caymus, so Acacia is the first bottle of the view and Caymus the one
    // reached by Forward.
    void SetUp() override {
        makeCellar({{{"Winery", "Caymus"}, {"Type", "Cabernet"}, {"Stock", 2}},
                    {{"Winery", "Acacia"}, {"Type", "Pinot Noir"}, {"Stock", 3}}});
    }
    void TearDown() override {
        // The program and its windows go first, before the base fixture tears down what
        // makeContext() gave them.
        program.reset();
        MainWindowTest::TearDown();
    }
    void startProgram() {
        program = std::make_unique<app::Program>(makeContext());
        program->start();
        // The main window appears only after start() returns, hence the wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->mainWindow() != nullptr; }, 2000));
        window = program->mainWindow();
        // The splash stays about two seconds, so up to four are allowed; sounds are cleared so
        // each test sees only what it plays itself.
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->splashWindow() == nullptr; }, 4000));
        sounds.clear();
    }
    void askForMaintenance(platform::Answer answer) {
        // The answer is queued before the trigger, because the question is asked while the action
        // runs.
        prompter.expect(kEntryQuestion, answer);
        action("mnuDatabase")->trigger();
    }
    // The main window is back with its whole start-up: the splash with its sound, the
    // first bottle of the view, and the maintenance window gone.
    void expectMainWindowBack() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return program->maintenanceWindow() == nullptr; }, 1000));
        window = program->mainWindow();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(program->splashWindow() && program->splashWindow()->isVisible());
        EXPECT_TRUE(sounds.played().contains(folder.filePath("open.wav")));
        // Acacia even when the test had moved on, since the window is a new one.
        EXPECT_EQ(text("txtWinery"), "Acacia");
        EXPECT_EQ(bottleCount(), 2);
    }

    std::unique_ptr<app::Program> program;
};

TEST_F(MaintenanceEntryTest, NoToTheQuestionLeavesTheMainWindowAsItWas) {
    startProgram();
    // Moving to Caymus first shows, at the end, that the window was not rebuilt.
    click("cmdForward");
    askForMaintenance(platform::Answer::No);
    EXPECT_EQ(prompter.icons().last(), platform::Icon::Question);
    EXPECT_EQ(program->maintenanceWindow(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text("txtWinery"), "Caymus");
}

TEST_F(MaintenanceEntryTest, MaintenanceTakesThePlaceOfTheMainWindowAndExitBringsItBack) {
    startProgram();
    askForMaintenance(platform::Answer::Yes);
    QPointer<maintenance::MaintenanceWindow> maintenance = program->maintenanceWindow();
    ASSERT_TRUE(maintenance);
    EXPECT_TRUE(maintenance->isVisible());
    EXPECT_EQ(program->mainWindow(), nullptr);
    // window is a QPointer and turns null once the old main window is deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 1000)) << "the cellar released";

    auto exit = maintenance->findChild<platform::SSCommand*>("SSCommand4");
    QTest::mouseClick(exit, Qt::LeftButton);
    // The button's sound comes at index 0, before the splash's open.wav.
    EXPECT_EQ(sounds.played().value(0), folder.filePath("butpush.wav")) << "the sound first";
    expectMainWindowBack();
}

TEST_F(MaintenanceEntryTest, TheCloseBoxBringsTheMainWindowBackToo) {
    startProgram();
    askForMaintenance(platform::Answer::Yes);
    ASSERT_TRUE(program->maintenanceWindow());
    program->maintenanceWindow()->close();
    expectMainWindowBack();
}

TEST_F(MaintenanceEntryTest, TheMainWindowComesBackWhereItWas) {
    startProgram();
    // The position is read back after the move because the window system may place the window
    // slightly off the request.
    window->move(140, 90);
    const QPoint place = window->pos();
    const QSize size = window->size();
    askForMaintenance(platform::Answer::Yes);
    ASSERT_TRUE(program->maintenanceWindow());
    program->maintenanceWindow()->close();
    expectMainWindowBack();
    EXPECT_EQ(window->pos(), place);
    EXPECT_EQ(window->size(), size);
}

}  // namespace
}  // namespace vt::test
