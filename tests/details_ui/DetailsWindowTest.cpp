/*
 * Drives a DetailsWindow over a real cellar file and checks both its widgets and what it wrote.
 * DetailsScene builds a cellar of two bottles, gives the first one history row, and opens the
 * window with a scripted prompter, a fake host naming the shown bottle, and a file chooser that
 * returns chosenFiles. Tests act through widget object names, clicks and typing, then read
 * pictures and details back through their own read-only connections. The scene's destructor fails
 * the test if a scripted answer was never asked for, so each expect() must be met by a prompt.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/Sqlite.h"
#include "details/DetailsWindow.h"
#include "platform/HelpEngine.h"
#include "support/BuiltHelp.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

using details::DetailsWindow;
using platform::Answer;

// The window follows whatever bottle shown names; tests change shown and then call
// followShownBottle. shownBottleName dereferences shown, so it only gives a name while shown holds
// a value.
class FakeDetailsHost : public details::DetailsHost {
public:
    std::optional<qint64> shownBottleId() const override { return shown; }
    QString shownBottleName() const override { return QStringLiteral("Bottle %1").arg(*shown); }
    std::optional<qint64> shown = 1;
};

// A plain dark red picture of the given size; the distinct sizes let a test tell stored pictures
// apart, as the pasted 60 by 40 one.
QImage label(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    return image;
}

// Two bottles, the first with one row of drinking history, and the window on the first.
class DetailsScene {
public:
    // The local connection closes at the end of the constructor, before any window opens; the
    // single history entry for bottle 1 is the one row the first test expects in lstHistory.
    DetailsScene() {
        makeCellarWithBottles(cellarPath(), {sixBottlesOfBeaulieu(1), sixBottlesOfBeaulieu(2)});
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellarPath()));
        EXPECT_SUCCEEDED(data::addDetailsTables(db));
        EXPECT_SUCCEEDED(data::addHistoryTable(db));
        data::HistoryEntry drunk;
        drunk.bottleId = 1;
        drunk.date = QDate(2025, 6, 1);
        drunk.occasion = QStringLiteral("a birthday");
        EXPECT_TRUE(data::insertHistoryEntry(db, drunk).ok());
    }
    // Through the QPointer, data() is null if the window is already gone, and deleting null does
    // nothing; the count check then catches answers scripted for prompts that never came.
    ~DetailsScene() {
        delete window.data();
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }

    QString cellarPath() const { return folder.filePath(data::kDatabaseFile); }

    // The chooser lambda reads chosenFiles when it is called, not when the window opens, so a test
    // sets chosenFiles just before clicking cmdAddPicture. Waiting for the window to be exposed
    // lets mouse and key events reach its widgets.
    DetailsWindow* open() {
        details::DetailsContext context;
        context.prompter = &prompter;
        context.host = &host;
        context.cellarPath = cellarPath();
        context.settingsFile = folder.filePath(data::kSettingsFile);
        context.chooseFiles = [this](QWidget*) { return chosenFiles; };
        window = new DetailsWindow(context, nullptr);
        window->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    // Looks a child up by object name; a miss records a failure naming the widget but still
    // returns null, so the caller's next use of it crashes the test.
    template <typename T>
    T* find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Writes raw bytes, for files that are not meant to be valid pictures.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }
    QString writePicture(const QString& name, const QImage& image) const {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // A fresh read-only connection sees only what the window has committed; a failed listing gives
    // an empty vector, so a test cannot tell an error from no pictures.
    std::vector<data::PictureSummary> storedPictures(qint64 bottleId) const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellarPath(), db::Database::OpenMode::ExistingReadOnly));
        return data::listPictures(db, bottleId).value_or({});
    }
    data::BottleDetails storedDetails(qint64 bottleId) const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellarPath(), db::Database::OpenMode::ExistingReadOnly));
        return data::readDetails(db, bottleId).value_or({});
    }
    QStringList thumbnailCaptions() const {
        QStringList captions;
        const auto* list = find<QListWidget>("lstPictures");
        for (int row = 0; row < list->count(); ++row) captions << list->item(row)->text();
        return captions;
    }
    void clickButton(const char* name) const {
        QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton);
    }
    // Selecting all first makes the typed text replace the box's contents rather than append to
    // them.
    void type(const char* box, const QString& text) const {
        auto* edit = find<QLineEdit>(box);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    FakeDetailsHost host;
    QStringList chosenFiles;
    QPointer<DetailsWindow> window;
};

// Adds one picture each by chooser, by drop and by paste, then checks the order and kinds stored,
// the pasted picture's size, and that the chosen file's bytes are stored unchanged.
TEST(DetailsWindowTest, AddsPicturesByChooserDropAndPasteWithTheFrontLabelFirst) {
    DetailsScene scene;
    DetailsWindow* window = scene.open();
    EXPECT_EQ(window->windowTitle(), "Bottle Details");
    EXPECT_EQ(scene.find<QListWidget>("lstHistory")->count(), 1);
    EXPECT_TRUE(scene.find<QListWidget>("lstHistory")->item(0)->text().contains("a birthday"));

    const QString front = scene.writePicture("front.png", label(200, 300));
    scene.chosenFiles = {front};
    scene.clickButton("cmdAddPicture");

    QMimeData dropped;
    dropped.setUrls({QUrl::fromLocalFile(scene.writePicture("back.jpg", label(120, 80)))});
    // The drag-enter goes before the drop, as a real drag would send them.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);

    QApplication::clipboard()->setImage(label(60, 40));
    // The paste is a Ctrl+V key click on the picture list, sent only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(scene.find<QListWidget>("lstPictures"), Qt::Key_V, Qt::ControlModifier);

    // No prompt may have been shown; on failure the last prompt's text is printed to say why.
    EXPECT_TRUE(scene.prompter.texts().isEmpty()) << scene.prompter.lastText().toStdString();
    const std::vector<data::PictureSummary> stored = scene.storedPictures(1);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].kind, data::PictureKind::Front);
    EXPECT_EQ(stored[1].kind, data::PictureKind::Other);
    EXPECT_EQ(QSize(stored[2].width, stored[2].height), QSize(60, 40));
    QFile file(front);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    db::Database db;
    ASSERT_SUCCEEDED(db.open(scene.cellarPath(), db::Database::OpenMode::ExistingReadOnly));
    EXPECT_EQ(data::pictureBytes(db, stored[0].id).value_or({}), file.readAll());

    EXPECT_EQ(scene.thumbnailCaptions().size(), 3);
    EXPECT_EQ(scene.thumbnailCaptions().first(),
              data::pictureKindCaption(data::PictureKind::Front));
    EXPECT_FALSE(scene.find<QLabel>("picLarge")->pixmap().isNull());
}

TEST(DetailsWindowTest, APictureAddedWithAKindChosenKeepsThatKind) {
    DetailsScene scene;
    scene.open();
    auto* kinds = scene.find<QComboBox>("cboKind");
    kinds->setCurrentIndex(kinds->findText(data::pictureKindCaption(data::PictureKind::Back)));
    scene.chosenFiles = {scene.writePicture("back.png", label(80, 120))};
    scene.clickButton("cmdAddPicture");
    const std::vector<data::PictureSummary> stored = scene.storedPictures(1);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, data::PictureKind::Back);
}

// Neither a text file nor a .png file of only eight bytes is a picture; each gets its own message,
// named by file, and nothing reaches the database or the thumbnails.
TEST(DetailsWindowTest, RefusesWhatIsNoPictureSayingWhyAndStoresNothing) {
    DetailsScene scene;
    scene.open();
    scene.chosenFiles = {scene.writeFile("notes.txt", "Beaulieu, a good year\n"),
                         scene.writeFile("cut.png", QByteArray("\x89PNG\r\n\x1a\n", 8))};
    scene.clickButton("cmdAddPicture");
    ASSERT_EQ(scene.prompter.texts().size(), 2);
    EXPECT_TRUE(scene.prompter.texts()[0].startsWith("notes.txt was not added. "));
    EXPECT_TRUE(scene.prompter.texts()[1].startsWith("cut.png was not added. "));
    EXPECT_TRUE(scene.storedPictures(1).empty());
    EXPECT_TRUE(scene.thumbnailCaptions().isEmpty());
}

// The same question is answered No, which keeps the picture, then Yes, which removes it; with no
// picture left the remove button is disabled.
TEST(DetailsWindowTest, RemovesAPictureOnlyWhenTheUserSaysSo) {
    DetailsScene scene;
    scene.open();
    scene.chosenFiles = {scene.writePicture("front.png", label(200, 300))};
    scene.clickButton("cmdAddPicture");
    const QString question = "Remove the picture \"Front label\" of this bottle?";
    scene.prompter.expect(question, Answer::No);
    scene.clickButton("cmdRemovePicture");
    EXPECT_EQ(scene.storedPictures(1).size(), 1u);
    scene.prompter.expect(question, Answer::Yes);
    scene.clickButton("cmdRemovePicture");
    EXPECT_TRUE(scene.storedPictures(1).empty());
    EXPECT_TRUE(scene.thumbnailCaptions().isEmpty());
    EXPECT_FALSE(scene.find<QPushButton>("cmdRemovePicture")->isEnabled());
}

// Save is disabled until something is typed and again after a save. A drink-by of two digits is
// refused with a message and the stored details stay as first saved.
TEST(DetailsWindowTest, SavesTheDetailsWithItsOwnSave) {
    DetailsScene scene;
    scene.open();
    EXPECT_FALSE(scene.find<QPushButton>("cmdSave")->isEnabled());
    scene.type("txtDrinkBy", "2031");
    scene.type("txtSize", "Magnum");
    scene.type("txtCountry", "USA");
    scene.type("txtRegion", "Napa Valley");
    EXPECT_TRUE(scene.storedDetails(1).isEmpty());
    scene.clickButton("cmdSave");
    const data::BottleDetails saved{"2031", "Magnum", "USA", "Napa Valley"};
    EXPECT_EQ(scene.storedDetails(1), saved);
    EXPECT_FALSE(scene.find<QPushButton>("cmdSave")->isEnabled());

    scene.type("txtDrinkBy", "31");
    scene.clickButton("cmdSave");
    EXPECT_EQ(scene.prompter.lastText(),
              "The details were not saved. Drink By must be a year of four digits, as 2030.");
    EXPECT_EQ(scene.storedDetails(1), saved);
    scene.type("txtDrinkBy", "2031");
}

// Each answer gets a fresh scene. Yes stores France for bottle 1 and No stores nothing, but either
// way the window moves to bottle 2, whose fields are empty and which has no history.
TEST(DetailsWindowTest, AsksWhetherToSaveDetailsTypedBeforeFollowingAnotherBottle) {
    const struct {
        Answer answer;
        QString keptCountry;
    } cases[] = {{Answer::Yes, "France"}, {Answer::No, ""}};
    for (const auto& [answer, keptCountry] : cases) {
        DetailsScene scene;
        scene.open();
        scene.type("txtCountry", "France");
        scene.prompter.expect("The details of the bottle you leave were changed. Save them?",
                              answer);
        scene.host.shown = 2;
        scene.window->followShownBottle();
        EXPECT_EQ(scene.storedDetails(1).country, keptCountry);
        EXPECT_EQ(scene.find<QLineEdit>("txtCountry")->text(), "");
        EXPECT_EQ(scene.find<QListWidget>("lstHistory")->count(), 0);
        EXPECT_EQ(scene.find<QLabel>("lblBottle")->text(), "Bottle 2");
    }
}

// Details that cannot be saved are not lost: the window stays on their bottle with them.
TEST(DetailsWindowTest, DetailsThatCannotBeSavedStayWithTheirBottle) {
    // Answering Yes with a drink-by that cannot be saved keeps the window on bottle 1 with the
    // typed text. The host already shows bottle 2, so once the year is corrected the same follow
    // saves and moves on.
    DetailsScene scene;
    scene.open();
    scene.type("txtDrinkBy", "31");
    scene.prompter.expect("The details of the bottle you leave were changed. Save them?",
                          Answer::Yes);
    scene.host.shown = 2;
    scene.window->followShownBottle();
    EXPECT_EQ(scene.prompter.lastText(),
              "The details were not saved. Drink By must be a year of four digits, as 2030.");
    EXPECT_EQ(scene.find<QLineEdit>("txtDrinkBy")->text(), "31");
    EXPECT_NE(scene.find<QLabel>("lblBottle")->text(), "Bottle 2");

    scene.type("txtDrinkBy", "2031");
    scene.prompter.expect("The details of the bottle you leave were changed. Save them?",
                          Answer::Yes);
    scene.window->followShownBottle();
    EXPECT_EQ(scene.storedDetails(1).drinkBy, "2031");
    EXPECT_EQ(scene.find<QLabel>("lblBottle")->text(), "Bottle 2");
}

// F1 anywhere in the window shows its page of the help.
TEST(DetailsWindowTest, F1ShowsTheDetailsPage) {
    // A widget inside the window carries the window's help context, and the built help maps that
    // context to the details page; problem() explains why the help is not ready.
    DetailsScene scene;
    scene.open();
    EXPECT_EQ(platform::helpContextOf(scene.find<QLineEdit>("txtSize")),
              DetailsWindow::kHelpContext);
    const BuiltHelp help;
    ASSERT_TRUE(help.isReady()) << help.problem().toStdString();
    EXPECT_EQ(help.contextTarget(DetailsWindow::kHelpContext), "details.html");
}

}  // namespace
}  // namespace vt::test
