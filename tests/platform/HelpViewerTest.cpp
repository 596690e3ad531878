#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>

#include "platform/HelpEngine.h"
#include "platform/HelpViewer.h"
#include "platform/HelpWindow.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace vt::platform {
namespace {

// The help as the build compiled it, copied into a program folder of the test's own, where
// the full-text search may keep its index.
class HelpViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString built = qEnvironmentVariable("VINTROVE_PROGRAM_DIR");
        for (const char* name : {"WINE.qhc", "WINE.qch"}) {
            ASSERT_TRUE(QFile::copy(built + "/" + name, folder.filePath(name)))
                << name << " is not in " << built.toStdString();
        }
        help.setHelpFile(folder.filePath("WINE.HLP"));
    }
    void TearDown() override { help.quit(); }

    HelpWindow* viewer() const { return qobject_cast<HelpWindow*>(help.viewer()); }
    QString page() const { return viewer()->currentPage().toString(); }

    test::TempFolder folder;
    QtHelpEngine help;
};

TEST_F(HelpViewerTest, EveryContextNumberShowsItsTopic) {
    const std::vector<std::pair<int, const char*>> topics = {{20, "mainwindow.html"},
                                                             {310, "filemenu.html"},
                                                             {320, "sortmenu.html"},
                                                             {340, "helpmenu.html"},
                                                             {360, "about.html"},
                                                             {370, "find.html"},
                                                             {380, "bottlelist.html"},
                                                             {390, "charts.html"},
                                                             {400, "export.html"},
                                                             {410, "import.html"},
                                                             {420, "drink.html"},
                                                             {570, "mainwindow.html#new"},
                                                             {580, "mainwindow.html#save"},
                                                             {590, "mainwindow.html#cancel"},
                                                             {600, "mainwindow.html#browse"},
                                                             {610, "reports.html"},
                                                             {620, "mainwindow.html#delete"},
                                                             {650, "mainwindow.html#refresh"},
                                                             {999, "contents.html"}};
    for (const auto& [number, topic] : topics) {
        help.showTopic(number);
        ASSERT_NE(viewer(), nullptr);
        EXPECT_TRUE(viewer()->isReady());
        EXPECT_TRUE(page().endsWith(QString("/help/") + topic))
            << number << ": " << page().toStdString();
    }
    // The page is read from the help file, not just named.
    help.showTopic(620);
    EXPECT_TRUE(viewer()
                    ->findChild<QTextBrowser*>("HelpPage")
                    ->toPlainText()
                    .contains("Removes this bottle from the cellar"));
    EXPECT_TRUE(help.isViewerOpen());
}

TEST_F(HelpViewerTest, ContentsAndSearchWithAnEmptyKey) {
    help.showContents();
    EXPECT_EQ(viewer()->currentTab(), "Contents");
    EXPECT_TRUE(page().endsWith("/help/contents.html"));
    EXPECT_TRUE(viewer()
                    ->findChild<QTextBrowser*>("HelpPage")
                    ->toPlainText()
                    .contains("Quillmoor Vintrove Help"));

    help.showSearch();
    EXPECT_EQ(viewer()->currentTab(), "Search");
    EXPECT_EQ(viewer()->searchKey(), "");
    // A key typed before is gone when the search is asked for again.
    QLineEdit* key = viewer()->findChild<QLineEdit*>();
    ASSERT_NE(key, nullptr);
    key->setText("bottle");
    help.showSearch();
    EXPECT_EQ(viewer()->searchKey(), "");

    help.quit();
    EXPECT_FALSE(help.isViewerOpen());
}

// F1 in a modal dialog (the report dialog) opens help that the user can click, read and
// close while the dialog stays open; the window stands wholly on the screen.
TEST_F(HelpViewerTest, HelpFromAModalDialogIsUsableAndWhollyOnTheScreen) {
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(300, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    help.showTopic(610);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_TRUE(QTest::qWaitForWindowActive(viewer()));
    const QRect screen = viewer()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(viewer()->frameGeometry()))
        << testing::PrintToString(viewer()->frameGeometry()) << " on "
        << testing::PrintToString(screen);
    auto* tabs = viewer()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_EQ(viewer()->currentTab(), "Index");
    viewer()->close();
    EXPECT_FALSE(viewer()->isVisible());
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(HelpViewerTest, MissingHelpFileSaysSoInTheViewer) {
    help.setHelpFile(folder.filePath("elsewhere/WINE.HLP"));
    help.showTopic(20);
    ASSERT_NE(viewer(), nullptr);
    EXPECT_FALSE(viewer()->isReady());
    EXPECT_TRUE(viewer()
                    ->findChild<QTextBrowser*>("HelpPage")
                    ->toPlainText()
                    .contains("The help file WINE.qhc could not be opened."));
}

// Help installed read-only in a shared folder: the viewer reads it through a collection in
// the cellar folder, where the full-text search keeps its index; the shared folder is
// never written.
TEST_F(HelpViewerTest, InstalledHelpKeepsItsSearchIndexInTheCellarFolder) {
    const test::TempFolder cellar;
    help.setIndexFolder(cellar.path());
    const QString collection = help.viewerCollection();
    EXPECT_EQ(collection, cellar.filePath("WINE.qhc"));

    help.showTopic(370);
    ASSERT_NE(viewer(), nullptr);
    ASSERT_TRUE(viewer()->isReady());
    EXPECT_TRUE(page().endsWith("/help/find.html")) << page().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cellar.exists(".WINE"); }, 20000));
    help.quit();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"WINE.qch", "WINE.qhc"}));

    // The same collection and index serve the next start; a new help file is indexed anew.
    EXPECT_EQ(help.viewerCollection(), collection);
    EXPECT_TRUE(cellar.exists(".WINE"));
    QFile shared(folder.filePath("WINE.qhc"));
    ASSERT_TRUE(shared.open(QIODevice::ReadWrite));
    ASSERT_TRUE(shared.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                   QFileDevice::FileModificationTime));
    shared.close();
    EXPECT_EQ(help.viewerCollection(), collection);
    EXPECT_FALSE(cellar.exists(".WINE"));
}

TEST_F(HelpViewerTest, HelpInTheCellarFolderIsOpenedAsItIs) {
    help.setIndexFolder(folder.path());
    EXPECT_EQ(help.viewerCollection(), folder.filePath("WINE.qhc"));
    help.setIndexFolder(folder.path() + "/");
    EXPECT_EQ(help.viewerCollection(), folder.filePath("WINE.qhc"));
}

TEST(HelpContextTest, NumberOfTheControlElseOfItsWindow) {
    QWidget window;
    window.setObjectName("frmFind");
    auto* frame = new QWidget(&window);
    auto* box = new QLineEdit(frame);
    auto* button = new QWidget(frame);
    button->setProperty(kHelpContextProperty, 620);
    const WindowHelpContexts windows = {{"frmFind", 370}};
    EXPECT_EQ(helpContextOf(box, windows), 370);
    EXPECT_EQ(helpContextOf(button, windows), 620);
    EXPECT_EQ(helpContextOf(box), 0);
    // A dialog of the window with no number of its own does not take the window's.
    QWidget dialog(&window, Qt::Dialog);
    auto* inDialog = new QLineEdit(&dialog);
    EXPECT_EQ(helpContextOf(inDialog, windows), 0);
    // A submenu takes the number of the menu it opens from.
    QMenu menu(&window);
    menu.setProperty(kHelpContextProperty, 340);
    QMenu* submenu = menu.addMenu("&Help");
    EXPECT_EQ(helpContextOf(submenu, windows), 340);
    // The open list of a box takes the number of the window the box is in.
    auto* choice = new QComboBox(frame);
    choice->addItems({"Year-month-day", "Month/day/year"});
    window.show();
    choice->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    EXPECT_NE(list, &window);
    EXPECT_EQ(helpContextOf(list, windows), 370);
    EXPECT_EQ(helpContextOf(choice->view(), windows), 370);
    choice->hidePopup();
}

}  // namespace
}  // namespace vt::platform
