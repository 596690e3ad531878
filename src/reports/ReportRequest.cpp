/*
 * Holds the dialog's fixed lists: the six field names shared by the sort and custom field lists,
 * and the six comparison phrases with the operators they stand for. isNumberField looks a
 * position's name up among the bottle fields, and operatorOf turns a chosen phrase into its
 * operator.
 */
#include "reports/ReportRequest.h"

#include "data/BottleFields.h"

namespace vt::reports {

const QStringList& reportFields() {
    static const QStringList fields{
        QStringLiteral("Winery"), QStringLiteral("Type"),   QStringLiteral("Year"),
        QStringLiteral("Rating"), QStringLiteral("Cellar"), QStringLiteral("Mature"),
    };
    return fields;
}

bool isNumberField(int position) {
    const data::BottleField* field = data::findBottleField(reportFields().value(position));
    return field && field->holdsFigures();
}

const QStringList& comparisonPhrases() {
    static const QStringList phrases{
        QStringLiteral("equal to"),
        QStringLiteral("less than"),
        QStringLiteral("greater than"),
        QStringLiteral("not equal to"),
        QStringLiteral("less than or equal to"),
        QStringLiteral("greater than or equal to"),
    };
    return phrases;
}

QString operatorOf(const QString& phrase) {
    static const QStringList operators{
        QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
        QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
    };
    // Like is tested first because it is not among the comparison phrases.
    if (phrase == QStringView(kLikePhrase)) return QStringLiteral("like");
    const qsizetype position = comparisonPhrases().indexOf(phrase);
    return position < 0 ? QString() : operators.at(position);
}

}  // namespace vt::reports
