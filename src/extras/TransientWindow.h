#pragma once

#include <QSet>
#include <QWidget>

namespace vt::extras {

// A window that goes away at the user's first click on it, or as soon as another window
// takes the focus, a click on the main window included. Having no close button, it also
// goes away on Escape, for a user at the keyboard. It is released when it closes, so
// the next opening builds it afresh.
class TransientWindow : public QWidget {
    Q_OBJECT

public:
    TransientWindow(QWidget* mainWindow, Qt::WindowFlags flags);

    // Shows the window centred on the main window and gives it the focus.
    void showCentred();

protected:
    // A click on one of these children does nothing; everywhere else it closes the window.
    void ignoreClicksOn(QWidget* child) { inertChildren_.insert(child); }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* mainWindow_;
    QSet<QWidget*> inertChildren_;
    bool pressedToClose_ = false;
    bool hadFocus_ = false;  // the window loses the focus only once it has had it
};

}  // namespace vt::extras
