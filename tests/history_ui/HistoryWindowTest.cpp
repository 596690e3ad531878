/*
 * Exercises the drinking-history window over a cellar of two bottles and four history rows, one of
 * them for a bottle no longer in the cellar. HistoryScene builds the file in its own folder and
 * opens the window. A ScriptedPrompter stands in for message boxes and a FakeHistoryHost for the
 * main window. Its helpers read the table, the totals and the year grid, and drive the filters.
 * The tests cover the listing and its totals, the year, reason, search and this-bottle filters,
 * and refresh after outside changes. They also cover choosing, editing and removing rows, a
 * foreign table of the same name, and saved placement and help.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "data/LocaleDates.h"
#include "data/Settings.h"
#include "db/Sqlite.h"
#include "history/HistoryEntryDialog.h"
#include "history/HistoryTableModel.h"
#include "history/HistoryWindow.h"
#include "history/TakeOut.h"
#include "platform/HelpEngine.h"
#include "support/BuiltHelp.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

using data::HistoryEntry;
using data::TakeOutReason;
using platform::Answer;

// The main window as the history window sees it: the bottle it shows, and what it was asked.
class FakeHistoryHost : public history::HistoryHost {
public:
    // The bottle the main window shows; an empty value means a new bottle is being entered.
    std::optional<qint64> shownBottleId() const override { return shown; }
    QString shownBottleName() const override { return QStringLiteral("1994 Beaulieu Cabernet"); }
    // Records every request to show a bottle and makes that bottle the shown one, so a test can
    // count how often the window asked.
    bool showBottle(qint64 bottleId) override {
        asked.push_back(bottleId);
        shown = bottleId;
        return true;
    }
    // Logs each bottle whose stock was raised when a row's bottles were put back.
    void bottlesPutBack(qint64 bottleId) override { putBack.push_back(bottleId); }

    // Starts on bottle 1, so the this-bottle filter matches the first and third rows.
    std::optional<qint64> shown = 1;
    std::vector<qint64> asked;
    std::vector<qint64> putBack;
};

// Bottle 1 has six on hand at a cost of 20 and a value of 30. Bottle 2 has one at a cost of 22 and
// no value, so its value falls back to its cost.
const std::vector<Bottle> kBottles = {
    {{"ID", 1},
     {"Winery", "Beaulieu"},
     {"Type", "Cabernet"},
     {"Year", "1994"},
     {"Cost", 20},
     {"value", 30},
     {"Stock", 6},
     {"TotalCost", 120},
     {"TotalValue", 180}},
    {{"ID", 2},
     {"Winery", "Acacia"},
     {"Type", "Pinot Noir"},
     {"Year", "1995"},
     {"Cost", 22},
     {"Stock", 1},
     {"TotalCost", 22},
     {"TotalValue", 22}},
};

// Builds a history row with the wine copy a take-out would store. Bottles 1 and 2 copy the cellar;
// any other ID gets a vanished wine costing 10 with a value of 15.
HistoryEntry row(qint64 bottle, QDate date, int bottles, TakeOutReason reason,
                 const QString& note) {
    HistoryEntry entry;
    entry.bottleId = bottle;
    entry.date = date;
    entry.bottles = bottles;
    entry.reason = reason;
    entry.note = note;
    const bool beaulieu = bottle == 1;
    entry.winery = beaulieu ? "Beaulieu" : bottle == 2 ? "Acacia" : "Vanished";
    entry.type = beaulieu ? "Cabernet" : "Pinot Noir";
    entry.vintage = beaulieu ? "1994" : bottle == 2 ? "1995" : "";
    entry.cost = beaulieu ? "20" : bottle == 2 ? "22" : "10";
    // Bottle 2 has no value, so the window must count its cost in the value totals.
    entry.value = beaulieu ? "30" : bottle == 2 ? "" : "15";
    return entry;
}

// Newest first as the window lists them; the last row's bottle is no longer in the cellar.
const std::vector<HistoryEntry> kHistory = {
    row(1, QDate(2025, 12, 24), 2, TakeOutReason::Drunk, "Joe's \"best\" ever"),
    row(2, QDate(2025, 6, 1), 1, TakeOutReason::Gift, "for the neighbours, 100% pleased"),
    row(1, QDate(2024, 3, 10), 1, TakeOutReason::Drunk, "a bit tired"),
    row(9, QDate(2024, 1, 5), 3, TakeOutReason::Drunk, "the last of them"),
};

// A cellar with the history above in a program folder of its own, and the window on it.
class HistoryScene {
public:
    // Writes the cellar, adds the history table and inserts the rows oldest first, so IDs rise
    // with the date as real take-outs would have made them.
    HistoryScene() {
        makeCellarWithBottles(cellarPath(), kBottles);
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellarPath()));
        EXPECT_SUCCEEDED(data::addHistoryTable(db));
        for (auto entry = kHistory.rbegin(); entry != kHistory.rend(); ++entry) {
            EXPECT_TRUE(data::insertHistoryEntry(db, *entry).ok());
        }
    }
    // Deletes the window if it still exists; the QPointer is null once the window has deleted
    // itself, and deleting null does nothing. Then checks that every scripted answer was used.
    ~HistoryScene() {
        delete window.data();
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }

    QString cellarPath() const { return folder.filePath(data::kDatabaseFile); }
    QString settingsPath() const { return folder.filePath(data::kSettingsFile); }

    // Creates a top-level window with no parent, which either the window itself or the destructor
    // deletes. Waiting until it is exposed gives the view real geometry, which clickRow needs.
    history::HistoryWindow* open() {
        window = new history::HistoryWindow(
            {&prompter, &host, cellarPath(), settingsPath(), locale}, nullptr);
        window->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    template <typename T>
    T* find(const char* name) const {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTableView* table() const { return find<QTableView>("lstHistory"); }
    // Display texts of one model column, top to bottom, as the table view shows them.
    QStringList column(int column) const {
        QStringList texts;
        const QAbstractItemModel* model = table()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    QStringList notes() const { return column(history::HistoryTableModel::Note); }
    QString totals() const { return find<QLabel>("lblTotals")->text(); }
    std::vector<QStringList> yearTotals() const {
        const QTableWidget* years = find<QTableWidget>("lstYears");
        std::vector<QStringList> rows;
        for (int r = 0; r < years->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < years->columnCount(); ++c) cells << years->item(r, c)->text();
            rows.push_back(cells);
        }
        return rows;
    }
    // Clicks the centre of the row's first cell in the viewport, the way a user selects a row.
    void clickRow(int r) {
        const QRect cell = table()->visualRect(table()->model()->index(r, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Picks the item with matching text; findText returns -1 for an unknown text, which leaves
    // nothing chosen.
    void chooseYear(const QString& year) {
        auto* years = find<QComboBox>("cboYear");
        years->setCurrentIndex(years->findText(year));
    }
    void chooseReason(const QString& reason) {
        auto* reasons = find<QComboBox>("cboReason");
        reasons->setCurrentIndex(reasons->findText(reason));
    }
    // Clears first so each call replaces the search rather than adding to it; typing goes through
    // key events so any as-you-type filtering runs.
    void search(const QString& text) {
        QLineEdit* box = find<QLineEdit>("txtSearch");
        box->clear();
        QTest::keyClicks(box, text);
    }
    // Reads one value through a new read-only connection, so it sees what the window wrote to the
    // file.
    QVariant stored(const QString& sql) const {
        db::Database db;
        EXPECT_SUCCEEDED(db.open(cellarPath(), db::Database::OpenMode::ExistingReadOnly));
        db::Result<db::Statement> statement = db.prepare(sql);
        if (!statement || !statement.value().step().value_or(false)) return {};
        return statement->value(0);
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    FakeHistoryHost host;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    QPointer<history::HistoryWindow> window;
};

// Every note in the window's default order, newest first.
const QStringList kAllNotes = {kHistory[0].note, kHistory[1].note, kHistory[2].note,
                               kHistory[3].note};

TEST(HistoryWindowTest, ListsEveryRowNewestFirstWithWhatTheyCountAndWereWorth) {
    HistoryScene scene;
    history::HistoryWindow* window = scene.open();
    EXPECT_EQ(window->windowTitle(), "Drinking History");
    const QAbstractItemModel* model = scene.table()->model();
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    EXPECT_EQ(headers,
              QStringList({"Date", "Wine", "Bottles", "Reason", "Occasion", "Note", "Rating"}));
    EXPECT_EQ(scene.notes(), kAllNotes);
    // Dates show in the locale's short form, computed here with the same formatter.
    EXPECT_EQ(scene.column(0).first(), data::formatShortDate(QDate(2025, 12, 24), scene.locale));
    // The wine column is built from each row's own copy, so the vanished bottle still shows its
    // winery and type. Its empty vintage adds no leading text.
    EXPECT_EQ(scene.column(1), QStringList({"1994 Beaulieu Cabernet", "1995 Acacia Pinot Noir",
                                            "1994 Beaulieu Cabernet", "Vanished Pinot Noir"}));
    EXPECT_EQ(scene.column(3), QStringList({"Drunk", "Given away", "Drunk", "Drunk"}));
    // A row without a bottle value is worth its cost.
    EXPECT_EQ(scene.totals(), "7 bottles shown      At cost: 112.00      At bottle value: 157.00");
    // Bottles: 2 + 1 + 1 + 3 = 7. Cost: 2×20 + 22 + 20 + 3×10 = 112. Value: 2×30 + 22 + 30 + 3×15
    // = 157. By year, 2025 has 3 bottles at 62 and 82, and 2024 has 4 at 50 and 75.
    EXPECT_EQ(scene.yearTotals(), (std::vector<QStringList>{{"2025", "3", "62.00", "82.00"},
                                                            {"2024", "4", "50.00", "75.00"}}));
    QStringList years;
    for (int i = 0; i < scene.find<QComboBox>("cboYear")->count(); ++i) {
        years << scene.find<QComboBox>("cboYear")->itemText(i);
    }
    // The year list offers All Years, then each year that has rows, newest first.
    EXPECT_EQ(years, QStringList({"All Years", "2025", "2024"}));
    // The this-bottle label names the bottle the host shows.
    EXPECT_EQ(scene.find<QLabel>("lblThisBottle")->text(), "1994 Beaulieu Cabernet");
    EXPECT_TRUE(scene.prompter.texts().isEmpty()) << scene.prompter.lastText().toStdString();
}

TEST(HistoryWindowTest, FiltersNarrowTheRowsAndTheirTotals) {
    struct Case {
        QString year;
        QString reason;
        QString search;
        bool thisBottle;
        QStringList notes;
    };
    // The cases run in order on one window. Each sets all four controls so no filter carries over,
    // and the last one clears every filter.
    const std::vector<Case> cases = {
        {"2024", "All Reasons", "", false, {kHistory[2].note, kHistory[3].note}},
        {"All Years", "Given away", "", false, {kHistory[1].note}},
        {"2025", "Drunk", "", false, {kHistory[0].note}},
        // Typed text is looked for as it is: a quote, a wildcard, a winery's name.
        {"All Years", "All Reasons", "\"best\"", false, {kHistory[0].note}},
        {"All Years", "All Reasons", "100%", false, {kHistory[1].note}},
        {"All Years", "All Reasons", "_", false, {}},
        {"All Years", "All Reasons", "acacia", false, {kHistory[1].note}},
        {"All Years", "All Reasons", "", true, {kHistory[0].note, kHistory[2].note}},
        {"2024", "All Reasons", "", true, {kHistory[2].note}},
        {"All Years", "All Reasons", "", false, kAllNotes},
    };
    HistoryScene scene;
    scene.open();
    for (const Case& c : cases) {
        scene.chooseYear(c.year);
        scene.chooseReason(c.reason);
        scene.search(c.search);
        // setChecked changes the toggle without a click, so the filter must follow the checked
        // state itself.
        scene.find<QPushButton>("cmdThisBottle")->setChecked(c.thisBottle);
        EXPECT_EQ(scene.notes(), c.notes) << c.year.toStdString() << " " << c.search.toStdString();
    }
    // The other filters stay as the last case left them, so only the year narrows. 2024 holds 1 +
    // 3 = 4 bottles, with a cost of 20 + 30 = 50 and a value of 30 + 45 = 75, and the year grid
    // drops 2025.
    scene.chooseYear("2024");
    EXPECT_EQ(scene.totals(), "4 bottles shown      At cost: 50.00      At bottle value: 75.00");
    EXPECT_EQ(scene.yearTotals(), (std::vector<QStringList>{{"2024", "4", "50.00", "75.00"}}));
    EXPECT_TRUE(scene.prompter.texts().isEmpty()) << scene.prompter.lastText().toStdString();
}

TEST(HistoryWindowTest, ThisBottleWaitsForABottleOnShowAndFollowsItOnRefresh) {
    HistoryScene scene;
    scene.open();
    auto* thisBottle = scene.find<QPushButton>("cmdThisBottle");
    // Clicking checks the button and narrows the list to bottle 1's rows.
    thisBottle->click();
    EXPECT_EQ(scene.notes(), QStringList({kHistory[0].note, kHistory[2].note}));

    scene.host.shown = 2;
    // refresh rereads the host's shown bottle, so the checked filter moves to bottle 2.
    scene.window->refresh();
    EXPECT_EQ(scene.notes(), QStringList({kHistory[1].note}));

    // A new bottle being entered has no history to show.
    scene.host.shown.reset();
    // With no bottle shown, the button is disabled and unchecked, and every row comes back.
    scene.window->refresh();
    EXPECT_FALSE(thisBottle->isEnabled());
    EXPECT_FALSE(thisBottle->isChecked());
    EXPECT_EQ(scene.notes(), kAllNotes);
}

TEST(HistoryWindowTest, RefreshShowsATakeOutAndKeepsTheChosenRow) {
    HistoryScene scene;
    scene.open();
    // Selects the third row, the 2024 drink of bottle 1.
    scene.clickRow(2);
    history::TakeOutRequest request;
    request.date = QDate(2026, 2, 14);
    request.note = QStringLiteral("Valentine's");
    // A take-out made through the file path, dated later than every existing row.
    ASSERT_TRUE(history::takeOut(scene.cellarPath(), 2, request).ok());
    scene.window->refresh();
    EXPECT_EQ(scene.notes().first(), "Valentine's");
    // The selection follows the same entry, now one row lower, rather than staying at index 2.
    EXPECT_EQ(scene.table()->currentIndex().row(), 3);
    // 2026 enters the year list right after All Years.
    EXPECT_EQ(scene.find<QComboBox>("cboYear")->itemText(1), "2026");
}

TEST(HistoryWindowTest, ChoosingARowShowsItsBottleWhenItIsStillThere) {
    HistoryScene scene;
    scene.open();
    scene.clickRow(3);  // its bottle is gone
    scene.clickRow(0);  // the bottle on show already
    scene.clickRow(1);
    // Only bottle 2 is asked for; the vanished bottle and the one already shown are skipped.
    // QTRY_COMPARE keeps processing events until the count matches or it times out.
    QTRY_COMPARE(scene.host.asked.size(), size_t(1));
    EXPECT_EQ(scene.host.asked, std::vector<qint64>({2}));
}

// The dialog says what is wrong and keeps what was typed; OK writes the change.
TEST(HistoryWindowTest, EditChangesTheDayOccasionNoteAndRating) {
    HistoryScene scene;
    scene.open();
    scene.clickRow(0);
    // Return on the selected row opens the edit dialog as a child of the window.
    QTest::keyClick(scene.table(), Qt::Key_Return);
    auto* dialog = scene.window->findChild<history::HistoryEntryDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* date = dialog->findChild<QLineEdit*>("txtDate");
    auto* rating = dialog->findChild<QLineEdit*>("txtRating");
    auto* ok = dialog->findChild<QPushButton*>("cmdOK");
    // Both inputs are refused in turn. The bad date comes first, with the date message after the
    // typed text; once the date is valid, the rating of 101 is refused.
    const std::vector<std::pair<QString, QString>> refused = {
        {"13/45/2025", "13/45/2025" + QString(data::kInvalidDateMessage)},
        {"12/25/2025", "The rating must be a whole number from 1 to 100."},
    };
    rating->setText("101");
    for (const auto& [typed, message] : refused) {
        date->setText(typed);
        // Each refusal leaves the dialog open with the typed values.
        ok->click();
        EXPECT_EQ(scene.prompter.lastText(), message);
        EXPECT_TRUE(dialog->isVisible());
    }
    rating->setText("95");
    dialog->findChild<QLineEdit*>("txtOccasion")->setText("Boxing Day");
    dialog->findChild<QPlainTextEdit*>("txtNote")->setPlainText("better the day after");
    // The QPointer turns null when the dialog is destroyed, which is how the test sees it close.
    QPointer<QDialog> closing = dialog;
    ok->click();
    QTRY_VERIFY(closing.isNull());
    EXPECT_EQ(scene.notes().first(), "better the day after");
    EXPECT_EQ(scene.column(4).first(), "Boxing Day");
    EXPECT_EQ(scene.column(6).first(), "95");
    // Ordering by date puts the edited row, now dated 25 December 2025, first.
    EXPECT_EQ(scene
                  .stored("SELECT Date || '/' || Occasion || '/' || Rating FROM consumed "
                          "ORDER BY Date DESC LIMIT 1")
                  .toString(),
              "2025-12-25/Boxing Day/95");
}

// Only a drunk row whose bottle is still there asks whether its bottles go back on hand.
TEST(HistoryWindowTest, RemoveAsksAndPutsBottlesBackOnlyWhereTheyCanGo) {
    // One removal: the row chosen, the scripted answers, and whether Delete or the button is used.
    // Also the list row expected to go, bottle 1's resulting stock, and the bottles reported back
    // to the host.
    struct Case {
        int row;
        std::vector<Answer> answers;
        bool byKey;
        int removedRow;  // -1: nothing removed
        int stockOfBeaulieu;
        std::vector<qint64> putBack;
    };
    // Answering Yes twice on the drunk row puts its 2 bottles back: 6 + 2 = 8. Answering No to
    // putting back removes only the row, and No to removing keeps everything. The gift row and the
    // vanished-bottle row ask only one question.
    const std::vector<Case> cases = {
        {0, {Answer::Yes, Answer::Yes}, false, 0, 8, {1}},
        {0, {Answer::Yes, Answer::No}, true, 0, 6, {}},
        {0, {Answer::No}, false, -1, 6, {}},
        {1, {Answer::Yes}, false, 1, 6, {}},  // given away
        {3, {Answer::Yes}, true, 3, 6, {}},   // its bottle is gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // A new scene for each case, so each starts from the full history and a stock of 6.
        HistoryScene scene;
        scene.open();
        scene.clickRow(c.row);
        for (Answer answer : c.answers) scene.prompter.answer(answer);
        if (c.byKey) {
            QTest::keyClick(scene.table(), Qt::Key_Delete);
        } else {
            scene.find<QPushButton>("cmdRemove")->click();
        }
        QStringList left = kAllNotes;
        if (c.removedRow >= 0) left.removeAt(c.removedRow);
        EXPECT_EQ(scene.notes(), left);
        // The number of messages shown equals the number of answers given, so no extra question
        // was asked.
        EXPECT_EQ(scene.prompter.texts().size(), qsizetype(c.answers.size()));
        EXPECT_EQ(scene.stored("SELECT Stock FROM cabernet WHERE ID = 1").toInt(),
                  c.stockOfBeaulieu);
        EXPECT_EQ(scene.host.putBack, c.putBack);
    }
}

TEST(HistoryWindowTest, RemoveQuestionsNameTheRowAndTheBottles) {
    HistoryScene scene;
    scene.open();
    scene.clickRow(0);
    const QString day = data::formatShortDate(QDate(2025, 12, 24), scene.locale);
    // The first question names the row by its date and wine; the second gives its bottle count.
    scene.prompter.expect(
        "Remove the row of " + day + ", 1994 Beaulieu Cabernet from the drinking history?",
        Answer::Yes);
    scene.prompter.expect("Put the 2 bottles of this row back on hand?", Answer::Yes);
    scene.find<QPushButton>("cmdRemove")->click();
    // The removal question defaults to No.
    EXPECT_EQ(scene.prompter.buttons().first(), platform::Buttons::YesNoDefaultNo);
    // TotalCost follows the stock after the put-back: 8 × 20 = 160.
    EXPECT_DOUBLE_EQ(scene.stored("SELECT TotalCost FROM cabernet WHERE ID = 1").toDouble(), 160.0);
}

TEST(HistoryWindowTest, ARowRemovedByAnotherProgramIsSaidAndLeavesTheList) {
    HistoryScene scene;
    scene.open();
    scene.clickRow(0);
    db::Database other;
    ASSERT_SUCCEEDED(other.open(scene.cellarPath()));
    // Another connection deletes the selected row, matched by its note, before Remove is pressed.
    ASSERT_SUCCEEDED(other.exec("DELETE FROM consumed WHERE Note LIKE 'Joe%'"));
    other.close();
    scene.prompter.answer(Answer::Yes);  // remove
    scene.prompter.answer(Answer::Yes);  // put back
    scene.find<QPushButton>("cmdRemove")->click();
    // The removal reports the row as missing, puts nothing back and leaves the stock alone.
    EXPECT_EQ(scene.prompter.lastText(),
              "The row was not removed. That row of the drinking history is no longer there: "
              "another program may have removed it.");
    EXPECT_EQ(scene.stored("SELECT Stock FROM cabernet WHERE ID = 1").toInt(), 6);
    EXPECT_TRUE(scene.host.putBack.empty());
    // The list is reread, so the deleted row drops out and the other three remain.
    EXPECT_EQ(scene.notes(), kAllNotes.mid(1));
}

// A table of that name made by another program is named, with what to do, and left alone.
TEST(HistoryWindowTest, AForeignTableOfTheHistorysNameIsSaid) {
    HistoryScene scene;
    db::Database other;
    ASSERT_SUCCEEDED(other.open(scene.cellarPath()));
    // Replaces the history table with one of a different shape before the window opens.
    ASSERT_SUCCEEDED(other.exec("DROP TABLE consumed; CREATE TABLE consumed (Name TEXT)"));
    other.close();
    scene.open();
    // Opening reports that the table is not the drinking history and tells the user to rename or
    // remove it.
    EXPECT_TRUE(scene.prompter.lastText().startsWith(
        "The drinking history could not be read. The table 'consumed' is not the drinking "
        "history"))
        << scene.prompter.lastText().toStdString();
    EXPECT_TRUE(scene.prompter.lastText().contains("rename or remove that table"));
    // No rows are shown from the foreign table.
    EXPECT_TRUE(scene.notes().isEmpty());
}

TEST(HistoryWindowTest, PlaceAndSizeAreKeptAndF1ShowsTheWindowsPage) {
    // Held by pointer so the scene can outlive two openings of the window, the first of which
    // deletes itself on close.
    auto scene = std::make_unique<HistoryScene>();
    history::HistoryWindow* first = scene->open();
    first->setGeometry(40, 50, 640, 380);
    // Escape closes the window. sendPostedEvents with DeferredDelete runs its pending deletion, so
    // the QPointer is null afterwards.
    QTest::keyClick(scene->table(), Qt::Key_Escape);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scene->window.isNull());
    // Closing saves the window's width to the settings file under History.
    EXPECT_EQ(data::ReadIniValue(scene->settingsPath(), "History", "Width"), "640");

    history::HistoryWindow* again = scene->open();
    // A new window opens at the saved place and size.
    EXPECT_EQ(again->geometry(), QRect(40, 50, 640, 380));

    // F1 help is tied to the table through the window's help context, which the built help maps to
    // its own page.
    EXPECT_EQ(platform::helpContextOf(scene->table()), history::HistoryWindow::kHelpContext);
    const BuiltHelp help;
    ASSERT_TRUE(help.isReady()) << help.problem().toStdString();
    EXPECT_EQ(help.contextTarget(history::HistoryWindow::kHelpContext), "history.html");
}

}  // namespace
}  // namespace vt::test
