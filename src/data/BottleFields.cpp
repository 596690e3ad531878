/*
 * Keeps one constant table of the sixteen bottle columns and answers every question about them by
 * walking it: lookup by name, plain captions, the bottle list's columns, and the typed and numeric
 * name lists. The pointers and spans handed out point into that table, so they stay valid for the
 * whole run.
 */
#include "data/BottleFields.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vt::data {
namespace {

using Kind = FieldKind;
using Rule = EntryRule;
using L1 = QLatin1StringView;

// The lengths are those of the earlier program's boxes, which its files were written with.
// The derived totals are carried by hidden labels, which have no caption.
constexpr std::array<BottleField, 16> kFields = {{
    {L1("Type"), L1("Type of Wine"), L1("txtType"), Kind::Text, Rule::TypeAhead, 0, 2, 1800},
    {L1("Winery"), L1("Winery"), L1("txtWinery"), Kind::Text, Rule::Text, 255, 1, 2100},
    {L1("Year"), L1("Vintage"), L1("TxtVintage"), Kind::Digits, Rule::Year, 4, 3, 900},
    {L1("Appelation"), L1("Appelation"), L1("txtAppelation"), Kind::Text, Rule::Text, 255, 4, 1800},
    {L1("PurchasePlace"), L1("Place Purchased"), L1("txtPOP"), Kind::Text, Rule::Text, 255, 0, 0},
    {L1("Cost"), L1("Cost Per Bottle"), L1("txtCost"), Kind::Money, Rule::Number, 0, 7, 1500},
    {L1("Stock"), L1("Bottles On Hand"), L1("TxtInventory"), Kind::Number, Rule::Number, 0, 6,
     1500},
    {L1("PDate"), L1("Purchase Date"), L1("txtPDate"), Kind::Date, Rule::Date, 0, 11, 1400},
    {L1("value"), L1("Bottle Value :"), L1("txtValue"), Kind::Money, Rule::Number, 0, 8, 1350},
    {L1("TasteLocation"), L1("First Tasted At :"), L1("txtLocation"), Kind::Text, Rule::Text, 255,
     0, 0},
    {L1("Comments"), L1("Notes"), L1("txtNotes"), Kind::Memo, Rule::Text, 0, 0, 0},
    {L1("Rating"), L1("Rating"), L1("txtRating"), Kind::Number, Rule::Rating, 3, 9, 900},
    {L1("Mature"), L1("Best Enjoyed In :"), L1("TxtMature"), Kind::Digits, Rule::Digits, 4, 10,
     1500},
    {L1("Cellar"), L1("Cellar Location"), L1("txtBin"), Kind::Text, Rule::Text, 20, 5, 1500},
    {L1("TotalCost"), L1(""), L1("Label17"), Kind::Money, Rule::Derived, 0, 0, 0},
    {L1("TotalValue"), L1(""), L1("Label18"), Kind::Money, Rule::Derived, 0, 0, 0},
}};

// Keeps the fields with a positive listOrder and sorts them by it, so Winery (1) comes before Type
// (2) and Cellar (5). The eleven listed orders all differ, so the unstable sort still gives one
// order.
std::vector<const BottleField*> fieldsInListOrder() {
    std::vector<const BottleField*> listed;
    for (const BottleField& field : kFields) {
        if (field.listOrder > 0) listed.push_back(&field);
    }
    std::sort(listed.begin(), listed.end(), [](const BottleField* a, const BottleField* b) {
        return a->listOrder < b->listOrder;
    });
    return listed;
}

}  // namespace

std::span<const BottleField> bottleFieldTable() {
    return kFields;
}

const BottleField* findBottleField(QStringView column) {
    for (const BottleField& field : kFields) {
        // Compares without case, so "VALUE" finds the value field.
        if (column.compare(field.column, Qt::CaseInsensitive) == 0) return &field;
    }
    return nullptr;
}

QString plainCaption(const BottleField& field) {
    QString caption = field.caption;
    // Trims after chopping, so "Bottle Value :" loses its colon and then the space left before it.
    // The empty captions of the totals come back empty.
    if (caption.endsWith(u':')) caption.chop(1);
    return caption.trimmed();
}

std::span<const BottleField* const> listedBottleFields() {
    // Built on the first call and kept, so the span stays valid.
    static const std::vector<const BottleField*> listed = fieldsInListOrder();
    return listed;
}

QStringList bottleColumnNames(Columns which) {
    QStringList names;
    for (const BottleField& field : kFields) {
        // Typed leaves out the two Derived totals, giving fourteen names; All gives sixteen.
        if (which == Columns::All || field.isTyped()) names << QString(field.column);
    }
    return names;
}

QStringList numericColumnNames() {
    QStringList names;
    for (const BottleField& field : kFields) {
        // Takes the Number and Money kinds: Cost, Stock, value, Rating and both totals. Year and
        // Mature are Digits and are not included.
        if (field.isNumeric()) names << QString(field.column);
    }
    return names;
}

}  // namespace vt::data
