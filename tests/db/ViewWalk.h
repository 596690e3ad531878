#pragma once

#include <algorithm>
#include <vector>

#include "db/DataControl.h"

namespace vt::db {

// The cellar's table as the small test cellars have it: a winery, a type and a stock.
inline Catalog wineCatalog() {
    Catalog catalog;
    catalog.table = QStringLiteral("cabernet");
    catalog.keyColumn = QStringLiteral("ID");
    catalog.columns = {QStringLiteral("Winery"), QStringLiteral("Type"), QStringLiteral("Stock")};
    catalog.numericColumns = {QStringLiteral("Stock")};
    return catalog;
}

// The keys of a control's view as its moves give them: from the first row on, or from the
// last row back (returned in the view's order).
inline std::vector<qint64> walkForward(DataControl& control) {
    std::vector<qint64> keys;
    for ((void)control.moveFirst(); !control.eof(); (void)control.moveNext()) {
        keys.push_back(*control.bookmark());
    }
    return keys;
}

inline std::vector<qint64> walkBackwardInOrder(DataControl& control) {
    std::vector<qint64> keys;
    for ((void)control.moveLast(); !control.bof(); (void)control.movePrevious()) {
        keys.push_back(*control.bookmark());
    }
    std::reverse(keys.begin(), keys.end());
    return keys;
}

}  // namespace vt::db
