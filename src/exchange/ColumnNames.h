#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "db/Error.h"
#include "exchange/Csv.h"
#include "exchange/CsvImport.h"

// How the columns of a file of bottles are named to the user: the fields by the captions of
// the main window's boxes, the header by whether the program knows its columns, and what the
// mapping takes from the file and leaves behind.
namespace vt::exchange {

// The caption of a field's box in the main window ("Bottles On Hand" for Stock), "Drink
// By" for DrinkBy; the name itself for any other.
QString fieldCaption(const QString& field);
// The field whose caption reads `caption`, without regard to case, blanks or a closing
// colon; "" for none.
QString fieldOfCaption(const QString& caption);

// What a header shows: the cellar's own column names throughout, a cellar service's, some
// names the program knows among others, or none it knows.
enum class HeaderKind { Vintrove, Service, PartlyKnown, Unknown };
HeaderKind headerKind(const QStringList& header, const ColumnMapping& recognised);
// "Vintrove's columns", "a cellar service's columns", ...
QString headerKindName(HeaderKind kind);

// What the mapping takes from the file, as one line: "Recognised 1 of 6 columns (Year); 5
// will not be imported." while it is the one found from the header, "Importing 2 of 6
// columns (...)" once the user has changed it.
QString columnsLine(const QStringList& header, const ColumnMapping& mapping, bool asRecognised);

// Names for a message that stays a few lines long however many there are: the first
// `shown` in quotes, each cut short, then "and N more".
QString fewNames(const QStringList& names, int shown = 5);

// For each column of the header, whether some row of the file holds a value in it.
db::Result<QList<bool>> columnsWithData(const CsvFile& file);

// Whether the file's bottles would come in without what names them: a column that holds
// values is not imported, and no column goes into Winery or Type. Adding then waits for the
// user to look at the mapping rather than be the default.
bool mappingLeavesDataBehind(const ColumnMapping& mapping, const QList<bool>& withData);

}  // namespace vt::exchange
