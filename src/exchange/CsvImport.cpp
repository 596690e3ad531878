/*
 * Turns a CSV file of bottles into IncomingBottle values for the import. mappingFromHeader decides
 * whether the header is the service's or Vintrove's and maps each column to a bottle field, a
 * detail, or both; remapColumn and mappingProblem let that mapping be changed and checked.
 * findDateOrder and findDecimalSeparator each walk the rows once to narrow how dates and numbers
 * are written. csvBottles then returns a source that walks the rows again, building each bottle
 * with bottleFromRecord and reading its picture file when a Picture column names one.
 */
#include "exchange/CsvImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <memory>

#include "data/BottleFields.h"
#include "data/EntryRules.h"
#include "exchange/ColumnNames.h"
#include "platform/FileOps.h"

namespace vt::exchange {

namespace {

const QString kCellar = QStringLiteral("Cellar");
const QString kAppelation = QStringLiteral("Appelation");
const QString kYear = QStringLiteral("Year");
const QString kDate = QStringLiteral("PDate");

// The service's columns and the fields they go into; "" for the ones left out.
const QHash<QString, QString>& serviceFields() {
    // Keys are normalizedHeaderName forms of the service's headers; a header not listed maps to ""
    // and is ignored. Two pairs share a field: location and bin feed Cellar, appellation and
    // region feed Appelation. The service's iwine column is handled separately in
    // mappingFromHeader.
    static const QHash<QString, QString> fields = {
        {QStringLiteral("producer"), QStringLiteral("Winery")},
        {QStringLiteral("varietal"), QStringLiteral("Type")},
        {QStringLiteral("vintage"), kYear},
        {QStringLiteral("appellation"), kAppelation},
        {QStringLiteral("region"), kAppelation},
        {QStringLiteral("storename"), QStringLiteral("PurchasePlace")},
        {QStringLiteral("price"), QStringLiteral("Cost")},
        {QStringLiteral("quantity"), QStringLiteral("Stock")},
        {QStringLiteral("purchasedate"), kDate},
        {QStringLiteral("valuation"), QStringLiteral("value")},
        {QStringLiteral("location"), kCellar},
        {QStringLiteral("bin"), kCellar},
        {QStringLiteral("my"), QStringLiteral("Rating")},
        {QStringLiteral("beginconsume"), QStringLiteral("Mature")},
        {QStringLiteral("bottlenote"), QStringLiteral("Comments")},
    };
    return fields;
}

// The service's vintage of a wine without one.
const QString kNonVintage = QStringLiteral("1001");

// Asked for every value of every row, so the field table's answer is read once.
bool isNumberField(const QString& field) {
    // Read once, on the first call, and kept for every later value.
    static const QStringList numeric = data::numericColumnNames();
    return numeric.contains(field);
}

// The value of a number field as the import reads it: with a decimal comma, turned into
// the plain form; a value that is no such number is a problem of its own, so that 12.5 is
// never read as 125.
QString numberValue(const QString& value, const ColumnMapping& mapping, const QString& field,
                    IncomingBottle& bottle) {
    // Values in a file read with decimal points, and blank values, pass untouched. With decimal
    // commas, "1.234,50" becomes "1234.50" and "12,5" becomes "12.5". Text that reads as no such
    // number is kept, and the bottle gets a problem for it.
    if (mapping.decimal == DecimalSeparator::Point || value.trimmed().isEmpty()) return value;
    if (std::optional<QString> plain = pointDecimalText(value)) return *plain;
    bottle.sourceProblems.push_back(
        {bottle.row, field, value, QStringLiteral("is not a number written with a decimal comma")});
    return value;
}

// One matching key is enough to read the whole header as the service's.
bool looksLikeService(const QStringList& header) {
    for (const QString& name : header) {
        const QString key = normalizedHeaderName(name);
        if (key == u"producer" || key == u"varietal" || key == u"iwine") return true;
    }
    return false;
}

QString fieldFor(const QString& headerName, ColumnSet set) {
    const QString key = normalizedHeaderName(headerName);
    if (set == ColumnSet::Service) return serviceFields().value(key);
    return bottleField(key);
}

// Columns that share one field in a service file, first the one that counts first.
bool mayShareField(ColumnSet set, const QString& field, const QStringList& headerKeys) {
    // Sharing is allowed only in a service file, only for exactly two columns, and only for the
    // Location and Bin or Appellation and Region pairs. The keys are sorted so the order of the
    // columns in the file does not matter; three columns on one field are refused.
    if (set != ColumnSet::Service || headerKeys.size() != 2) return false;
    const QStringList sorted = [&] {
        QStringList keys = headerKeys;
        keys.sort();
        return keys;
    }();
    if (field == kCellar)
        return sorted == QStringList{QStringLiteral("bin"), QStringLiteral("location")};
    if (field == kAppelation) {
        return sorted == QStringList{QStringLiteral("appellation"), QStringLiteral("region")};
    }
    return false;
}

// Location before Bin; Appellation before Region.
int shareRank(const QString& headerKey) {
    // A lower rank sorts first when bottleFromRecord joins the shared columns.
    return headerKey == u"bin" || headerKey == u"region" ? 1 : 0;
}

// A field named by its column in the cellar (PDate) or by its caption in the main window
// (Purchase Date).
QString fieldNamedBy(const QString& name) {
    // The cellar column name is tried first; the main window's caption only when that finds
    // nothing.
    const QString field = bottleField(name);
    return field.isEmpty() ? fieldOfCaption(name) : field;
}

db::Error refusal(const QString& message) {
    return db::Error{1, message};
}

// The field pointers are taken by the column's position in detailsColumnNames, so the two must
// list the details in the same order. A column not in that list sets nothing.
void setDetail(data::BottleDetails& details, const QString& column, const QString& value) {
    const QStringList columns = data::detailsColumnNames();
    QString* const fields[] = {&details.drinkBy, &details.size, &details.country, &details.region};
    const qsizetype index = columns.indexOf(column);
    if (index >= 0) *fields[index] = value;
}

// A picture's file named relative to the CSV file; refused when the name leads out of its
// folder, so a file from elsewhere cannot make the import read what the user never chose.
db::Result<QString> picturePath(const QString& csvPath, const QString& name) {
    // Bytes read through fromBytes have an empty path, so a picture named in them cannot be found.
    if (csvPath.isEmpty()) {
        return refusal(
            QStringLiteral("cannot be found: the file of bottles was not read from a "
                           "folder"));
    }
    // Backslashes are turned into slashes, then cleanPath folds "..", so "pics/../../x" becomes
    // "../x" and is refused below, while "pics\\7.jpg" becomes "pics/7.jpg".
    const QString relative = QDir::cleanPath(QDir::fromNativeSeparators(name));
    if (QDir::isAbsolutePath(relative) || relative == u".." || relative.startsWith(u"../")) {
        return refusal(QStringLiteral("is not a file in the folder of the file of bottles"));
    }
    return QFileInfo(csvPath).absoluteDir().filePath(relative);
}

db::Result<data::NewPicture> readPictureFile(const QString& csvPath, const QString& name,
                                             const PictureReader& readPicture) {
    if (!readPicture) {
        return refusal(QStringLiteral("is a picture, which this import does not read"));
    }
    const db::Result<QString> path = picturePath(csvPath, name);
    if (!path) return path.error();
    QFile file;
    // openRegularFile's status is truthy on failure and carries the message shown.
    if (const platform::FileStatus opened = platform::openRegularFile(file, *path)) {
        return refusal(QStringLiteral("cannot be read: %1").arg(opened->message));
    }
    // The size is checked before reading and again after reading one byte past the limit, so a
    // file that reports no size or grows between the two still cannot pass. The shift by 20 states
    // the limit in MB.
    if (file.size() > kLargestPictureFile) {
        return refusal(QStringLiteral("is larger than %1 MB").arg(kLargestPictureFile >> 20));
    }
    const QByteArray bytes = file.read(kLargestPictureFile + 1);
    if (bytes.size() > kLargestPictureFile) {
        return refusal(QStringLiteral("is larger than %1 MB").arg(kLargestPictureFile >> 20));
    }
    db::Result<data::NewPicture> picture = readPicture(bytes);
    // A picture read here is always stored as the front one, the kind the export writes.
    if (picture) picture.value().kind = data::PictureKind::Front;
    return picture;
}

}  // namespace

// Listed in the same order as CsvExport's kServiceSources, which gives each header its cellar
// column.
const QStringList& serviceColumns() {
    static const QStringList columns = {
        QStringLiteral("Producer"),     QStringLiteral("Varietal"),     QStringLiteral("Vintage"),
        QStringLiteral("Appellation"),  QStringLiteral("StoreName"),    QStringLiteral("Price"),
        QStringLiteral("Quantity"),     QStringLiteral("PurchaseDate"), QStringLiteral("Valuation"),
        QStringLiteral("Location"),     QStringLiteral("Bin"),          QStringLiteral("MY"),
        QStringLiteral("BeginConsume"), QStringLiteral("BottleNote")};
    return columns;
}

QStringList importedDetails() {
    return data::detailsColumnNames() << kPictureColumn;
}

// "endconsume" names the first detail column, as detailColumns renames it for service files.
// Otherwise the name matches a detail or Picture when both normalize alike; an empty result means
// no detail.
QString detailNamed(const QString& name) {
    const QString key = normalizedHeaderName(name);
    if (key == u"endconsume") return data::detailsColumnNames().front();
    for (const QString& detail : importedDetails()) {
        if (key == normalizedHeaderName(detail)) return detail;
    }
    return {};
}

QStringList detailColumns(ColumnSet set) {
    QStringList columns = data::detailsColumnNames();
    if (set == ColumnSet::Service) columns.front() = QStringLiteral("EndConsume");
    return columns;
}

// Drops every whitespace character and lowers the case, so "Purchase Date" and "purchasedate"
// match.
QString normalizedHeaderName(const QString& name) {
    QString key;
    key.reserve(name.size());
    for (QChar c : name) {
        if (!c.isSpace()) key += c.toLower();
    }
    return key;
}

// Every header column gets one entry in each list, empty when unmapped, so both lists have the
// header's length. With several iwine columns, the last one is kept.
ColumnMapping mappingFromHeader(const QStringList& header, HeaderReading reading) {
    ColumnMapping mapping;
    const bool service = reading == HeaderReading::Service ||
                         (reading == HeaderReading::Auto && looksLikeService(header));
    mapping.set = service ? ColumnSet::Service : ColumnSet::Vintrove;
    for (const QString& name : header) {
        if (service && normalizedHeaderName(name) == u"iwine") {
            mapping.wineIdColumn = int(mapping.fieldOfColumn.size());
        }
        mapping.fieldOfColumn << fieldFor(name, mapping.set);
        mapping.detailOfColumn << detailNamed(name);
    }
    return mapping;
}

// The first choice is true only when no column maps to Stock; addAgain passes through unchanged.
ImportChoices importChoices(const ColumnMapping& mapping, bool addAgain) {
    return {!mapping.fieldOfColumn.contains(QStringLiteral("Stock")), addAgain};
}

// Details are added only after the empty check, so a file whose columns map only to details is
// refused. Then any field or detail fed by two or more columns is refused, unless it is one of the
// service pairs mayShareField allows; Location with Bin passes, Location with a column remapped to
// Cellar does not.
std::optional<QString> mappingProblem(const ColumnMapping& mapping, const QStringList& header) {
    QHash<QString, QList<int>> columnsOf;
    for (int column = 0; column < mapping.fieldOfColumn.size(); ++column) {
        const QString& field = mapping.fieldOfColumn[column];
        if (!field.isEmpty()) columnsOf[field] << column;
    }
    if (columnsOf.isEmpty()) {
        return QStringLiteral("No column of the file is mapped to a field of the bottle.");
    }
    for (int column = 0; column < mapping.detailOfColumn.size(); ++column) {
        const QString& detail = mapping.detailOfColumn[column];
        if (!detail.isEmpty()) columnsOf[detail] << column;
    }
    for (const QString& field : bottleFields() + importedDetails()) {
        const QList<int> columns = columnsOf.value(field);
        if (columns.size() < 2) continue;
        QStringList names;
        QStringList keys;
        for (int column : columns) {
            names << header.value(column);
            keys << normalizedHeaderName(header.value(column));
        }
        if (mayShareField(mapping.set, field, keys)) continue;
        return QStringLiteral("The columns %1 are all mapped to %2: a field takes one column.")
            .arg(fewNames(names), fieldCaption(field));
    }
    return std::nullopt;
}

// When header names repeat, the last match wins. The field may be blank or "ignore", a cellar
// column name, a main-window caption, or a detail name; a bottle field takes precedence over a
// detail, and both entries are set, so the column ends up mapped to one of them at most.
db::Status remapColumn(ColumnMapping& mapping, const QStringList& header, const QString& column,
                       const QString& field) {
    const QString key = normalizedHeaderName(column);
    int index = -1;
    for (int i = 0; i < header.size(); ++i) {
        if (normalizedHeaderName(header[i]) == key) index = i;
    }
    if (index < 0) return refusal(QStringLiteral("The file has no column \"%1\".").arg(column));
    const bool ignore =
        field.trimmed().isEmpty() || field.trimmed().compare(u"ignore", Qt::CaseInsensitive) == 0;
    const QString target = ignore ? QString() : fieldNamedBy(field);
    const QString detail = ignore || !target.isEmpty() ? QString() : detailNamed(field);
    if (!ignore && target.isEmpty() && detail.isEmpty()) {
        QStringList captions;
        for (const QString& name : bottleFields()) captions << fieldCaption(name);
        return refusal(QStringLiteral("\"%1\" is not a field of a bottle; the fields are %2, "
                                      "or as the main window names them, %3; and %4.")
                           .arg(field, bottleFields().join(QStringLiteral(", ")),
                                captions.join(QStringLiteral(", ")),
                                importedDetails().join(QStringLiteral(", "))));
    }
    mapping.fieldOfColumn[index] = target;
    // Keeps detailOfColumn as long as fieldOfColumn before writing at index.
    mapping.detailOfColumn.resize(mapping.fieldOfColumn.size());
    mapping.detailOfColumn[index] = detail;
    return {};
}

// A row whose field count differs from the header's gives only a problem and no fields. The wine
// id is read before the fault check, so a faulty row still carries it.
IncomingBottle bottleFromRecord(const CsvRecord& record, const QStringList& header,
                                const ColumnMapping& mapping) {
    IncomingBottle bottle;
    bottle.row = record.row;
    if (record.fields.size() != header.size()) {
        bottle.sourceProblems.push_back({record.row, QString(), QString(),
                                         QStringLiteral("has %1 fields where the header has %2")
                                             .arg(record.fields.size())
                                             .arg(header.size())});
        return bottle;
    }
    if (mapping.wineIdColumn >= 0) bottle.wineId = record.fields[mapping.wineIdColumn].trimmed();
    if (!record.fault.isEmpty()) {
        bottle.sourceProblems.push_back({record.row, header.value(record.faultField),
                                         record.fields.value(record.faultField), record.fault});
        return bottle;
    }
    // Columns sharing one field (service files only) come together here.
    QHash<QString, QList<int>> sharing;
    for (int column = 0; column < header.size(); ++column) {
        const QString detail = mapping.detailOfColumn.value(column);
        if (!detail.isEmpty()) setDetail(bottle.details, detail, record.fields[column]);
        const QString& field = mapping.fieldOfColumn[column];
        if (field.isEmpty()) continue;
        QString value = record.fields[column];
        // The service's non-vintage year is cleared, so the bottle has no Year.
        if (mapping.set == ColumnSet::Service && field == kYear && value.trimmed() == kNonVintage) {
            value.clear();
        }
        // Cellar and Appelation are gathered and set after the loop, in any file; outside service
        // files only one column can feed each, so its value passes through alone.
        if (field == kCellar || field == kAppelation) {
            sharing[field] << column;
            continue;
        }
        if (isNumberField(field)) value = numberValue(value, mapping, field, bottle);
        bottle.fields.emplace_back(field, value);
    }
    for (auto it = sharing.cbegin(); it != sharing.cend(); ++it) {
        QList<int> columns = it.value();
        // Sorted by shareRank: Location "Cave" with Bin "B3" gives "Cave B3", and an empty
        // Appellation with Region "Rioja" gives "Rioja". A field is skipped only when entirely
        // empty, so a blank-only value is still joined.
        std::sort(columns.begin(), columns.end(), [&](int a, int b) {
            return shareRank(normalizedHeaderName(header[a])) <
                   shareRank(normalizedHeaderName(header[b]));
        });
        QStringList parts;
        for (int column : columns) {
            if (!record.fields[column].isEmpty()) parts << record.fields[column];
        }
        // Location and Bin join with one blank; the region only stands in for the appellation.
        const QString value = it.key() == kCellar ? parts.join(u' ') : parts.value(0);
        bottle.fields.emplace_back(it.key(), value);
    }
    return bottle;
}

QString dateOrderName(DateOrder order) {
    switch (order) {
        case DateOrder::YearMonthDay:
            return QStringLiteral("year-month-day");
        case DateOrder::MonthDayYear:
            return QStringLiteral("month/day/year");
        case DateOrder::DayMonthYear:
            return QStringLiteral("day.month.year");
    }
    return {};
}

// Codes match only in this exact lowercase form.
std::optional<DateOrder> dateOrderFromCode(const QString& code) {
    if (code == u"ymd") return DateOrder::YearMonthDay;
    if (code == u"mdy") return DateOrder::MonthDayYear;
    if (code == u"dmy") return DateOrder::DayMonthYear;
    return std::nullopt;
}

// Starts with all three orders and narrows them with each non-blank date; the walk ends once one
// order is left or the rows run out. Without a PDate column all three are given back. anyDate
// becomes true only when some date fit at least one remaining order.
db::Result<DateOrderFinding> findDateOrder(const CsvFile& file, const ColumnMapping& mapping) {
    const qsizetype dateColumn = mapping.fieldOfColumn.indexOf(kDate);
    DateOrderFinding finding{
        {DateOrder::YearMonthDay, DateOrder::MonthDayYear, DateOrder::DayMonthYear}};
    if (dateColumn < 0) return finding;
    CsvFile::Reader rows = file.rows();
    while (finding.fitting.size() > 1) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        if (!record) return record.error();
        if (!record->has_value()) break;
        const QString date = record->value().fields.value(dateColumn).trimmed();
        if (date.isEmpty()) continue;
        std::vector<DateOrder> still;
        for (DateOrder order : finding.fitting) {
            if (readOrderedDate(date, order)) still.push_back(order);
        }
        // A date that fits no order left is a problem of its row, not a clue.
        if (still.empty()) continue;
        finding.fitting = std::move(still);
        finding.anyDate = true;
    }
    return finding;
}

QString decimalSeparatorName(DecimalSeparator separator) {
    return separator == DecimalSeparator::Comma ? QStringLiteral("comma (1.234,50)")
                                                : QStringLiteral("point (1234.50)");
}

// "1.234,50" gives "1234.50", "-1.234" gives "-1234", "12,5" gives "12.5", "185" stays "185".
// Points are taken as thousands separators only when the groups after the first have three digits
// each, so "12.5" gives nothing.
std::optional<QString> pointDecimalText(const QString& text) {
    const QString number = text.trimmed();
    const qsizetype comma = number.indexOf(u',');
    QString whole = comma < 0 ? number : number.left(comma);
    if (whole.contains(u'.')) {
        const QStringList groups = whole.split(u'.');
        const QString first = groups.front().startsWith(u'-') || groups.front().startsWith(u'+')
                                  ? groups.front().mid(1)
                                  : groups.front();
        if (first.isEmpty() || first.size() > 3) return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i) {
            if (groups[i].size() != 3) return std::nullopt;
        }
        whole = groups.join(QString());
    }
    const QString plain = comma < 0 ? whole : whole + u'.' + number.mid(comma + 1);
    if (!data::isNumericText(plain)) return std::nullopt;
    return plain;
}

// Only columns mapped to number fields are read. The first value that reads one way but not the
// other decides, and fromNumbers records that it came from the file; a walk that finds no such
// value gives the default finding.
db::Result<DecimalFinding> findDecimalSeparator(const CsvFile& file, const ColumnMapping& mapping) {
    DecimalFinding finding;
    QList<int> numberColumns;
    for (int column = 0; column < mapping.fieldOfColumn.size(); ++column) {
        if (isNumberField(mapping.fieldOfColumn[column])) numberColumns << column;
    }
    // A comma between fields cannot also stand in numbers that are not quoted, so a
    // comma-separated file is never read with decimal commas.
    if (file.separator() == u',' || numberColumns.isEmpty()) return finding;
    CsvFile::Reader rows = file.rows();
    for (;;) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        if (!record) return record.error();
        if (!record->has_value()) return finding;
        for (int column : numberColumns) {
            const QString value = record->value().fields.value(column).trimmed();
            if (value.isEmpty()) continue;
            const bool point = data::isNumericText(value);
            const bool comma = pointDecimalText(value).has_value();
            // 185 and 1.234 read both ways: no clue.
            if (point == comma) continue;
            finding.separator = comma ? DecimalSeparator::Comma : DecimalSeparator::Point;
            finding.fromNumbers = true;
            return finding;
        }
    }
}

// The Reader is shared so copies of the returned function advance one walk. The file is captured
// by reference and must outlive the source; the mapping and picture reader are copied.
BottleSource csvBottles(const CsvFile& file, const ColumnMapping& mapping,
                        const PictureReader& readPicture) {
    auto rows = std::make_shared<CsvFile::Reader>(file.rows());
    const qsizetype pictureColumn = mapping.detailOfColumn.indexOf(kPictureColumn);
    return [rows, &file, mapping, readPicture,
            pictureColumn]() -> db::Result<std::optional<IncomingBottle>> {
        for (;;) {
            db::Result<std::optional<CsvRecord>> record = rows->next();
            if (!record) return record.error();
            if (!record->has_value()) return std::optional<IncomingBottle>();
            if (record->value().fields.isEmpty()) continue;  // an empty line
            IncomingBottle bottle = bottleFromRecord(record->value(), file.header(), mapping);
            const QString name = record->value().fields.value(pictureColumn).trimmed();
            // A picture is read only when a Picture column exists, names a file on this row, and
            // the row has no other problem.
            if (pictureColumn < 0 || name.isEmpty() || !bottle.sourceProblems.empty()) {
                return std::optional<IncomingBottle>(std::move(bottle));
            }
            db::Result<data::NewPicture> picture = readPictureFile(file.path(), name, readPicture);
            if (picture) {
                bottle.picture = std::move(picture).value();
            } else {
                // A picture that cannot be read is recorded as a problem of the Picture column,
                // with the name as its value; the bottle itself is still given.
                bottle.sourceProblems.push_back(
                    {bottle.row, kPictureColumn, name, picture.error().message});
            }
            return std::optional<IncomingBottle>(std::move(bottle));
        }
    };
}

}  // namespace vt::exchange
