#pragma once

#include <QString>

#include "db/Catalog.h"
#include "db/Error.h"

// The tables a report file may read: the bottles, and the drinking history seen as a report
// lists it, with the wine described, the reason in words and each row's worth worked out.
namespace vt::data {

struct ReportTable {
    db::Catalog catalog;  // the names a report file and its formulas may use
    QString rows;         // what the report's statement reads FROM
};

// The table of that name, without regard to case; nothing for any other name.
const ReportTable* findReportTable(const QString& name);
const ReportTable& bottleReportTable();
const ReportTable& historyReportTable();

// What a report on the table reads from the cellar at `cellarPath`: a cellar that has no
// history yet has no rows of it, and a table of the history's name that another program
// made is refused with a message saying why. The bottles' table is read as it is.
db::Result<QString> reportRowsIn(const ReportTable& table, const QString& cellarPath);

}  // namespace vt::data
