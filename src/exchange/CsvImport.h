#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "data/BottleDetails.h"
#include "db/Error.h"
#include "exchange/BottleImport.h"
#include "exchange/Csv.h"

// A CSV file of bottles read into the cellar: which column of the file goes into which
// field of a bottle, found from the header and changeable, and the order of its dates.
namespace vt::exchange {

// The two sets of column names a file may come with.
enum class ColumnSet { Vintrove, Service };
// How a header is read: as whichever set it shows, or as one set.
enum class HeaderReading { Auto, Vintrove, Service };

// The columns the cellar services write, in the order they are exported.
const QStringList& serviceColumns();

// A header name without regard to case or blanks.
QString normalizedHeaderName(const QString& name);

// How the numbers of a file are written: 1234.50, or 1.234,50 as the spreadsheets of
// comma-decimal locales write them.
enum class DecimalSeparator { Point, Comma };

// The column that names a bottle's front picture, a file beside the CSV file.
inline const QString kPictureColumn = QStringLiteral("Picture");

// What a column may give beside the fields: DrinkBy, Size, Country, Region and Picture.
QStringList importedDetails();

// The detail or picture that `name` names without regard to case or blanks (the services'
// EndConsume is DrinkBy); "" for none.
QString detailNamed(const QString& name);

// The columns of a bottle's details in a file of the set, in the order they are exported:
// DrinkBy (the services' EndConsume), Size, Country, Region.
QStringList detailColumns(ColumnSet set);

// For each column of the file, the bottle field it goes into ("" for a column ignored).
// Beside the fields, a column may give one of the bottle's details (data::detailsColumnNames())
// or its picture (kPictureColumn), found from its name; a service file's Region gives the
// details' region and stands in for an empty Appellation as well.
struct ColumnMapping {
    ColumnSet set = ColumnSet::Vintrove;
    QStringList fieldOfColumn;
    QStringList detailOfColumn;
    int wineIdColumn = -1;  // the service's iWine, which names each wine; -1 without one
    DecimalSeparator decimal = DecimalSeparator::Point;  // of the number columns
};

// How the rows of a file become records: a file with no column of bottles on hand mapped
// has a row per bottle (the services' inventory), so its rows of one wine become one
// record with their number as its bottles on hand.
ImportChoices importChoices(const ColumnMapping& mapping, bool addAgain);

// The mapping a header shows. A header is read as the service's when it has a column
// Producer, Varietal or iWine: its own Type and Wine then stay unmapped, Region stands in
// for an empty Appellation, Location and Bin go into Cellar together, and its other
// columns are ignored. Vintrove's column names are read otherwise; TotalCost and
// TotalValue are ignored (the totals are worked out anew).
ColumnMapping mappingFromHeader(const QStringList& header, HeaderReading reading);

// Why a mapping cannot be used (two columns in one field, no column mapped); nothing when
// it can. Location and Bin of a service file share Cellar, Appellation and Region share
// Appelation. The message names a few of the columns and the field by its caption.
std::optional<QString> mappingProblem(const ColumnMapping& mapping, const QStringList& header);

// Maps the column whose header reads `header` (without regard to case or blanks) to the
// field `field`, named by its column in the cellar (PDate) or by the caption of its box in
// the main window (Purchase Date), or to a detail or the picture (importedDetails()); "" or
// "ignore" for none. Refuses an unknown header or field.
db::Status remapColumn(ColumnMapping& mapping, const QStringList& header, const QString& column,
                       const QString& field);

// The bottle a record of the file gives through a mapping. A record with another number
// of fields than the header fails with a problem of its own.
IncomingBottle bottleFromRecord(const CsvRecord& record, const QStringList& header,
                                const ColumnMapping& mapping);

// The date orders that every date of the purchase-date column reads in. One order: it is
// found. Several: the dates leave a doubt, and the user is asked (a service file writes
// month/day/year, which is then taken where it fits).
struct DateOrderFinding {
    std::vector<DateOrder> fitting;
    bool anyDate = false;  // without dates, any order will do
    std::optional<DateOrder> found() const {
        if (!anyDate) return DateOrder::YearMonthDay;
        return fitting.size() == 1 ? std::optional<DateOrder>(fitting.front()) : std::nullopt;
    }
};
db::Result<DateOrderFinding> findDateOrder(const CsvFile& file, const ColumnMapping& mapping);

QString dateOrderName(DateOrder order);
// "ymd", "mdy", "dmy".
std::optional<DateOrder> dateOrderFromCode(const QString& code);

// The decimal separator of the number columns (Cost, Stock, value, Rating): a comma in a
// semicolon or tab file whose first number that reads one way only reads with a decimal
// comma (185,00 or 1.234,50); a point otherwise, and always in a comma-separated file.
struct DecimalFinding {
    DecimalSeparator separator = DecimalSeparator::Point;
    bool fromNumbers = false;  // a number of the file settled it
};
db::Result<DecimalFinding> findDecimalSeparator(const CsvFile& file, const ColumnMapping& mapping);

QString decimalSeparatorName(DecimalSeparator separator);
// A number written with a decimal comma (and points between thousands) as the import
// reads numbers: "1.234,50" gives "1234.50". Nothing for any other text.
std::optional<QString> pointDecimalText(const QString& text);

// Makes a picture to store of a file's bytes, or says why it cannot: decoding an image needs
// Qt's GUI, so the program that can gives its reader to the import.
using PictureReader = std::function<db::Result<data::NewPicture>(const QByteArray& bytes)>;
// Picture files larger than this are refused unread.
inline constexpr qint64 kLargestPictureFile = 20 * 1024 * 1024;

// The bottles of the file through the mapping, row by row. A picture named in a row is read
// from its file, relative to the CSV file's folder, by `readPicture`; without a reader, or
// when the file is missing, too large or no picture, the row has a problem.
BottleSource csvBottles(const CsvFile& file, const ColumnMapping& mapping,
                        const PictureReader& readPicture = {});

}  // namespace vt::exchange
