#include <gtest/gtest.h>

#include "browse/BottleListModel.h"
#include "data/BottleFields.h"
#include "support/QtPrinters.h"

namespace vt::browse {
namespace {

// The list's columns are the table's listed fields, under the captions the main window
// shows, with the table's widths, figures shown as figures.
TEST(ListColumns, TheListsColumnsComeFromTheFieldTable) {
    const std::vector<ListColumn>& columns = listColumns();
    const auto listed = data::listedBottleFields();
    ASSERT_EQ(columns.size(), listed.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const data::BottleField& field = *listed[i];
        SCOPED_TRACE(QString(field.column).toStdString());
        EXPECT_EQ(columns[i].column, QString(field.column));
        EXPECT_EQ(columns[i].caption, data::plainCaption(field));
        EXPECT_EQ(columns[i].widthTwips, field.listWidth);
        const bool money = field.kind == data::FieldKind::Money;
        EXPECT_EQ(columns[i].kind == ListColumn::Kind::Money, money);
    }
}

}  // namespace
}  // namespace vt::browse
