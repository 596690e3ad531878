/*
 * Builds the texts that order the whole cellar and shows them through the data control. The column
 * lists feed the sort levels, and viewQuery joins the chosen levels into one ORDER BY text.
 * defaultView picks the saved or the built-in view. showView sets and refreshes the record source,
 * falling back to the built-in view on a syntax or unknown-name error. readyToChangeView is the
 * check made before the view changes.
 */
#include "find/ViewOrder.h"

#include "data/Cellar.h"
#include "db/DataControl.h"
#include "platform/Prompter.h"

namespace vt::find {

const QStringList& firstLevelColumns() {
    static const QStringList columns = {
        QStringLiteral("Winery"), QStringLiteral("Type"),   QStringLiteral("Year"),
        QStringLiteral("Cost"),   QStringLiteral("Rating"), QStringLiteral("Cellar"),
        QStringLiteral("Mature"),
    };
    return columns;
}

const QStringList& laterLevelColumns() {
    // mid(0, 6) keeps the first six columns, so Mature can sort the first level only.
    static const QStringList columns = firstLevelColumns().mid(0, 6);
    return columns;
}

QString viewQuery(const std::vector<SortLevel>& levels) {
    QString text = QStringLiteral("SELECT * FROM cabernet ORDER BY ");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        text += levels[i].column;
        text += levels[i].descending ? QStringLiteral(" Desc") : QStringLiteral(" Asc");
        if (i + 1 < levels.size()) text += QLatin1Char(',');
    }
    return text;
}

QString defaultView(const QString& savedView, bool showSavedView) {
    return !savedView.isEmpty() && showSavedView ? savedView : data::kDefaultView;
}

db::Status showView(db::DataControl& Data1, const QString& recordSource) {
    Data1.setRecordSource(recordSource);
    const db::Status shown = Data1.refresh();
    const bool unreadable = shown.failed() && (shown.error().code == db::ErrSyntax ||
                                               shown.error().code == db::ErrUnknownName);
    // The built-in view is never retried on itself, so its own failure, or any other failure, is
    // returned as it is.
    if (!unreadable || recordSource == data::kDefaultView) return shown;
    Data1.setRecordSource(data::kDefaultView);
    return Data1.refresh();
}

bool readyToChangeView(db::DataControl& Data1, platform::Prompter& prompter) {
    if (Data1.isAdding()) {
        prompter.tell(kNewBottleInProgress);
        return false;
    }
    return Data1.finish().succeeded();
}

}  // namespace vt::find
