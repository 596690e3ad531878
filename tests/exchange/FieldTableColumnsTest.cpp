#include <gtest/gtest.h>

#include "data/BottleFields.h"
#include "exchange/BottleImport.h"
#include "exchange/ColumnNames.h"
#include "support/QtPrinters.h"

namespace vt::exchange {
namespace {

// The import, the export's own column set and the names the mapping shows are the typed
// fields of the table, by the captions the main window shows.
TEST(FieldTableColumns, TheCsvColumnsAndCaptionsAreTheTypedFields) {
    EXPECT_EQ(bottleFields(), data::bottleColumnNames(data::Columns::Typed));
    for (const data::BottleField& field : data::bottleFieldTable()) {
        const QString column = field.column;
        SCOPED_TRACE(column.toStdString());
        if (!field.isTyped()) {
            EXPECT_EQ(bottleField(column), "");
            continue;
        }
        EXPECT_EQ(bottleField(column.toUpper()), column);
        EXPECT_EQ(fieldCaption(column), data::plainCaption(field));
        EXPECT_EQ(fieldOfCaption(QString(field.caption)), column);
    }
}

}  // namespace
}  // namespace vt::exchange
