/*
 * Keeps a queue of scripted answers that questions consume in order. It also records every
 * message's text, icon and buttons, and calls onShown before answering.
 */
#include "support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace vt::test {

void ScriptedPrompter::expect(const QString& text, Answer answer) {
    script_.push_back({text, answer});
}

void ScriptedPrompter::answer(Answer answer) {
    script_.push_back({std::nullopt, answer});
}

platform::Answer ScriptedPrompter::ask(const QString& text, Buttons buttons, Icon icon) {
    texts_.append(text);
    icons_.append(icon);
    buttons_.append(buttons);
    if (onShown) onShown(text);
    // A notice takes no scripted step, so scripts list only questions.
    if (buttons == Buttons::Ok) return Answer::Ok;
    return answerQuestion(text, buttons == Buttons::RetryCancel ? Answer::Cancel : Answer::No);
}

platform::Answer ScriptedPrompter::answerQuestion(const QString& text, Answer refusal) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected question \"" << text.toStdString()
                      << "\": no answer scripted; refused";
        return refusal;
    }
    const Step step = script_.front();
    script_.pop_front();
    // A step scripted by answer() has no text and matches any question. A mismatched step is still
    // used up, so the steps after it stay in order.
    if (step.text.has_value() && *step.text != text) {
        ADD_FAILURE() << "question \"" << text.toStdString() << "\" asked where \""
                      << step.text->toStdString() << "\" was expected; refused";
        return refusal;
    }
    return step.answer;
}

void ScriptedPrompter::clear() {
    script_.clear();
    texts_.clear();
    icons_.clear();
    buttons_.clear();
}

}  // namespace vt::test
