#pragma once

#include <QTimer>
#include <QWidget>

#include "browse/BottleListHost.h"

class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QTableView;

namespace vt::db {
class DataControl;
}

namespace vt::browse {

class BottleListModel;
class LabelThumbnails;
class ViewTotal;

// "Bottle List": the main window's whole view beside it, one row per bottle, with the
// count and worth of the view below. Its current row is the main window's current
// bottle, both ways; a click on a column's header orders the view by that column.
class BottleListWindow : public QWidget {
    Q_OBJECT

public:
    BottleListWindow(db::DataControl& dataControl, const BottleListContext& context,
                     QWidget* owner);
    ~BottleListWindow() override;

    // Shows the window where it was left, or beside its owner the first time; a window
    // already shown comes to the front.
    void open();
    // Whether the list was open when its owner last closed, so it opens again with it.
    static bool wasLeftOpen(const QString& settingsFile);

    // The main window's view changed its rows (a new view, a bottle added, saved or
    // deleted).
    void viewChanged();
    // The main window's current bottle changed: its row becomes the list's current row.
    void followCurrentBottle();
    // Closes the list as its owner closes, to open again when the owner does.
    void closeWithOwner();

    // How many rows the list has read from the file since it opened.
    qint64 rowsRead() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void buildColumnChoices();
    void showDetailColumn(int section, bool shown);
    void restoreDetailColumns();
    void placeBesideOwner();
    bool restorePlace();
    bool restoreColumnWidths();
    int columnsWidth() const;
    void fitColumnsToWidth();
    void savePlace() const;

    void currentRowChanged(const QModelIndex& current);
    void chooseCurrentRow();
    void rowActivated();
    void drinkChosenRow();
    void openChosenRowDetails();
    void orderBy(int section);
    bool orderByDetail(int section, bool descending);
    bool orderByField(int section, bool descending);
    QModelIndex listIndex(int row, int column) const;
    void showOrderIndicator();
    void popUpRowMenu(const QPoint& position);
    void popUpHeaderMenu(const QPoint& position);
    void fillOrderMenu(QMenu& menu);
    void showCount();
    void tellReadFailure();

    db::DataControl& Data1;
    BottleListContext context_;
    BottleListModel* model_ = nullptr;
    LabelThumbnails* thumbnails_ = nullptr;  // what the table shows: the model, labels drawn
    QList<QAction*> columnChoices_;          // one a detail column, checked while shown
    ViewTotal* total_ = nullptr;
    QTableView* lstBottles = nullptr;
    QLabel* lblCount = nullptr;
    QAction* mnuDrink = nullptr;
    QAction* mnuDetails = nullptr;
    QTimer chooseTimer_;      // a row chosen in the list goes to the main window after the event
    bool following_ = false;  // the list is being set to the main window's bottle
    bool leftOpen_ = false;
    bool orderingView_ = false;  // the main window is taking an order from the list
    // The order last applied from the list, while it is still the view's order.
    int orderedSection_ = -1;
    bool orderedDescending_ = false;
    QString orderedView_;
};

}  // namespace vt::browse
