#include <QApplication>
#include <cstdio>

#include "MainWindowFixture.h"
#include "data/Cellar.h"

namespace vt::test {
namespace {

const QString kCellarReplaced =
    "Another program has put a new cellar file in place of the one this window showed (a "
    "restore, a compaction or a repair). The window now shows the new cellar; changes not "
    "yet saved could not be kept.";

// Another program's restore renames a complete new file over the cellar the window reads:
// the window's connection still reads the old file, which takes no writes any more.
TEST_F(MainWindowTest, ACellarReplacedByAnotherProgramIsNoticedAndTheNewOneShown) {
    makeCellar({{{"Winery", "Acacia"}, {"Stock", 1}}});
    openWindow();
    ASSERT_EQ(text("txtWinery"), "Acacia");
    makeCellarWithBottles(folder.filePath("restored.mdb"),
                          {{{"Winery", "Opus One"}, {"Stock", 2}}});
    ASSERT_EQ(std::rename(folder.filePath("restored.mdb").toLocal8Bit().constData(),
                          folder.filePath(data::kDatabaseFile).toLocal8Bit().constData()),
              0);

    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activation);
    EXPECT_EQ(prompter.texts(), QStringList{kCellarReplaced});
    EXPECT_EQ(text("txtWinery"), "Opus One");

    // The new file takes the window's edits.
    typeInto("txtWinery", " Estate");
    prompter.expect(
        "You have changed information about this bottle.Would you like to save change(s)??",
        platform::Answer::Yes);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(stored("SELECT Winery FROM cabernet"), "Opus One Estate");
}

}  // namespace
}  // namespace vt::test
