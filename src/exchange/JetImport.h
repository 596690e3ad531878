#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Error.h"
#include "exchange/BottleImport.h"

namespace vt::exchange {

// The bottles of the earlier program's cellar, ready for the checked import into a cellar
// that already holds bottles: each row of its table `cabernet` converted by its columns'
// kinds (dates as yyyy-mm-dd, amounts as decimal text), so that the import's checks and
// its one transaction apply as to a CSV file. Rows are numbered from 1 in the file's order.
struct JetBottles {
    std::vector<IncomingBottle> bottles;
    QStringList columnsLeftOut;  // the file's columns the cellar has no place for
};

db::Result<JetBottles> readJetBottles(const QString& path);

}  // namespace vt::exchange
