#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "app/AppContext.h"
#include "browse/BottleListHost.h"
#include "details/DetailsHost.h"
#include "find/DialogContext.h"
#include "history/HistoryHost.h"

class QWidget;

namespace vt::db {
class DataControl;
}

namespace vt::browse {
class BottleListWindow;
}

namespace vt::details {
class DetailsWindow;
}

namespace vt::find {
class FindDialog;
class SortDialog;
}  // namespace vt::find

namespace vt::history {
class HistoryWindow;
}

namespace vt::reportengine {
class CellarReportEngine;
}

namespace vt::app {

class BottleDrinking;

// The windows the main window opens over its cellar: the search and view options, the
// bottle list, the reports, the summary, the charts, the export and import and About. It
// keeps their handles, so that a second opening finds the open window, and it is the one
// place that knows each window's context; the main window only wires its buttons and menu
// entries here, and no window reaches into another.
class OtherWindows : private browse::BottleListHost,
                     private history::HistoryHost,
                     private details::DetailsHost {
public:
    OtherWindows(const AppContext& context, db::DataControl& data, QWidget* owner);
    ~OtherWindows() override;

    void openFind();
    void openViewOptions();
    void openList();
    void openReports();
    void openSummary();
    void openCharts();
    void exportBottles();
    // True when bottles were imported and the view read again.
    bool importBottles();
    void openAbout();
    // Takes bottles of the bottle on show out of the cellar; the open list shows the new
    // figures.
    void drinkShownBottle() override;
    // What takes the bottles out, for the windows that must hear of it.
    BottleDrinking& drinking() { return *drinking_; }
    // The drinking history beside the main window; a second opening brings it to the front.
    void openHistory();
    // The bottle's details and label pictures beside the main window, following its bottle.
    void openDetails() override;

    // The main window's view and bottle, as the open list follows them.
    void viewChanged();
    void followCurrentBottle();
    // The list takes no clicks while the main window types in a new bottle.
    void enableList(bool enabled);
    // Closes the windows that work on the main window's view, as it closes.
    void closeViewWindows();

private:
    bool orderViewBy(const QString& column, bool descending) override;
    std::optional<qint64> shownBottleId() const override;
    QString shownBottleName() const override;
    bool showBottle(qint64 bottleId) override;
    void bottlesPutBack(qint64 bottleId) override;
    find::DialogContext viewDialogContext() const;
    void showOverOwner(QWidget* window);
    bool cellarIsOpen();

    AppContext context_;
    db::DataControl& data_;
    QWidget* owner_;
    QPointer<find::FindDialog> frmFind;
    QPointer<find::SortDialog> frmSort;
    QPointer<QWidget> frmCharts;
    QPointer<browse::BottleListWindow> frmList;
    QPointer<history::HistoryWindow> frmHistory;
    QPointer<details::DetailsWindow> frmDetails;
    // Runs the reports of the report dialog; outlives every dialog that uses it.
    std::unique_ptr<reportengine::CellarReportEngine> reportEngine_;
    std::unique_ptr<BottleDrinking> drinking_;
};

}  // namespace vt::app
