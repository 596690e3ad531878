/*
 * Tests ScriptedPrompter, a test double that answers prompts from a script, and
 * MessageBoxPrompter, which shows real message boxes. ScriptedPrompter consumes queued answers in
 * order, checks any expected question text, and records every text and icon it is given. A
 * question with nothing queued, or with different text, raises a nonfatal failure and gets the
 * negative answer for its buttons. Each MessageBoxPrompter test arms a zero-delay timer before the
 * call; it fires inside the modal box's own event loop, inspects the box and clicks a button to
 * end it.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/MessageBoxPrompter.h"
#include "support/ScriptedPrompter.h"

namespace vt::test {
namespace {

using platform::Answer;
using platform::Icon;

// expect ties an answer to a question's text, while answer queues one for whatever is asked next.
TEST(ScriptedPrompterTest, AnswersQuestionsInOrderAndNoticesWithOk) {
    ScriptedPrompter prompter;
    prompter.expect("Delete?", Answer::Yes);
    prompter.answer(Answer::No);

    EXPECT_TRUE(prompter.askYesNo("Delete?"));
    prompter.tell("Done");  // a notice takes no scripted answer
    EXPECT_FALSE(prompter.askYesNo("Leave?", Icon::Exclamation));

    EXPECT_EQ(prompter.texts(), (QStringList{"Delete?", "Done", "Leave?"}));
    // askYesNo defaults to the Question icon, and tell records None.
    EXPECT_EQ(prompter.icons(), (QList<Icon>{Icon::Question, Icon::None, Icon::Exclamation}));
    EXPECT_EQ(prompter.remainingAnswers(), 0);
}

TEST(ScriptedPrompterTest, UnexpectedOrDifferentQuestionFailsAndAnswersNo) {
    ScriptedPrompter prompter;
    Answer answer = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(answer = prompter.ask("Leave?", platform::Buttons::YesNo, Icon::None),
                            "unexpected question \"Leave?\"");
    EXPECT_EQ(answer, Answer::No);

    prompter.expect("Save?", Answer::Yes);
    EXPECT_NONFATAL_FAILURE(answer = prompter.ask("Delete?", platform::Buttons::YesNo, Icon::None),
                            "\"Save?\" was expected");
    EXPECT_EQ(answer, Answer::No);
    // The mismatched question still used up the answer scripted for "Save?".
    EXPECT_EQ(prompter.remainingAnswers(), 0);
}

TEST(ScriptedPrompterTest, AnUnexpectedRetryOrCancelBoxIsCancelled) {
    ScriptedPrompter prompter;
    Answer answer = Answer::Retry;
    EXPECT_NONFATAL_FAILURE(
        answer = prompter.ask("Disk full", platform::Buttons::RetryCancel, Icon::None),
        "unexpected question \"Disk full\"");
    // An unscripted Retry or Cancel question is answered Cancel rather than No.
    EXPECT_EQ(answer, Answer::Cancel);
}

// Disk trouble offers Retry and Cancel; closing the box without choosing cancels.
TEST(MessageBoxPrompterTest, RetryCancelBoxAnswersWithTheButtonChosen) {
    platform::MessageBoxPrompter prompter;
    for (const auto& [button, expected] : {std::pair{QMessageBox::Retry, Answer::Retry},
                                           std::pair{QMessageBox::Cancel, Answer::Cancel}}) {
        QList<QAbstractButton*> offered;
        // The init-capture copies the button from the structured binding into the lambda.
        QTimer::singleShot(0, [&, pressed = button] {
            auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            offered = box->buttons();
            // Escape and closing the box map to Cancel.
            EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
            box->button(pressed)->click();
        });
        EXPECT_EQ(prompter.ask("No disk", platform::Buttons::RetryCancel, Icon::None), expected);
        // Only Retry and Cancel are offered.
        EXPECT_EQ(offered.size(), 2);
    }
}

// What the user typed may stand in a message; markup in it is shown as typed.
TEST(MessageBoxPrompterTest, ShowsEveryMessageAsPlainText) {
    platform::MessageBoxPrompter prompter;
    // The leading "<b>" would turn bold under Qt::AutoText, so it shows whether the text is
    // treated as plain.
    const QString message = "<b>x is not a valid date format. Please use format such as 1-1-97. ";
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    QString shown;
    QTimer::singleShot(0, [&] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        title = box->windowTitle();
        shown = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    prompter.tell(message);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, message);
    EXPECT_EQ(title, "Vintrove");
}

// A message from a topmost dialog (the search count) stands above that dialog, centred on
// it, not behind it at the middle of the screen.
TEST(MessageBoxPrompterTest, TheActiveWindowOwnsTheBoxWhichStandsAboveItCentredOnIt) {
    QWidget mainWindow;
    mainWindow.setGeometry(0, 0, 780, 580);
    mainWindow.show();
    // The dialog stays above the main window, as a topmost search dialog does.
    QDialog dialog(&mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint);
    dialog.setGeometry(20, 30, 300, 200);
    dialog.show();
    dialog.activateWindow();
    // The prompter looks for the active window, so the test first waits until the dialog is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    // Although the main window is passed in, the active dialog is expected to own the box.
    platform::MessageBoxPrompter prompter(&mainWindow);
    QWidget* owner = nullptr;
    bool onTop = false;
    QPoint centre;
    QTimer::singleShot(0, [&] {
        auto box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        owner = box->parentWidget();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        centre = box->frameGeometry().center();
        box->button(QMessageBox::Ok)->click();
    });
    prompter.tell("The search found 3 bottles");
    EXPECT_EQ(owner, &dialog);
    EXPECT_TRUE(onTop);
    // A tolerance of 4 pixels in Manhattan distance absorbs rounding in the window frames.
    EXPECT_LE((centre - dialog.frameGeometry().center()).manhattanLength(), 4);
}

}  // namespace
}  // namespace vt::test
