#include <gtest/gtest.h>

#include <QSet>

#include "data/BottleFields.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "support/Outcome.h"
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

namespace vt::data {
namespace {

// The schema every cellar file holds is written out; the field table must tell the same
// columns in the same order, numbers where the schema has NUMERIC.
TEST(BottleFields, TheTableTellsTheColumnsAndKindsOfANewCellar) {
    test::TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("Wine.mdb"));
    ASSERT_SUCCEEDED(createCellar(path));
    db::Database cellar;
    ASSERT_SUCCEEDED(cellar.open(path, db::Database::OpenMode::ExistingReadOnly));
    // ORDER BY cid gives the columns in their declared order, which the table must match index for
    // index; ID has no entry in the table and is left out.
    db::Result<db::Statement> columns =
        cellar.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info('cabernet') "
                                      "WHERE name <> 'ID' ORDER BY cid"));
    ASSERT_TRUE(columns);
    std::vector<std::pair<QString, QString>> schema;
    while (*columns.value().step()) schema.emplace_back(columns->text(0), columns->text(1));

    const std::span<const BottleField> table = bottleFieldTable();
    ASSERT_EQ(schema.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(schema[i].first.toStdString());
        EXPECT_EQ(schema[i].first, QString(table[i].column));
        // Only two declared types are expected, so any field that is not numeric must be declared
        // TEXT.
        EXPECT_EQ(schema[i].second, table[i].isNumeric() ? "NUMERIC" : "TEXT");
    }
    // The cellar and catalog column lists must equal the full list exactly, order included.
    EXPECT_EQ(cellarColumns(), bottleColumnNames(Columns::All));
    EXPECT_EQ(cellarCatalog().columns, bottleColumnNames(Columns::All));
    EXPECT_EQ(cellarCatalog().numericColumns, numericColumnNames());
}

// The import and the CSV columns take the typed fields as the first fourteen columns,
// the derived totals after them.
TEST(BottleFields, TypedFieldsComeBeforeTheDerivedTotals) {
    const std::span<const BottleField> table = bottleFieldTable();
    const QStringList typed = bottleColumnNames(Columns::Typed);
    ASSERT_EQ(typed.size(), 14);
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
        // The typed fields must form a prefix: field i is typed exactly when i is below 14, so a
        // typed field placed after a derived one fails here.
        EXPECT_EQ(table[size_t(i)].isTyped(), i < typed.size()) << i;
    }
    EXPECT_EQ(typed.first(), "Type");
    EXPECT_EQ(typed.last(), "Cellar");
}

TEST(BottleFields, ColumnsAreFoundWithoutRegardToCaseOnly) {
    struct Case {
        const char* name;
        const char* found;  // nullptr: none
    };
    // " Cost" shows that names are not trimmed, ID is no bottle field, and an empty name finds
    // nothing.
    for (const Case& c : {Case{"value", "value"}, Case{"VALUE", "value"}, Case{"pdate", "PDate"},
                          Case{"TotalCost", "TotalCost"}, Case{" Cost", nullptr},
                          Case{"ID", nullptr}, Case{"", nullptr}}) {
        const BottleField* field = findBottleField(QString::fromLatin1(c.name));
        if (!c.found) {
            EXPECT_EQ(field, nullptr) << c.name;
        } else {
            ASSERT_NE(field, nullptr) << c.name;
            EXPECT_EQ(QString(field->column), QString::fromLatin1(c.found));
        }
    }
}

TEST(BottleFields, PlainCaptionsDropTheClosingColon) {
    struct Case {
        const char* column;
        const char* caption;
    };
    for (const Case& c : {Case{"value", "Bottle Value"}, Case{"Mature", "Best Enjoyed In"},
                          Case{"TasteLocation", "First Tasted At"}, Case{"Type", "Type of Wine"},
                          Case{"Cellar", "Cellar Location"}}) {
        EXPECT_EQ(plainCaption(*findBottleField(QString::fromLatin1(c.column))),
                  QString::fromLatin1(c.caption));
    }
}

// Every typed field has its own box and caption; the list's places run without a gap.
TEST(BottleFields, BoxesCaptionsAndListPlacesAreEachUsedOnce) {
    QSet<QString> boxes;
    QSet<QString> captions;
    QList<int> places;
    for (const BottleField& field : bottleFieldTable()) {
        // Box names must be unique across every field, typed or derived, while captions are
        // checked only among the typed fields.
        EXPECT_FALSE(boxes.contains(field.entryBox)) << QString(field.entryBox).toStdString();
        boxes << QString(field.entryBox);
        if (field.isTyped()) {
            EXPECT_FALSE(captions.contains(plainCaption(field)));
            captions << plainCaption(field);
        }
        // A listOrder of 0 leaves the field out of the list, and it then needs no width.
        if (field.listOrder > 0) {
            places << field.listOrder;
            EXPECT_GT(field.listWidth, 0) << QString(field.column).toStdString();
        }
    }
    std::sort(places.begin(), places.end());
    // After sorting, the places must read 1, 2, 3 and so on; places 1, 2, 4 would fail at index 2.
    for (qsizetype i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], i + 1);
    EXPECT_EQ(qsizetype(listedBottleFields().size()), places.size());
}

}  // namespace
}  // namespace vt::data
