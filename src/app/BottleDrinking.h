#pragma once

#include <QObject>
#include <optional>

#include "app/AppContext.h"

class QWidget;

namespace vt::db {
class DataControl;
}

namespace vt::app {

// Takes bottles of the main window's bottle out of the cellar through the "Drink a Bottle"
// dialog, and shows the bottle again with what the file then holds.
class BottleDrinking : public QObject {
    Q_OBJECT

public:
    BottleDrinking(const AppContext& context, db::DataControl& data, QWidget* owner);

    // The bottle on show is left first, its changes offered for saving, as a move to
    // another bottle leaves it: the dialog works on what the cellar holds. True when bottles
    // were taken out.
    bool drinkShownBottle();

signals:
    // After the bottles left the cellar and the main window shows the new figures.
    void bottlesTakenOut(qint64 bottleId);

private:
    std::optional<qint64> bottleReadyToDrink();

    AppContext context_;
    db::DataControl& data_;
    QWidget* owner_;
};

}  // namespace vt::app
