#include "app/CellarOpening.h"

#include <sqlite3.h>

#include <QCursor>
#include <QGuiApplication>

#include "app/BottleEditor.h"
#include "app/JetStartup.h"
#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/HistoryTable.h"
#include "db/DataControl.h"
#include "db/Error.h"
#include "find/ViewOrder.h"
#include "platform/Prompter.h"

namespace vt::app {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Another program holds the cellar file: it may be free a moment later.
bool isCellarInUse(const db::Error& error) {
    const int result = (error.code - db::ErrSqliteBase) & 0xff;
    return error.code > db::ErrSqliteBase && (result == SQLITE_BUSY || result == SQLITE_LOCKED);
}

}  // namespace

CellarOpening::CellarOpening(db::DataControl& data, platform::Prompter& prompter, QString folder)
    : data_(data), prompter_(prompter), folder_(std::move(folder)) {}

void CellarOpening::openView() {
    // The earlier program's cellar is offered a conversion before it meets the data error,
    // which then says how to convert it later.
    if (OfferJetConversion(folder_, prompter_) == JetOffer::Declined) {
        openingAdvice_ = jetConversionLater(folder_);
    }
    openCellarView();
    openingAdvice_.clear();
}

void CellarOpening::openCellarView() {
    const db::Result<bool> created = data::createCellarOnFirstStart(folder_);
    if (!created) {
        bool suppress = true;
        reportError(created.error(), suppress);
        return;  // one message is enough: the view stays empty and the cellar closed
    }
    indexOlderCellar();
    // The drinking history's table and the details', for a cellar made before them; a
    // cellar that cannot be written now opens without them, and the first write adds them.
    (void)data::addHistoryTable(data_.databaseName());
    (void)data::addDetailsTables(data_.databaseName());
    // A cellar another program holds is offered again until it opens or the user cancels.
    openingView_ = true;
    do {
        retryOpening_ = false;
        (void)find::showView(data_, data_.recordSource());
    } while (retryOpening_);
    openingView_ = false;
}

// A cellar of an older version gets the indexes of a new one before its first view, with
// the hourglass while a large one is indexed. One that cannot be indexed (read-only, locked,
// damaged, or a disk full) opens as it is: Refresh reports what keeps it from opening.
void CellarOpening::indexOlderCellar() {
    bool hourglass = false;
    (void)data::addMissingIndexes(data_.databaseName(), [&hourglass] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass = true;
    });
    if (hourglass) QGuiApplication::restoreOverrideCursor();
}

void CellarOpening::reportError(const db::Error& error, bool& suppress) {
    suppress = true;
    if (openingView_ && isCellarInUse(error)) {
        retryOpening_ = prompter_.ask(kDataError + error.message, Buttons::RetryCancel,
                                      Icon::Exclamation) == Answer::Retry;
        return;
    }
    const QString advice = openingAdvice_.isEmpty() ? QString() : QLatin1Char(' ') + openingAdvice_;
    prompter_.tell(kDataError + error.message + advice);
}

}  // namespace vt::app
