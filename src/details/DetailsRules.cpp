#include "details/DetailsRules.h"

#include <QRegularExpression>

namespace vt::details {

db::Result<data::BottleDetails> checkedDetails(const data::BottleDetails& typed) {
    data::BottleDetails details{typed.drinkBy.trimmed(), typed.size.trimmed(),
                                typed.country.trimmed(), typed.region.trimmed()};
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    if (!details.drinkBy.isEmpty() && !year.match(details.drinkBy).hasMatch()) {
        return db::Error{0, QStringLiteral("Drink By must be a year of four digits, as 2030.")};
    }
    return details;
}

}  // namespace vt::details
