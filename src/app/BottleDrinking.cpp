#include "app/BottleDrinking.h"

#include <QWidget>

#include "data/HistoryTable.h"
#include "db/DataControl.h"
#include "db/Error.h"
#include "find/ViewOrder.h"
#include "history/DrinkDialog.h"
#include "history/TakeOut.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vt::app {

namespace {

const QString kNoBottleOnShow =
    QStringLiteral("There is no bottle on show to take out of the cellar.");
const QString kBottleGone = QStringLiteral(
    "This bottle is no longer in the cellar: another program may have removed it. Press "
    "Refresh Data to see the cellar as it is now.");

}  // namespace

BottleDrinking::BottleDrinking(const AppContext& context, db::DataControl& data, QWidget* owner)
    : context_(context), data_(data), owner_(owner) {}

// The bottle on show, once it has been left as a move leaves it; nothing when there is none
// or it cannot be left (a new bottle, changes that could not be written).
std::optional<qint64> BottleDrinking::bottleReadyToDrink() {
    platform::Prompter& prompter = *context_.prompter;
    if (!data_.isOpen()) {
        prompter.tell(db::notOpenError().message);
        return std::nullopt;
    }
    if (!find::readyToChangeView(data_, prompter)) return std::nullopt;
    const std::optional<qint64> bottle = data_.bookmark();
    if (!bottle) {
        prompter.tell(kNoBottleOnShow);
        return std::nullopt;
    }
    // Edits the user chose not to keep leave the boxes, as a move to another bottle would.
    if (data_.setBookmark(*bottle).failed()) return std::nullopt;
    return bottle;
}

bool BottleDrinking::drinkShownBottle() {
    const std::optional<qint64> bottleId = bottleReadyToDrink();
    if (!bottleId) return false;
    platform::Prompter& prompter = *context_.prompter;
    const db::Result<std::optional<history::BottleOnHand>> bottle =
        history::readBottleOnHand(data_.database(), *bottleId);
    if (!bottle) {
        prompter.tell(bottle.error().message);
        return false;
    }
    if (!bottle.value()) {
        prompter.tell(kBottleGone);
        return false;
    }
    const std::optional<qint64> onHand = bottle.value()->bottles;
    if (!onHand || *onHand < 1) {
        prompter.tell(QString(history::kNoBottlesOnHand));
        return false;
    }
    const QDate today = context_.clock ? context_.clock->today() : QDate::currentDate();
    history::DrinkDialog dialog(
        {&prompter, data_.databaseName(), *bottleId, data::wineDescription(bottle.value()->wine),
         *onHand, today, context_.locale},
        owner_);
    if (dialog.exec() != QDialog::Accepted) return false;
    // Shown again as the file now holds it: Bottles On Hand and the inventory value.
    (void)data_.setBookmark(*bottleId);
    emit bottlesTakenOut(*bottleId);
    return true;
}

}  // namespace vt::app
