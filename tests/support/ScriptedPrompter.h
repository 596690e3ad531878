#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "platform/Prompter.h"

namespace vt::test {

// Answers message boxes from a script. Notices (an OK button) are recorded and answered
// Ok. Questions take the next scripted answer; a question with no answer left, or one
// whose text differs from the scripted text, fails the test and is refused
// (No, or Cancel for a Retry/Cancel box).
class ScriptedPrompter : public platform::Prompter {
public:
    using Answer = platform::Answer;
    using Buttons = platform::Buttons;
    using Icon = platform::Icon;

    // The next question must read `text` exactly, and gets `answer`.
    void expect(const QString& text, Answer answer);
    // The next question gets `answer`, whatever it asks.
    void answer(Answer answer);

    Answer ask(const QString& text, Buttons buttons, Icon icon) override;

    // Runs as each message is shown, before it is answered: a test looks at the windows
    // as they stand while the user reads the message.
    std::function<void(const QString& text)> onShown;

    // Every message shown, notices and questions, in order.
    const QStringList& texts() const { return texts_; }
    const QList<Icon>& icons() const { return icons_; }
    const QList<Buttons>& buttons() const { return buttons_; }
    QString lastText() const { return texts_.isEmpty() ? QString() : texts_.last(); }

    int remainingAnswers() const { return static_cast<int>(script_.size()); }

    // Forgets the messages shown and the answers not yet given.
    void clear();

private:
    struct Step {
        std::optional<QString> text;
        Answer answer;
    };

    Answer answerQuestion(const QString& text, Answer refusal);

    std::deque<Step> script_;
    QStringList texts_;
    QList<Icon> icons_;
    QList<Buttons> buttons_;
};

}  // namespace vt::test
