#include "platform/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace vt::platform {
namespace {

QMessageBox::Icon messageBoxIcon(Icon icon) {
    switch (icon) {
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Exclamation:
            return QMessageBox::Warning;
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

// The window the user is working in owns the box, so it stands above that window (a
// topmost dialog included) and is centred on it; without one, the window given.
QWidget* MessageBoxPrompter::owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return parent_ ? parent_->window() : nullptr;
}

Answer MessageBoxPrompter::ask(const QString& text, Buttons buttons, Icon icon) {
    QWidget* const owner = this->owner();
    QMessageBox box(owner);
    if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    box.setWindowTitle(QStringLiteral("Vintrove"));
    // What the user typed may stand in a message: it is shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(messageBoxIcon(icon));
    if (buttons == Buttons::RetryCancel) {
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        return box.exec() == QMessageBox::Retry ? Answer::Retry : Answer::Cancel;
    }
    if (buttons != Buttons::Ok) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        // Closing the box without choosing is a No, never a silent Yes.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    const int result = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

}  // namespace vt::platform
