/*
 * Checks the CSV layer of the exchange code. appendCsvField writes one field, quoting it and
 * guarding formulas. CsvFile reads a file from bytes or from disk: it settles on the separator,
 * encoding and header once, and its rows() Reader then gives the records one by one, each with its
 * row number and any fault. The tests also cover what sits on top of a read file: mapping header
 * names to bottle fields, naming and counting the recognised columns, checking which columns hold
 * data, and finding the date order that every date fits. Most tests write bytes, read them back
 * and compare.
 */
#include <QStringList>

#include "ExchangeFixture.h"
#include "exchange/ColumnNames.h"
#include "exchange/Csv.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using exchange::ColumnSet;
using exchange::CsvFile;
using exchange::HeaderReading;

// Writes text as one field into an empty line, by way of its UTF-8 bytes.
QByteArray field(const QString& text) {
    QByteArray line;
    exchange::appendCsvField(line, text.toUtf8());
    return line;
}

// Quotes go round a field only when it holds a quote, a comma or a line break, and inner quotes
// are doubled. A leading =, +, @, - or tab gets an apostrophe in front.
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
    // Every written form is read back as the one record under a "Winery" header, with a "next" row
    // after it, and must give the original text. The reader therefore removes exactly the guard
    // the writer added.
    for (const auto& c : cases) {
        EXPECT_EQ(field(c.text), c.written) << c.text.toStdString();
        // The "next" row after the field makes sure the field's own line break and quoting end
        // where they should.
        auto file = CsvFile::fromBytes("Winery\r\n" + c.written + "\r\nnext\r\n", "t.csv");
        ASSERT_TRUE(file.ok()) << c.text.toStdString();
        CsvFile::Reader rows = file->rows();
        auto record = rows.next();
        ASSERT_TRUE(record.ok() && record->has_value());
        EXPECT_EQ(record->value().fields.value(0), c.text) << "read back";
    }
}

// Each case must give the same header and first record, whatever the separator, encoding or line
// ending.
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
        // Row numbers count the header as row 1, so the first record is row 2.
        EXPECT_EQ(record->value().row, 2);
    }
}

QByteArray utf16(const QString& text, bool bigEndian) {
    // Starts with the byte-order mark, then writes each 16-bit unit in the chosen byte order. For
    // example, 'A' (0x0041) gives 00 41 big-endian and 41 00 little-endian.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // Iterating QChars writes a character outside the BMP as its two surrogate units, one after
    // the other.
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Every record below the header, as read.
std::vector<exchange::CsvRecord> recordsOf(const CsvFile& file) {
    std::vector<exchange::CsvRecord> records;
    CsvFile::Reader rows = file.rows();
    // Stops at the end of the file or at the first failed read, so a read error shows up as fewer
    // records than expected.
    for (auto record = rows.next(); record.ok() && record->has_value(); record = rows.next()) {
        records.push_back(record->value());
    }
    return records;
}

// A row that does not read cleanly keeps its fields and gets a fault naming the problem, plus
// faultField, the index of the field where it lies (-1 when clean). The rows around it are not
// affected.
TEST(CsvReading, RowsThatDoNotReadCleanlyAreFaultsNeverAQuietMix) {
    const QString chateau = QString::fromUtf8("Ch\xC3\xA2teau");
    const struct {
        QByteArray bytes;
        exchange::TextEncoding encoding;  // as found
        QString first;                    // the first row's Winery
        QString fault;                    // of the second row ("" when clean)
        int faultField;
    } cases[] = {
        // One Windows-1252 row among UTF-8 rows spoils only itself.
        {"Winery,Type\nCh\xC3\xA2teau,Red\nCh\xE2teau,Red\n", exchange::TextEncoding::Utf8, chateau,
         "does not read cleanly as UTF-8", 0},
        // A byte-order mark says UTF-8: a Windows-1252 byte after it is the row's problem.
        {"\xEF\xBB\xBFWinery,Type\nCh\xC3\xA2teau,Red\nRed,Ch\xE2teau\n",
         exchange::TextEncoding::Utf8WithBom, chateau, "does not read cleanly as UTF-8", 1},
        // No UTF-8 anywhere: the file is Windows-1252, read whole.
        {"Winery,Type\nCh\xE2teau,Red\nCh\xE2teau,Ros\xE9\n", exchange::TextEncoding::Windows1252,
         chateau, "", -1},
        {"Winery,Type\nCh\xE2teau,Red\nCh\xE2teau,Red\x81\n", exchange::TextEncoding::Windows1252,
         chateau, "does not read cleanly as Windows-1252", 1},
        {QByteArray("Winery,Type\nCh\xE2teau,Red\nA") + '\0' + "b,Red\n",
         exchange::TextEncoding::Windows1252, chateau, "holds a NUL character", 0},
        // A field that opens with a quote and goes on after its closing quote.
        {"Winery,Type\nx,\"Red\"\n\"Ab\"cd,Red\n", exchange::TextEncoding::Utf8, "x",
         "has text after the closing quote of its field", 0},
    };
    for (const auto& c : cases) {
        auto file = CsvFile::fromBytes(c.bytes, "t.csv");
        ASSERT_TRUE(file.ok()) << c.bytes.toStdString();
        EXPECT_EQ(file->encoding(), c.encoding) << c.bytes.toStdString();
        // Every case has two records, and only the second may carry a fault.
        const auto records = recordsOf(*file);
        ASSERT_EQ(records.size(), 2u) << c.bytes.toStdString();
        EXPECT_EQ(records[0].fields.value(0), c.first) << c.bytes.toStdString();
        EXPECT_EQ(records[0].fault, "") << c.bytes.toStdString();
        EXPECT_EQ(records[1].fault, c.fault) << c.bytes.toStdString();
        EXPECT_EQ(records[1].faultField, c.faultField) << c.bytes.toStdString();
        EXPECT_EQ(records[1].fields.size(), 2) << "shown as read";
    }
    // The field with text after its quote is shown as written.
    auto quoted = CsvFile::fromBytes("Winery,Type\n\"Ab\"cd,Red\n", "t.csv");
    ASSERT_TRUE(quoted.ok());
    EXPECT_EQ(recordsOf(*quoted).at(0).fields.value(0), "\"Ab\"cd");
}

// A quote in the middle of an unquoted field is kept as a character. Blanks after a closing quote
// are dropped without a fault, unlike text after it.
TEST(CsvReading, QuotesInsideUnquotedFieldsAndBlanksAfterQuotesAreKept) {
    // Spreadsheets read a quote inside an unquoted field as itself (5" bottle, 12" x 3").
    auto file = CsvFile::fromBytes("Winery,Comments\nAb\"cd,5\" bottle\n\"Ab\"  ,x\n", "t.csv");
    ASSERT_TRUE(file.ok());
    const auto records = recordsOf(*file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, QStringList({"Ab\"cd", "5\" bottle"}));
    EXPECT_EQ(records[0].fault, "");
    EXPECT_EQ(records[1].fields, QStringList({"Ab", "x"}));
    EXPECT_EQ(records[1].fault, "");
}

TEST(CsvReading, AnEncodingGivenIsTheOneRead) {
    const QByteArray mixed = "Winery\nCh\xC3\xA2teau\nCh\xE2teau\n";
    // A given encoding overrides detection: the UTF-8 row is read as Windows-1252, so each of its
    // two bytes for the accented letter becomes a character of its own.
    auto file = CsvFile::fromBytes(mixed, "t.csv", exchange::TextEncoding::Windows1252);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->encoding(), exchange::TextEncoding::Windows1252);
    EXPECT_FALSE(file->validUtf8());
    const auto records = recordsOf(*file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields.value(0), QString::fromUtf8("Ch\xC3\x83\xC2\xA2teau"));
    EXPECT_EQ(records[1].fields.value(0), QString::fromUtf8("Ch\xC3\xA2teau"));
    const std::vector<exchange::TextEncoding> choices = {exchange::TextEncoding::Utf8,
                                                         exchange::TextEncoding::Windows1252};
    // Both UTF-8 and Windows-1252 are listed as choices here, though validUtf8 is false for this
    // file.
    EXPECT_EQ(file->possibleEncodings(), choices);

    // UTF-16 is refused when asked for on a file without its byte-order mark, rather than guessed.
    auto refused = CsvFile::fromBytes(mixed, "t.csv", exchange::TextEncoding::Utf16LE);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              "The file t.csv does not begin with the byte-order mark of UTF-16 LE: UTF-16 is "
              "read only from a file that has one.");
    // Encoding names are matched whatever their case, with cp1252 as another name for
    // Windows-1252. An unknown name gives an empty optional.
    EXPECT_EQ(exchange::encodingFromCode("UTF-8"), exchange::TextEncoding::Utf8);
    EXPECT_EQ(exchange::encodingFromCode("windows-1252"), exchange::TextEncoding::Windows1252);
    EXPECT_EQ(exchange::encodingFromCode("cp1252"), exchange::TextEncoding::Windows1252);
    EXPECT_EQ(exchange::encodingFromCode("utf-16le"), exchange::TextEncoding::Utf16LE);
    EXPECT_FALSE(exchange::encodingFromCode("latin9"));
}

TEST(CsvReading, Utf16WithAByteOrderMarkIsReadAsText) {
    const QString text = QString::fromUtf8(
        "Winery\tType\tComments\r\nCh\xC3\xA2teau\tRos\xC3\xA9\t\xF0\x9F\x8D\xB7 185,00\r\n");
    for (const bool bigEndian : {false, true}) {
        // The byte-order mark decides between UTF-16 LE and BE. The emoji, sent as a surrogate
        // pair, must come back whole.
        auto file = CsvFile::fromBytes(utf16(text, bigEndian), "unicode.txt");
        ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
        EXPECT_EQ(file->encoding(),
                  bigEndian ? exchange::TextEncoding::Utf16BE : exchange::TextEncoding::Utf16LE);
        EXPECT_EQ(file->separator(), u'\t');
        EXPECT_EQ(file->header(), QStringList({"Winery", "Type", "Comments"}));
        const auto records = recordsOf(*file);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].fields.join(u'|'),
                  QString::fromUtf8("Ch\xC3\xA2teau|Ros\xC3\xA9|\xF0\x9F\x8D\xB7 185,00"));
        EXPECT_EQ(records[0].fault, "");
        // The encoding found is the last of the possible encodings listed.
        EXPECT_EQ(file->possibleEncodings().back(), file->encoding());
    }
    // Half a character (a surrogate without its pair) is the row's problem.
    const QString broken =
        QStringLiteral("Winery\tType\r\nA\tB") + QChar(0xD83C) + QStringLiteral("x\r\nC\tD\r\n");
    auto file = CsvFile::fromBytes(utf16(broken, false), "unicode.txt");
    ASSERT_TRUE(file.ok());
    const auto records = recordsOf(*file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fault, "does not read cleanly as UTF-16 LE");
    EXPECT_EQ(records[0].faultField, 1);
    EXPECT_EQ(records[1].fields, QStringList({"C", "D"}));
}

// The file is read piece by piece: records that cross the pieces' ends (a quoted field of
// several lines, a CRLF cut in two, a character of several bytes) read as if held whole.
TEST(CsvReading, RecordsAcrossThePiecesReadWhole) {
    QByteArray bytes = "Winery,Comments\r\n";
    std::vector<QStringList> expected;
    // Records are added until the file passes 400 KiB. Their lengths vary with i % 97, so record
    // ends fall at different places against the reader's pieces.
    for (int i = 0; bytes.size() < 400 * 1024; ++i) {
        const QString winery = QStringLiteral("Ch\u00e2teau %1").arg(i);
        // Every Comments field holds a CRLF and quotes, so it is written quoted and spans two
        // physical lines.
        const QString comments = QString(i % 97, u'x') + QStringLiteral("\r\n\"line\" %1").arg(i);
        QByteArray line;
        exchange::appendCsvField(line, winery.toUtf8());
        line += ',';
        exchange::appendCsvField(line, comments.toUtf8());
        bytes += line + "\r\n";
        expected.push_back({winery, comments});
    }
    TempFolder folder;
    ASSERT_TRUE(folder.write("big.csv", bytes));
    // open reads from disk, unlike fromBytes in the other tests, and that is the piece-by-piece
    // path this test needs.
    auto file = CsvFile::open(folder.filePath("big.csv"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->encoding(), exchange::TextEncoding::Utf8);
    // The records are read twice, so each rows() call must start again from the first record.
    for (int walk = 0; walk < 2; ++walk) {
        const auto records = recordsOf(*file);
        ASSERT_EQ(records.size(), expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            ASSERT_EQ(records[i].fields, expected[i]) << i;
            ASSERT_EQ(records[i].fault, "") << i;
            // Row numbers count records, not physical lines: record i is row i + 2 even though
            // each one spans two lines.
            ASSERT_EQ(records[i].row, int(i) + 2);
        }
    }
}

// mappingFromHeader gives the column set it chose and, for each column, the field it goes to, with
// "" for a column that is not imported.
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

// mappingProblem returns a message only when a field has more than one column outside the pairs
// the service joins, or when no column is mapped at all.
TEST(HeaderRecognition, TwoColumnsShareAFieldOnlyAsTheServiceJoinsThem) {
    const QStringList vintrove = {"Winery", "Winery"};
    auto mapping = exchange::mappingFromHeader(vintrove, HeaderReading::Auto);
    EXPECT_EQ(
        exchange::mappingProblem(mapping, vintrove).value_or(""),
        "The columns \"Winery\", \"Winery\" are all mapped to Winery: a field takes one column.");

    const QStringList service = {"Producer", "Location", "Bin", "Appellation", "Region"};
    mapping = exchange::mappingFromHeader(service, HeaderReading::Auto);
    EXPECT_FALSE(exchange::mappingProblem(mapping, service));
    // The column is found by name whatever its case: "region" matches "Region". Moving it to
    // Winery gives Winery two columns.
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, service, "region", "Winery"));
    EXPECT_TRUE(exchange::mappingProblem(mapping, service));
    // "ignore" stops the column from being imported. An unknown field or an unknown column makes
    // remapColumn fail.
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, service, "Region", "ignore"));
    EXPECT_FALSE(exchange::mappingProblem(mapping, service));
    EXPECT_TRUE(exchange::remapColumn(mapping, service, "Region", "Vineyard").failed());
    EXPECT_TRUE(exchange::remapColumn(mapping, service, "Grape", "Type").failed());

    const QStringList nothing = {"Colour"};
    mapping = exchange::mappingFromHeader(nothing, HeaderReading::Auto);
    // A header with no recognised column is a problem in itself.
    EXPECT_TRUE(exchange::mappingProblem(mapping, nothing));
}

// A header of the same name a thousand times is named in a message of a few lines.
TEST(HeaderRecognition, ManyColumnsInOneFieldAreNamedInAFewLines) {
    QStringList header(1000, QStringLiteral("Year"));
    // The 500-character name must be shortened, since the whole message stays under 300
    // characters.
    header[1] = QString(500, u'Y');
    auto both = exchange::mappingFromHeader(header, HeaderReading::Auto);
    ASSERT_SUCCEEDED(exchange::remapColumn(both, header, header[1], "Vintage"));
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
    // remapColumn accepts the name of a field as the dialog shows it: "Bottles On Hand" becomes
    // Stock.
    ASSERT_SUCCEEDED(exchange::remapColumn(mapping, header, "Qty", "Bottles On Hand"));
    EXPECT_EQ(mapping.fieldOfColumn, QStringList({"", "Year", "Stock"}));
    // With false the line says "Importing", and it names the columns by their names in the file,
    // Qty rather than Stock.
    EXPECT_EQ(exchange::columnsLine(header, mapping, false),
              "Importing 2 of 3 columns (Year, Qty); 1 will not be imported.");
}

// Adding waits for the user where a column that holds something goes nowhere and nothing
// names the bottles.
TEST(HeaderRecognition, AddingWaitsWhileDataGoesNowhereAndNothingNamesTheBottles) {
    auto file = CsvFile::fromBytes("Wine,Year,Empty\nCaymus,2019,\nAcacia,,\n", "t.csv");
    ASSERT_TRUE(file.ok());
    // A column counts as holding data when any of its rows has a value: Year has one in 2019,
    // while Empty never has one.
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

// findDateOrder lists every order that all the file's dates fit. Text that is no date, and empty
// cells, rule nothing out.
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
        // Each case's dates sit under a PDate header with an "x" row after them. That row fits no
        // order, yet it does not empty the list.
        auto file = CsvFile::fromBytes("PDate\n" + c.dates + "x\n", "t.csv");
        ASSERT_TRUE(file.ok());
        const auto mapping = exchange::mappingFromHeader(file->header(), HeaderReading::Auto);
        const auto finding = exchange::findDateOrder(*file, mapping);
        ASSERT_TRUE(finding.ok());
        EXPECT_EQ(finding->fitting, c.fitting) << c.dates.toStdString();
    }
    // A time after the date is ignored.
    EXPECT_EQ(exchange::readOrderedDate("3/14/2019 12:00:00 AM", DateOrder::MonthDayYear),
              QDate(2019, 3, 14));
    // A two-digit year at the end is read as 1997 here.
    EXPECT_EQ(exchange::readOrderedDate("1.2.97", DateOrder::DayMonthYear), QDate(1997, 2, 1));
    EXPECT_FALSE(exchange::readOrderedDate("2/30/2020", DateOrder::MonthDayYear));
    // 2/30 is no real date, and a two-digit year at the start is not accepted, so both give an
    // empty optional.
    EXPECT_FALSE(exchange::readOrderedDate("20-1-1", DateOrder::YearMonthDay));
}

}  // namespace
}  // namespace vt::test
