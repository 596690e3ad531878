#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/ScriptedPrompter.h"

namespace vt::test {
namespace {

using platform::Answer;
using platform::Icon;

TEST(ScriptedPrompterTest, AnswersQuestionsInOrderAndNoticesWithOk) {
    ScriptedPrompter prompter;
    prompter.expect("Delete?", Answer::Yes);
    prompter.answer(Answer::No);

    EXPECT_TRUE(prompter.askYesNo("Delete?"));
    prompter.tell("Done");  // a notice takes no scripted answer
    EXPECT_FALSE(prompter.askYesNo("Leave?", Icon::Exclamation));

    EXPECT_EQ(prompter.texts(), (QStringList{"Delete?", "Done", "Leave?"}));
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
    EXPECT_EQ(prompter.remainingAnswers(), 0);
}

}  // namespace
}  // namespace vt::test
