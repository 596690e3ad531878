#include <gtest/gtest.h>

#include <QFile>

#include "RunCli.h"
#include "support/CellarWithBottles.h"
#include "support/SmallDisk.h"
#include "support/TempFolder.h"

namespace vt::cli {
namespace {

// vintrove-cli import of far more rows than the cellar's disk has room for is refused
// before it begins, saying how much room there is and how much is needed.
TEST(FullDiskTest, ImportThatCannotFitIsRefusedBeforeItBegins) {
    test::SmallDisk disk(512);
    if (!disk.isMounted()) GTEST_SKIP() << disk.reason().toStdString();
    const QString cellar = disk.filePath("Wine.mdb");
    test::makeCellarWithBottles(cellar, {{{"Winery", "Kept"}}});
    ASSERT_TRUE(disk.leaveFree(64 * 1024));
    test::TempFolder folder;
    QByteArray csv = "Winery,Type\r\n";
    for (int i = 0; i < 20'000; ++i) csv += "Winery " + QByteArray::number(i) + ",Merlot\r\n";
    ASSERT_TRUE(folder.write("many.csv", csv));
    QFile file(cellar);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const Outcome outcome = runCli({"import", disk.path(), folder.filePath("many.csv")});
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.startsWith("vintrove-cli: The disk that holds the cellar has "))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("20,000 bottles need at least") ||
                outcome.err.contains("20000 bottles need at least"))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.trimmed().endsWith("Nothing was added.")) << outcome.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(QFile::exists(cellar + "-journal"));
}

}  // namespace
}  // namespace vt::cli
