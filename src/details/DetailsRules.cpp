/*
 * Pure rules for the details window, with no database or widgets: the trimmed and checked form of
 * the details as typed, and the kind given to a picture added without a chosen one.
 */
#include "details/DetailsRules.h"

#include <QRegularExpression>
#include <algorithm>

namespace vt::details {

db::Result<data::BottleDetails> checkedDetails(const data::BottleDetails& typed) {
    data::BottleDetails details{typed.drinkBy.trimmed(), typed.size.trimmed(),
                                typed.country.trimmed(), typed.region.trimmed()};
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$"));
    // An empty Drink By passes. Otherwise the trimmed text must be exactly four digits: " 2030 "
    // passes as "2030", and "30" or "20a0" fails.
    if (!details.drinkBy.isEmpty() && !year.match(details.drinkBy).hasMatch()) {
        return db::Error{0, QStringLiteral("Drink By must be a year of four digits, as 2030.")};
    }
    return details;
}

data::PictureKind kindForNewPicture(const std::vector<data::PictureSummary>& pictures) {
    const bool hasFront = std::any_of(pictures.begin(), pictures.end(), [](const auto& picture) {
        return picture.kind == data::PictureKind::Front;
    });
    return hasFront ? data::PictureKind::Other : data::PictureKind::Front;
}

}  // namespace vt::details
