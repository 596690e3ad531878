#pragma once

#include <QTimer>
#include <QWidget>
#include <optional>
#include <vector>

#include "data/HistoryTable.h"
#include "db/Error.h"
#include "history/HistoryHost.h"
#include "history/TakeOut.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTableView;
class QTableWidget;

namespace vt::history {

class HistoryTableModel;

// "Drinking History": every row of the cellar's drinking history, newest first, narrowed by
// year, reason, a search and the main window's bottle, with what the rows shown count and
// were worth, in all and year by year. A row chosen shows its bottle in the main window; a
// row can be edited or removed. Modeless; each read and write is a short connection of its
// own, so nothing of the file is held while the window is open.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    HistoryWindow(const HistoryContext& context, QWidget* owner);
    ~HistoryWindow() override;

    // Shows the window where it was left, or beside its owner the first time; a window
    // already shown comes to the front.
    void open();
    // Reads the history again: after a take-out, and when the main window's bottle changed
    // while the window shows that bottle's rows.
    void refresh();
    // The main window shows another bottle: the rows follow it while "This Bottle" is on,
    // and the button names it.
    void followShownBottle();

    // The help topic F1 shows in this window.
    static constexpr int kHelpContext = 430;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildFilters();
    QWidget* buildButtons();
    void buildYearTotals();

    void placeBesideOwner();
    bool restorePlace();
    void savePlace() const;

    data::HistoryFilter chosenFilter() const;
    void fillYears(const std::vector<int>& years);
    void showThisBottle();
    void showRows(std::vector<data::HistoryEntry> rows, std::optional<qint64> keptEntry);
    void showTotals();
    void updateButtons();

    const data::HistoryEntry* chosenEntry() const;
    void currentRowChanged(const QModelIndex& current);
    void showChosenBottle();
    void editChosenRow();
    void removeChosenRow();
    db::Status saveChange(qint64 entryId, const EntryChange& change);
    std::optional<PutBack> askRemoval(const data::HistoryEntry& entry);
    db::Result<bool> bottleStillThere(qint64 bottleId);
    void tellFailure(const QString& what, const db::Error& error);

    HistoryContext context_;
    HistoryTableModel* model_ = nullptr;
    QComboBox* cboYear = nullptr;
    QComboBox* cboReason = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdThisBottle = nullptr;
    QLabel* lblThisBottle = nullptr;
    QTableView* lstHistory = nullptr;
    QLabel* lblTotals = nullptr;
    QTableWidget* lstYears = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdRemove = nullptr;
    QTimer chooseTimer_;      // a row chosen goes to the main window after the event
    bool following_ = false;  // the rows are being read again, not chosen by the user
};

}  // namespace vt::history
