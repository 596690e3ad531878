#pragma once

#include <QString>

namespace vt::platform {

// YesNoDefaultNo: for a question whose Yes loses something, so Enter alone never does.
// RetryCancel: for disk trouble the user may mend (insert a disk) before trying again.
enum class Buttons { Ok, YesNo, YesNoDefaultNo, RetryCancel };
enum class Icon { None, Question, Exclamation, Information, Critical };
enum class Answer { Ok, Yes, No, Retry, Cancel };

// Every message box of the program goes through a Prompter, so that tests can answer
// them from a script.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer ask(const QString& text, Buttons buttons, Icon icon) = 0;

    // A notice with an OK button and no icon.
    void tell(const QString& text) { ask(text, Buttons::Ok, Icon::None); }
    bool askYesNo(const QString& text, Icon icon = Icon::Question) {
        return ask(text, Buttons::YesNo, icon) == Answer::Yes;
    }
};

}  // namespace vt::platform
