#include <QApplication>

#include "MainWindowFixture.h"
#include "data/Cellar.h"
#include "support/OlderCellar.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

// A cellar of the first version, large enough for the hourglass: the window indexes it
// before its first view, shows its first bottle, and leaves no hourglass behind.
TEST_F(MainWindowTest, AnOlderCellarGetsTheIndexesAndOpensAtItsFirstBottle) {
    const QString path = folder.filePath(data::kDatabaseFile);
    ASSERT_SUCCEEDED(writeOlderCellar(path, 40));
    ASSERT_SUCCEEDED(growCellarFile(path));
    const QString first =
        stored(QStringLiteral("SELECT Winery FROM cabernet ORDER BY Winery, ID")).toString();

    openWindow();
    EXPECT_EQ(text("txtWinery"), first);
    EXPECT_EQ(window->dataControl().recordCount(), 40);
    QStringList all = data::cellarIndexNames();
    all.sort();
    EXPECT_EQ(indexesOf(path), all);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace vt::test
