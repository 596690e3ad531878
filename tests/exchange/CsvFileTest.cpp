#include <QStringList>

#include "ExchangeFixture.h"
#include "exchange/ColumnNames.h"
#include "exchange/Csv.h"

namespace vt::test {
namespace {

using exchange::ColumnSet;
using exchange::CsvFile;
using exchange::HeaderReading;

QByteArray field(const QString& text) {
    QByteArray line;
    exchange::appendCsvField(line, text.toUtf8());
    return line;
}

TEST(CsvWriting, QuotesOnlyWhereNeededAndGuardsFormulas) {
    const struct {
        QString text;
        QByteArray written;
    } cases[] = {
        {"Caymus", "Caymus"},
        {"Joe \"Big\" Wines", "\"Joe \"\"Big\"\" Wines\""},
        {"Crisp, citrus", "\"Crisp, citrus\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+cmd", "'+cmd"},
        {"@here", "'@here"},
        {"-x", "'-x"},
        {"\tindented", "'\tindented"},
        {"\rreturn", "\"'\rreturn\""},
        {"-12.5", "-12.5"},  // a plain number runs as no formula
        {"'=x", "''=x"},     // a text that begins with the guard itself reads back whole
        {"'plain", "'plain"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(field(c.text), c.written) << c.text.toStdString();
        auto file = CsvFile::fromBytes("Winery\r\n" + c.written + "\r\nnext\r\n", "t.csv");
        ASSERT_TRUE(file.ok()) << c.text.toStdString();
        CsvFile::Reader rows = file->rows();
        auto record = rows.next();
        ASSERT_TRUE(record.ok() && record->has_value());
        EXPECT_EQ(record->value().fields.value(0), c.text) << "read back";
    }
}

TEST(CsvReading, FindsSeparatorEncodingAndQuoting) {
    const struct {
        QByteArray bytes;
        QChar separator;
        exchange::TextEncoding encoding;
        QString secondField;
    } cases[] = {
        {"Winery,Type\r\nCaymus,Zinfandel\r\n", u',', exchange::TextEncoding::Utf8, "Zinfandel"},
        {"Winery\tType\nCaymus\tZin, red\n", u'\t', exchange::TextEncoding::Utf8, "Zin, red"},
        {"Winery;Type\nCaymus;\"a;b\"\n", u';', exchange::TextEncoding::Utf8, "a;b"},
        {"\xEF\xBB\xBFWinery,Type\nCaymus,Ros\xC3\xA9\n", u',', exchange::TextEncoding::Utf8WithBom,
         QString::fromUtf8("Ros\xC3\xA9")},
        {"Winery,Type\nCaymus,Ros\xE9 \x80\n", u',', exchange::TextEncoding::Windows1252,
         QString::fromUtf8("Ros\xC3\xA9 \xE2\x82\xAC")},
        {"Winery,Type\rCaymus,Merlot\r", u',', exchange::TextEncoding::Utf8, "Merlot"},
    };
    for (const auto& c : cases) {
        auto file = CsvFile::fromBytes(c.bytes, "t.csv");
        ASSERT_TRUE(file.ok()) << c.bytes.toStdString();
        EXPECT_EQ(file->separator(), c.separator) << c.bytes.toStdString();
        EXPECT_EQ(file->encoding(), c.encoding) << c.bytes.toStdString();
        EXPECT_EQ(file->header(), QStringList({"Winery", "Type"}));
        CsvFile::Reader rows = file->rows();
        auto record = rows.next();
        ASSERT_TRUE(record.ok() && record->has_value());
        EXPECT_EQ(record->value().fields.value(0), "Caymus");
        EXPECT_EQ(record->value().fields.value(1), c.secondField) << c.bytes.toStdString();
        EXPECT_EQ(record->value().row, 2);
    }
}

TEST(HeaderRecognition, ReadsEachHeaderAsOneSet) {
    const struct {
        QStringList header;
        HeaderReading reading;
        ColumnSet set;
        QStringList fields;
    } cases[] = {
        {{"Type", "Winery", "Year", "Appelation", "PurchasePlace", "Cost", "Stock", "PDate",
          "value", "TasteLocation", "Comments", "Rating", "Mature", "Cellar", "TotalCost",
          "TotalValue"},
         HeaderReading::Auto,
         ColumnSet::Vintrove,
         {"Type", "Winery", "Year", "Appelation", "PurchasePlace", "Cost", "Stock", "PDate",
          "value", "TasteLocation", "Comments", "Rating", "Mature", "Cellar", "", ""}},
        {{" WINERY ", "purchase place", "p date", "Notes"},
         HeaderReading::Auto,
         ColumnSet::Vintrove,
         {"Winery", "PurchasePlace", "PDate", ""}},
        {{"iWine",         "Type",         "Wine",      "Producer",   "Varietal", "Vintage",
          "Appellation",   "Region",       "Country",   "Store Name", "Price",    "Currency",
          "Quantity",      "PurchaseDate", "Valuation", "Location",   "Bin",      "MY",
          "Begin Consume", "BottleNote",   "Size"},
         HeaderReading::Auto,
         ColumnSet::Service,
         {"",           "",           "",      "Winery",        "Type",   "Year",
          "Appelation", "Appelation", "",      "PurchasePlace", "Cost",   "",
          "Stock",      "PDate",      "value", "Cellar",        "Cellar", "Rating",
          "Mature",     "Comments",   ""}},
        {{"iwine", "Type", "Bin"}, HeaderReading::Auto, ColumnSet::Service, {"", "", "Cellar"}},
        {{"Type", "Winery"}, HeaderReading::Service, ColumnSet::Service, {"", ""}},
        {{"Producer", "Winery"}, HeaderReading::Vintrove, ColumnSet::Vintrove, {"", "Winery"}},
    };
    for (const auto& c : cases) {
        const auto mapping = exchange::mappingFromHeader(c.header, c.reading);
        EXPECT_EQ(mapping.set, c.set) << c.header.join(',').toStdString();
        EXPECT_EQ(mapping.fieldOfColumn, c.fields) << c.header.join(',').toStdString();
    }
}

TEST(HeaderRecognition, TwoColumnsShareAFieldOnlyAsTheServiceJoinsThem) {
    const QStringList vintrove = {"Winery", "Winery"};
    auto mapping = exchange::mappingFromHeader(vintrove, HeaderReading::Auto);
    EXPECT_EQ(
        exchange::mappingProblem(mapping, vintrove).value_or(""),
        "The columns \"Winery\", \"Winery\" are all mapped to Winery: a field takes one column.");

    const QStringList service = {"Producer", "Location", "Bin", "Appellation", "Region"};
    mapping = exchange::mappingFromHeader(service, HeaderReading::Auto);
    EXPECT_FALSE(exchange::mappingProblem(mapping, service));
    ASSERT_FALSE(exchange::remapColumn(mapping, service, "region", "Winery"));
    EXPECT_TRUE(exchange::mappingProblem(mapping, service));
    ASSERT_FALSE(exchange::remapColumn(mapping, service, "Region", "ignore"));
    EXPECT_FALSE(exchange::mappingProblem(mapping, service));
    EXPECT_TRUE(exchange::remapColumn(mapping, service, "Region", "Vineyard"));
    EXPECT_TRUE(exchange::remapColumn(mapping, service, "Grape", "Type"));

    const QStringList nothing = {"Colour"};
    mapping = exchange::mappingFromHeader(nothing, HeaderReading::Auto);
    EXPECT_TRUE(exchange::mappingProblem(mapping, nothing));
}

// A header of the same name a thousand times is named in a message of a few lines.
TEST(HeaderRecognition, ManyColumnsInOneFieldAreNamedInAFewLines) {
    QStringList header(1000, QStringLiteral("Year"));
    header[1] = QString(500, u'Y');
    auto both = exchange::mappingFromHeader(header, HeaderReading::Auto);
    ASSERT_FALSE(exchange::remapColumn(both, header, header[1], "Vintage"));
    const QString message = exchange::mappingProblem(both, header).value_or("");
    EXPECT_TRUE(message.startsWith("The columns \"Year\", \"YYYY")) << message.toStdString();
    // The field is named as the dialog's boxes name it.
    EXPECT_TRUE(message.contains("\"Year\" and 995 more are all mapped to Vintage:"))
        << message.toStdString();
    EXPECT_LT(message.size(), 300) << message.toStdString();
}

// The file's header is named for what it is, and what the mapping takes from it is said.
TEST(HeaderRecognition, RecognisedColumnsAreNamedAndCounted) {
    using exchange::HeaderKind;
    const struct {
        QStringList header;
        HeaderKind kind;
        QString line;
    } cases[] = {
        {{"Wine", "Grape", "Year", "Price", "Qty", "Notes"},
         HeaderKind::PartlyKnown,
         "Recognised 1 of 6 columns (Year); 5 will not be imported."},
        {{"Name", "Colour"},
         HeaderKind::Unknown,
         "Recognised no column of the file; choose the field of each column to be imported."},
        {{"Winery", "Year", "TotalCost"},
         HeaderKind::Vintrove,
         "Recognised 2 of 3 columns (Winery, Year); 1 will not be imported."},
        {{"Winery"}, HeaderKind::Vintrove, "Recognised every column (Winery)."},
        {{"iWine", "Wine", "Producer", "Varietal", "Vintage", "Appellation", "Region", "Price"},
         HeaderKind::Service,
         "Recognised 6 of 8 columns (Producer, Varietal, Vintage, Appellation, Region and 1 "
         "more); 2 will not be imported."},
    };
    for (const auto& c : cases) {
        const auto mapping = exchange::mappingFromHeader(c.header, HeaderReading::Auto);
        EXPECT_EQ(exchange::headerKind(c.header, mapping), c.kind) << c.line.toStdString();
        EXPECT_EQ(exchange::columnsLine(c.header, mapping, true), c.line);
    }
    EXPECT_EQ(exchange::headerKindName(HeaderKind::Vintrove), "Vintrove's columns");
    EXPECT_EQ(exchange::headerKindName(HeaderKind::Unknown), "columns this program does not know");

    const QStringList header = {"Wine", "Year", "Qty"};
    auto mapping = exchange::mappingFromHeader(header, HeaderReading::Auto);
    ASSERT_FALSE(exchange::remapColumn(mapping, header, "Qty", "Bottles On Hand"));
    EXPECT_EQ(mapping.fieldOfColumn, QStringList({"", "Year", "Stock"}));
    EXPECT_EQ(exchange::columnsLine(header, mapping, false),
              "Importing 2 of 3 columns (Year, Qty); 1 will not be imported.");
}

// Adding waits for the user where a column that holds something goes nowhere and nothing
// names the bottles.
TEST(HeaderRecognition, AddingWaitsWhileDataGoesNowhereAndNothingNamesTheBottles) {
    auto file = CsvFile::fromBytes("Wine,Year,Empty\nCaymus,2019,\nAcacia,,\n", "t.csv");
    ASSERT_TRUE(file.ok());
    const auto withData = exchange::columnsWithData(*file);
    ASSERT_TRUE(withData.ok());
    EXPECT_EQ(*withData, QList<bool>({true, true, false}));
    const struct {
        QStringList fields;
        bool waits;
    } cases[] = {
        {{"", "Year", ""}, true},           // the wines go nowhere
        {{"Winery", "Year", ""}, false},    // named by their winery
        {{"Comments", "Year", ""}, false},  // every column with data comes in
        {{"Comments", "Type", "Year"}, false},
        {{"", "Type", ""}, false},
    };
    for (const auto& c : cases) {
        exchange::ColumnMapping mapping;
        mapping.fieldOfColumn = c.fields;
        EXPECT_EQ(exchange::mappingLeavesDataBehind(mapping, *withData), c.waits)
            << c.fields.join(',').toStdString();
    }
}

TEST(DateOrders, FoundWhereTheDatesLeaveNoDoubt) {
    using exchange::DateOrder;
    const struct {
        QByteArray dates;
        std::vector<DateOrder> fitting;
    } cases[] = {
        {"2019-03-14\n2020-12-01\n", {DateOrder::YearMonthDay}},
        {"3/14/2019\n1/2/2020\n", {DateOrder::MonthDayYear}},
        {"14.3.2019\n1.2.2020\n", {DateOrder::DayMonthYear}},
        {"1/2/2020\n3/4/2021\n", {DateOrder::MonthDayYear, DateOrder::DayMonthYear}},
        {"\nsoon\n", {DateOrder::YearMonthDay, DateOrder::MonthDayYear, DateOrder::DayMonthYear}},
    };
    for (const auto& c : cases) {
        auto file = CsvFile::fromBytes("PDate\n" + c.dates + "x\n", "t.csv");
        ASSERT_TRUE(file.ok());
        const auto mapping = exchange::mappingFromHeader(file->header(), HeaderReading::Auto);
        const auto finding = exchange::findDateOrder(*file, mapping);
        ASSERT_TRUE(finding.ok());
        EXPECT_EQ(finding->fitting, c.fitting) << c.dates.toStdString();
    }
    EXPECT_EQ(exchange::readOrderedDate("3/14/2019 12:00:00 AM", DateOrder::MonthDayYear),
              QDate(2019, 3, 14));
    EXPECT_EQ(exchange::readOrderedDate("1.2.97", DateOrder::DayMonthYear), QDate(1997, 2, 1));
    EXPECT_FALSE(exchange::readOrderedDate("2/30/2020", DateOrder::MonthDayYear));
    EXPECT_FALSE(exchange::readOrderedDate("20-1-1", DateOrder::YearMonthDay));
}

}  // namespace
}  // namespace vt::test
