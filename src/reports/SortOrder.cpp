/*
 * Turns the dialog's sort choices into the report engine's sort fields and then starts the
 * preview. sortLevelsInUse counts the checked "Then By" levels and sortFieldText writes one
 * level's field. setReportSortOrder checks that every counted level has a direction before it sets
 * any field, so a half-made choice leaves the engine's sort untouched and shows nothing.
 */
#include "reports/SortOrder.h"

#include "reportengine/ReportEngine.h"

namespace vt::reports {

std::optional<int> sortLevelsInUse(const SortOptions& sort) {
    if (sort[0].field.isEmpty()) return std::nullopt;
    int levels = 1;
    while (levels < int(sort.size()) && sort[levels].thenBy) ++levels;
    // A box checked below the first unchecked one matches none of the counted states.
    for (int level = levels; level < int(sort.size()); ++level) {
        if (sort[level].thenBy) return std::nullopt;
    }
    return levels;
}

QString sortFieldText(const QString& field, SortDirection direction) {
    const QChar sign = direction == SortDirection::Ascending ? u'+' : u'-';
    // For example, the field rating with a descending direction gives "-{cabernet.rating}".
    return sign + QStringLiteral("{cabernet.") + field + u'}';
}

PreviewOutcome setReportSortOrder(const SortOptions& sort, reportengine::ReportEngine& engine,
                                  QWidget* owner) {
    const std::optional<int> levels = sortLevelsInUse(sort);
    if (!levels) return {};
    for (int level = 0; level < *levels; ++level) {
        if (!sort[level].direction) return {};
    }
    for (int level = 0; level < *levels; ++level) {
        engine.setSortField(level, sortFieldText(sort[level].field, *sort[level].direction));
    }
    if (const db::Status failed = engine.previewReport(owner); failed.failed())
        return PreviewOutcome::told(failed.error().message);
    return PreviewOutcome::started();
}

}  // namespace vt::reports
