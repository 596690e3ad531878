#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Error.h"

namespace vt::db {
class DataControl;
}
namespace vt::platform {
class Prompter;
}

// The order the whole cellar is shown in: the view texts that the view options build,
// and the default-view rule that start-up and "Refresh Data" share.
namespace vt::find {

// The columns the first level may sort by, and those of the two later levels.
const QStringList& firstLevelColumns();
const QStringList& laterLevelColumns();

struct SortLevel {
    QString column;
    bool descending = false;
};

// "SELECT * FROM cabernet ORDER BY Winery Asc,Year Desc": each level's column and its
// direction, the comma of every level but the last straight after the direction.
QString viewQuery(const std::vector<SortLevel>& levels);

// The default-view rule: the saved view when there is one and it is to be shown, else
// the built-in order by winery.
QString defaultView(const QString& savedView, bool showSavedView);

// Shows the whole cellar in the given view. A view the query language refuses (a
// hand-edited saved view) is reported through the data control's Error event and the
// built-in order is shown instead. The result is that of the last refresh.
db::Status showView(db::DataControl& Data1, const QString& recordSource);

// Before the view changes, the bottle on show is left as a move leaves it: its changes
// are offered for saving. False when they could not be written (the data control has
// reported why), or while a new bottle is being entered, which a new view would drop:
// the user is then told to save or cancel it first.
bool readyToChangeView(db::DataControl& Data1, platform::Prompter& prompter);

inline const QString kNewBottleInProgress = QStringLiteral(
    "You have a new record in process that has not been saved or canceled. You must either "
    "save or cancel this transaction before you change the bottles on view.");

}  // namespace vt::find
