/*
 * Tests BottleEditor's New, Save, Cancel, Delete, validation, write failures and replaced-cellar
 * handling over a real cellar file in a temporary folder. FakeForm binds two text fields to the
 * DataControl and records the layouts and calls it gets. ScriptedPrompter answers each message box
 * with a scripted answer. storedWineries reads the file on its own connection to show what was
 * really written. Several tests loop over cases and call reopen for each one, so every case starts
 * from a fresh file.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "app/BottleEditor.h"
#include "data/Cellar.h"
#include "db/BoundField.h"
#include "db/DataControl.h"
#include "db/Sqlite.h"
#include "find/ViewOrder.h"
#include "support/CellarWithBottles.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {
namespace {

using app::Layout;
using platform::Answer;

// The texts must match the editor's messages exactly, since the prompter matches questions by
// their text.
const QString kEmptyBottleQuestion =
    "You have not entered any information to save. Do you really want to save this empty "
    "bottle?";
const QString kChangedQuestion =
    "You have changed information about this bottle.Would you like to save change(s)??";
const QString kDeleteQuestion =
    "Are you sure you want to remove this bottle? If you answer Yes, this record will be "
    "permanently deleted.";
const QString kNothingToDelete = "OOPS! You have no bottles to delete.";
const QString kReadOnlyCellar =
    "This cellar can only be read: the file Wine.mdb is read-only. You can look through your "
    "bottles, but changes to them cannot be saved. To change your cellar, leave Vintrove, "
    "make Wine.mdb writable and start Vintrove again.";
const QString kCellarReplaced =
    "Another program has put a new cellar file in place of the one this window showed (a "
    "restore, a compaction or a repair). The window now shows the new cellar; changes not "
    "yet saved could not be kept.";

// The form without widgets: two bound fields, and a record of what the editor asked.
class FakeForm : public app::EditingForm {
public:
    // Binding makes the control fill these fields as it moves and read them when it writes.
    explicit FakeForm(db::DataControl& data) {
        data.bind(&winery);
        data.bind(&cost);
    }

    void showLayout(Layout layout) override { layouts.push_back(layout); }
    void focusFirstField() override { ++focused; }
    bool allFieldsEmpty() const override {
        return winery.text().isEmpty() && cost.text().isEmpty();
    }
    bool anyFieldChanged() const override { return winery.isChanged() || cost.isChanged(); }
    void emptyFields() override {
        winery.setText(QString());
        cost.setText(QString());
    }
    void forgetFieldChanges() override {
        winery.setChanged(false);
        cost.setChanged(false);
    }
    void fillInNewBottle() override {
        // A new bottle with no cost is stored with "0", which the first test checks after Save.
        if (cost.text().isEmpty()) cost.setText(QStringLiteral("0"));
    }
    void completeChangedBottle() override { ++completed; }

    db::TextField winery{QStringLiteral("Winery")};
    db::TextField cost{QStringLiteral("Cost")};
    std::vector<Layout> layouts;
    int focused = 0;
    int completed = 0;
};

// The editor over a cellar in a temporary folder, with scripted message boxes.
class BottleEditorTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The form's fields are unbound here because the form is destroyed before the control,
        // which would otherwise keep pointers to them.
        control.close();
        control.unbindAll();
        // Every scripted answer must have been asked for.
        EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
    }

    QString cellarPath() const { return folder.filePath(data::kDatabaseFile); }

    // Makes the cellar and shows its view in winery order, at its first bottle.
    void open(const std::vector<Bottle>& bottles) {
        makeCellarWithBottles(cellarPath(), bottles);
        control.setDatabaseName(cellarPath());
        ASSERT_SUCCEEDED(find::showView(control, find::defaultView(QString(), false)));
        editor.setLayout(bottles.empty() ? Layout::EmptyCellar : Layout::Browsing);
        // The layouts from earlier cases are cleared, so each case sees only what follows its
        // open.
        form.layouts.clear();
    }
    // The same with a new cellar in place of the one shown.
    void reopen(const std::vector<Bottle>& bottles) {
        // The control lets go of the file before it is deleted and made again.
        control.close();
        QFile::remove(cellarPath());
        open(bottles);
    }

    // The wineries the cellar file holds, read on a connection of their own.
    QStringList storedWineries() const {
        // Read-only and apart from the control, so rows still waiting in the control's buffer are
        // not counted.
        db::Database file;
        EXPECT_SUCCEEDED(file.open(cellarPath(), db::Database::OpenMode::ExistingReadOnly));
        auto query = file.prepare(QStringLiteral("SELECT Winery FROM cabernet ORDER BY Winery"));
        QStringList wineries;
        while (query.ok()) {
            auto row = query.value().step();
            // The loop stops at the end of the rows or on a failed step.
            if (!row.ok() || !*row) break;
            wineries << query.value().value(0).toString();
        }
        return wineries;
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    // Members are built in this order because each one takes the one before it.
    db::DataControl control{data::cellarCatalog()};
    FakeForm form{control};
    app::BottleEditor editor{control, prompter, form};
};

TEST_F(BottleEditorTest, NewThenSaveStoresTheFilledInBottleAndBrowsesIt) {
    open({{{"Winery", "Acacia"}}});
    editor.newBottle();
    EXPECT_EQ(editor.layout(), Layout::NewBottle);
    EXPECT_EQ(form.focused, 1);
    form.winery.setText(QStringLiteral("Beringer"));
    editor.save();
    EXPECT_EQ(editor.layout(), Layout::Browsing);
    EXPECT_EQ(storedWineries(), (QStringList{"Acacia", "Beringer"}));
    EXPECT_EQ(form.winery.text(), "Beringer");  // the saved bottle is on show
    EXPECT_EQ(form.cost.text(), "0");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// An empty new bottle is stored only when the user says so; otherwise the editor returns
// to the bottle it left, or to the empty cellar.
TEST_F(BottleEditorTest, EmptyNewBottleIsStoredOnlyOnYes) {
    struct Case {
        std::vector<Bottle> bottles;
        Answer answer;
        Layout after;
        QStringList stored;
    };
    const Case cases[] = {
        {{{{"Winery", "Acacia"}}}, Answer::No, Layout::Browsing, {"Acacia"}},
        {{}, Answer::No, Layout::EmptyCellar, {}},
        {{{{"Winery", "Acacia"}}}, Answer::Yes, Layout::Browsing, {"", "Acacia"}},
        {{}, Answer::Yes, Layout::Browsing, {""}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bottles.size());
        SCOPED_TRACE(int(test.answer));
        reopen(test.bottles);
        editor.newBottle();
        prompter.expect(kEmptyBottleQuestion, test.answer);
        editor.save();
        EXPECT_EQ(editor.layout(), test.after);
        EXPECT_EQ(storedWineries(), test.stored);
    }
}

TEST_F(BottleEditorTest, CancelReturnsToTheRememberedBottleAndStoresNothing) {
    open({{{"Winery", "Acacia"}}, {{"Winery", "Beringer"}}, {{"Winery", "Caymus"}}});
    ASSERT_SUCCEEDED(control.moveNext());
    ASSERT_EQ(form.winery.text(), "Beringer");
    editor.newBottle();
    form.winery.setText(QStringLiteral("Dominus"));
    editor.cancel();
    EXPECT_EQ(editor.layout(), Layout::Browsing);
    EXPECT_EQ(form.winery.text(), "Beringer");
    EXPECT_EQ(storedWineries(), (QStringList{"Acacia", "Beringer", "Caymus"}));
    // No later move stores the abandoned bottle.
    ASSERT_SUCCEEDED(control.moveNext());
    EXPECT_EQ(storedWineries(), (QStringList{"Acacia", "Beringer", "Caymus"}));
}

TEST_F(BottleEditorTest, CancelInAnEmptyCellarLaysOutTheEmptyCellar) {
    open({});
    editor.newBottle();
    editor.cancel();
    EXPECT_EQ(form.layouts, (std::vector<Layout>{Layout::NewBottle, Layout::EmptyCellar}));
    EXPECT_TRUE(storedWineries().isEmpty());
}

TEST_F(BottleEditorTest, DeleteAsksAndTheLastBottleLeavesAnEmptyCellar) {
    struct Case {
        std::vector<Bottle> bottles;
        Answer answer;
        QStringList stored;
        std::vector<Layout> layouts;
    };
    const Case cases[] = {
        {{{{"Winery", "Acacia"}}, {{"Winery", "Beringer"}}},
         Answer::No,
         {"Acacia", "Beringer"},
         {}},
        {{{{"Winery", "Acacia"}}, {{"Winery", "Beringer"}}}, Answer::Yes, {"Beringer"}, {}},
        {{{{"Winery", "Acacia"}}}, Answer::Yes, {}, {Layout::EmptyCellar}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.bottles.size());
        SCOPED_TRACE(int(test.answer));
        reopen(test.bottles);
        prompter.expect(kDeleteQuestion, test.answer);
        editor.deleteBottle();
        EXPECT_EQ(storedWineries(), test.stored);
        EXPECT_EQ(form.layouts, test.layouts);
    }
}

TEST_F(BottleEditorTest, DeleteInAnEmptyCellarSaysThereIsNothingToDelete) {
    open({});
    editor.deleteBottle();
    EXPECT_EQ(prompter.texts(), QStringList{kNothingToDelete});
    EXPECT_TRUE(form.layouts.empty());
}

// A read-only cellar refuses New and Delete each time, and says once, at the first edit,
// that edits cannot be kept.
TEST_F(BottleEditorTest, ReadOnlyCellarRefusesNewAndDeleteAndTellsOnceOfEdits) {
    // Set before open, so the view is opened read-only.
    control.setReadOnly(true);
    open({{{"Winery", "Acacia"}}});
    editor.newBottle();
    editor.deleteBottle();
    EXPECT_EQ(prompter.texts(), (QStringList{kReadOnlyCellar, kReadOnlyCellar}));
    EXPECT_EQ(editor.layout(), Layout::Browsing);
    prompter.clear();
    {
        // Changes while a bottle is shown are none of the user's.
        const auto showing = editor.whileShowingBottle();
        editor.fieldEdited();
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
    form.winery.setText(QStringLiteral("Beringer"));
    editor.fieldEdited();
    // The second edit is not told again.
    editor.fieldEdited();
    EXPECT_EQ(prompter.texts(), QStringList{kReadOnlyCellar});
}

TEST_F(BottleEditorTest, ValidateKeepsTheChangesOnYesAndDropsThemOnNo) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(int(answer));
        reopen({{{"Winery", "Acacia"}}, {{"Winery", "Beringer"}}});
        // The hook runs validate as the move leaves the changed bottle.
        control.onValidate = [this] { editor.validate(); };
        form.winery.setText(QStringLiteral("Abreu"));
        prompter.expect(kChangedQuestion, answer);
        ASSERT_SUCCEEDED(control.moveNext());
        // Only Yes completes the bottle, and so only Yes keeps "Abreu" in the file.
        EXPECT_EQ(form.completed, answer == Answer::Yes ? 1 : 0);
        const QStringList kept = answer == Answer::Yes ? QStringList{"Abreu", "Beringer"}
                                                       : QStringList{"Acacia", "Beringer"};
        EXPECT_EQ(storedWineries(), kept);
        form.completed = 0;
    }
}

// A failed write of a new bottle is told and keeps the bottle; one of a changed bottle
// asks whether to let the changes go, in the words of a move or of closing.
TEST_F(BottleEditorTest, FailedWriteAsksOrTellsAsTheMomentNeeds) {
    open({{{"Winery", "Acacia"}}});
    const db::Error error{db::ErrSqliteBase + 13, QStringLiteral("database or disk is full")};

    form.forgetFieldChanges();
    // With no field changed, the failure is passed over without a question, and writeFailed gives
    // true.
    EXPECT_TRUE(editor.writeFailed(error));  // only the totals were due
    EXPECT_TRUE(prompter.texts().isEmpty());

    form.winery.setText(QStringLiteral("Abreu"));
    prompter.expect(
        "database or disk is full\n\nGo on anyway and lose your unsaved changes to this bottle? "
        "Choose No to stay on this bottle with your changes.",
        Answer::Yes);
    // Yes lets the move go on, so writeFailed gives true.
    EXPECT_TRUE(editor.writeFailed(error));
    {
        // While closing, the question speaks of closing, and No keeps the window open, so
        // writeFailed gives false.
        const auto closing = editor.whileClosing();
        prompter.expect(
            "database or disk is full\n\nClose Vintrove anyway and lose your unsaved changes to "
            "this bottle? Choose No to keep the window open with your changes.",
            Answer::No);
        EXPECT_FALSE(editor.writeFailed(error));
    }

    ASSERT_SUCCEEDED(control.addNew());
    form.winery.setText(QStringLiteral("Beringer"));
    prompter.clear();
    // A new bottle's failed write asks nothing: it is told, and the bottle is kept.
    EXPECT_FALSE(editor.writeFailed(error));
    EXPECT_EQ(prompter.texts(), QStringList{"Data error event hit err:database or disk is full"});
}

TEST_F(BottleEditorTest, ReplacedCellarIsToldAndShownExceptWhileANewBottleIsTyped) {
    open({{{"Winery", "Acacia"}}});
    makeCellarWithBottles(folder.filePath("restored.mdb"), {{{"Winery", "Opus One"}}});
    // The rename puts a different cellar file in place of the one the control has open.
    ASSERT_EQ(std::rename(folder.filePath("restored.mdb").toLocal8Bit().constData(),
                          cellarPath().toLocal8Bit().constData()),
              0);
    editor.setLayout(Layout::NewBottle);
    // While a new bottle is being typed, the replaced file is not shown.
    EXPECT_FALSE(editor.showReplacedCellar());
    editor.setLayout(Layout::Browsing);
    EXPECT_TRUE(editor.showReplacedCellar());
    EXPECT_EQ(prompter.texts(), QStringList{kCellarReplaced});
    EXPECT_EQ(form.winery.text(), "Opus One");
    // The second call finds nothing to tell, since the new file is now the one read.
    EXPECT_FALSE(editor.showReplacedCellar());  // told once: the new file is the one read
}

}  // namespace
}  // namespace vt::test
