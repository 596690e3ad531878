#pragma once

#include <QHeaderView>
#include <QTableView>

#include "MainWindowFixture.h"
#include "browse/BottleListModel.h"
#include "browse/BottleListWindow.h"

namespace vt::test {

// The main window with its bottle list, opened as the user opens it.
class BottleListTest : public MainWindowTest {
protected:
    // Ctrl+L in the main window; the list is shown and its view's worth worked out.
    browse::BottleListWindow* openList();
    browse::BottleListWindow* list() const;
    QTableView* table() const;
    QString cell(int row, int column) const;
    QStringList column(int column) const;  // every row of one column, in the list's order
    int currentRow() const;
    QString countLine() const;
    void waitForTotal() const;
    // A click on the row, as the user makes it; the main window moves after the click.
    void clickRow(int row);
    void keyInList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Typing into a box of the main window, which the user first goes back to.
    void typeInMainWindow(const char* name, const QString& keys);
    void keyInMainWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void clickHeader(int section);
    QString recordSource() const { return window->dataControl().recordSource(); }
};

}  // namespace vt::test
