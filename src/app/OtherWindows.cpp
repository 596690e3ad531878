#include "app/OtherWindows.h"

#include <QDialog>
#include <QWidget>

#include "app/BottleDrinking.h"
#include "app/MainWindowHost.h"
#include "browse/BottleListWindow.h"
#include "charts/ChartsWindow.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/DataControl.h"
#include "db/Error.h"
#include "details/DetailsWindow.h"
#include "details/PictureReader.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "extras/AboutWindow.h"
#include "extras/SummaryWindow.h"
#include "find/FindDialog.h"
#include "find/SortDialog.h"
#include "find/ViewOrder.h"
#include "history/HistoryWindow.h"
#include "history/TakeOut.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "reportengine/CellarReportEngine.h"
#include "reports/OpenReportDialog.h"
#include "reports/ReportDialog.h"

namespace vt::app {

OtherWindows::OtherWindows(const AppContext& context, db::DataControl& data, QWidget* owner)
    : context_(context), data_(data), owner_(owner) {
    reportEngine_ = std::make_unique<reportengine::CellarReportEngine>(
        context_.prompter, context_.locale,
        [clock = context_.clock] { return clock ? clock->today() : QDate::currentDate(); });
    reportEngine_->setCellarFolder(context_.folder.path());
    drinking_ = std::make_unique<BottleDrinking>(context_, data_, owner_);
    QObject::connect(drinking_.get(), &BottleDrinking::bottlesTakenOut, owner_, [this] {
        if (frmHistory) frmHistory->refresh();
    });
}

OtherWindows::~OtherWindows() {
    delete frmFind;  // they work on the main window's data control, which goes with it
    delete frmSort;
    delete frmList;
    delete frmHistory;  // it and the details ask this for the main window's bottle
    delete frmDetails;
    // Report dialogs use the report engine, which goes with this.
    qDeleteAll(owner_->findChildren<reports::ReportDialog*>());
}

find::DialogContext OtherWindows::viewDialogContext() const {
    return {context_.prompter, context_.files.settings, context_.locale};
}

// Returning from these windows shows the first bottle of the view, as from any window of
// the program.
void OtherWindows::showOverOwner(QWidget* window) {
    window->setProperty(kProgramFormProperty, true);
    window->show();
    window->raise();
    window->activateWindow();
}

// A second press shows the dialog that is open, with what the user typed into it.
void OtherWindows::openFind() {
    if (!frmFind) frmFind = new find::FindDialog(data_, viewDialogContext(), owner_);
    showOverOwner(frmFind);
}

void OtherWindows::openViewOptions() {
    if (!frmSort) frmSort = new find::SortDialog(data_, viewDialogContext(), owner_);
    showOverOwner(frmSort);
}

// The list beside the main window; a second opening brings the open list to the front.
void OtherWindows::openList() {
    if (!frmList) {
        frmList = new browse::BottleListWindow(
            data_, {context_.prompter, this, context_.files.settings, context_.locale}, owner_);
    }
    frmList->open();
}

// A click on a column of the list: that column's order as the view options build it,
// shown at once but not kept as the saved view.
bool OtherWindows::orderViewBy(const QString& column, bool descending) {
    if (!find::readyToChangeView(data_, *context_.prompter)) return false;
    (void)find::showView(data_, find::viewQuery({{column, descending}}));
    return true;
}

void OtherWindows::viewChanged() {
    if (frmList) frmList->viewChanged();
}

void OtherWindows::followCurrentBottle() {
    if (frmList) frmList->followCurrentBottle();
    if (frmHistory) frmHistory->followShownBottle();
    if (frmDetails) frmDetails->followShownBottle();
}

void OtherWindows::enableList(bool enabled) {
    if (frmList) frmList->setEnabled(enabled);
}

void OtherWindows::closeViewWindows() {
    if (frmFind) frmFind->close();
    if (frmSort) frmSort->close();
    if (frmList) frmList->closeWithOwner();
    if (frmHistory) frmHistory->close();
    if (frmDetails) frmDetails->close();
    reports::closeReportDialogs(owner_);
}

void OtherWindows::openReports() {
    reports::openReportDialog(data_,
                              reports::ReportContext{context_.folder, context_.prompter,
                                                     reportEngine_.get(), context_.locale},
                              owner_);
}

// The summary closes as soon as the main window takes the focus back, which then shows
// the first bottle of its view, as on returning from any window of the program.
void OtherWindows::openSummary() {
    extras::SummaryWindow* summary =
        extras::loadCellarSummary(data_, {context_.prompter, context_.locale}, owner_);
    if (!summary) return;
    summary->setProperty(kProgramFormProperty, true);
    summary->showCentred();
}

// The charts show the whole cellar as the file holds it, whatever the view; opening them
// again brings the open window forward with the figures read afresh.
void OtherWindows::openCharts() {
    if (!cellarIsOpen()) return;
    if (auto* open = qobject_cast<charts::ChartsWindow*>(frmCharts.data())) {
        open->refresh();
    } else {
        frmCharts = new charts::ChartsWindow({context_.files.cellar, context_.files.settings,
                                              context_.clock, context_.prompter, context_.locale},
                                             owner_);
    }
    showOverOwner(frmCharts);
}

// Without an open cellar (the earlier program's cellar left unconverted, a missing one) the
// charts and the import have nothing to read or add to: that is said before their window
// opens, not after the user has filled it in.
bool OtherWindows::cellarIsOpen() {
    if (data_.isOpen()) return true;
    context_.prompter->tell(db::notOpenError().message);
    return false;
}

// The bottle on show is left first, its changes offered for saving, so that what is
// exported or shown afterwards is what the cellar holds.
void OtherWindows::exportBottles() {
    if (!find::readyToChangeView(data_, *context_.prompter)) return;
    exchange::ExportDialog dialog(data_.database(), data_.recordSource(), *context_.prompter,
                                  owner_);
    dialog.exec();
}

// Afterwards the view is read again, so that the new bottles are there to browse.
bool OtherWindows::importBottles() {
    if (!cellarIsOpen()) return false;
    if (!find::readyToChangeView(data_, *context_.prompter)) return false;
    exchange::ImportDialog dialog(data_.database(), *context_.prompter, owner_,
                                  details::readUntrustedPicture);
    if (dialog.exec() != QDialog::Accepted) return false;
    (void)find::showView(data_, data_.recordSource());
    return true;
}

void OtherWindows::drinkShownBottle() {
    if (drinking_->drinkShownBottle()) viewChanged();
}

void OtherWindows::openHistory() {
    if (!cellarIsOpen()) return;
    if (!frmHistory) {
        frmHistory = new history::HistoryWindow({context_.prompter, this, context_.files.cellar,
                                                 context_.files.settings, context_.locale},
                                                owner_);
    } else {
        frmHistory->refresh();
    }
    frmHistory->open();
}

void OtherWindows::openDetails() {
    if (!cellarIsOpen()) return;
    if (!frmDetails) {
        details::DetailsContext details;
        details.prompter = context_.prompter;
        details.host = this;
        details.cellarPath = context_.files.cellar;
        details.settingsFile = context_.files.settings;
        details.locale = context_.locale;
        frmDetails = new details::DetailsWindow(details, owner_);
    }
    frmDetails->open();
}

std::optional<qint64> OtherWindows::shownBottleId() const {
    if (!data_.isOpen() || data_.isAdding()) return std::nullopt;
    return data_.bookmark();
}

QString OtherWindows::shownBottleName() const {
    const std::optional<qint64> shown = shownBottleId();
    if (!shown) return {};
    const db::Result<std::optional<history::BottleOnHand>> bottle =
        history::readBottleOnHand(data_.database(), *shown);
    if (!bottle || !bottle.value()) return {};
    return data::wineDescription(bottle.value()->wine);
}

// A bottle outside the main window's view is shown in the whole cellar's view, which holds
// every bottle.
bool OtherWindows::showBottle(qint64 bottleId) {
    if (!find::readyToChangeView(data_, *context_.prompter)) return false;
    if (data_.positionOf(bottleId) < 0) {
        if (find::showView(data_, data::kDefaultView).failed()) return false;
    }
    return data_.setBookmark(bottleId).succeeded();
}

void OtherWindows::bottlesPutBack(qint64 bottleId) {
    if (data_.bookmark() == bottleId) (void)data_.setBookmark(bottleId);
    viewChanged();
}

void OtherWindows::openAbout() {
    auto* about = new extras::AboutWindow(context_.folder, context_.sounds, owner_);
    about->setProperty(kProgramFormProperty, true);
    about->load();
}

}  // namespace vt::app
