#pragma once

#include "platform/Prompter.h"

class QWidget;

namespace vt::platform {

// The program's message boxes: a modal QMessageBox titled "Vintrove", owned by the active window.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    Answer ask(const QString& text, Buttons buttons, Icon icon) override;

private:
    QWidget* owner() const;

    QWidget* parent_;
};

}  // namespace vt::platform
