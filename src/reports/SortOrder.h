#pragma once

#include <QString>
#include <optional>

#include "reports/ReportRequest.h"

namespace vt::reports {

// The number of sort levels in use: 1 to 4 when the "Then By" boxes are checked from the
// top down without a gap and level 1 names a field; nothing in any other state.
std::optional<int> sortLevelsInUse(const SortOptions& sort);

// The engine's sort field of one level: "+" or "-", then "{cabernet.", the field, "}".
QString sortFieldText(const QString& field, SortDirection direction);

// SetReportSortOrder: gives the engine one sort field for each level in use, most
// significant first, and starts the preview, which belongs to owner. In a state that
// counts no levels, or with a level in use that has no direction, it sets nothing and
// previews nothing.
PreviewOutcome setReportSortOrder(const SortOptions& sort, reportengine::ReportEngine& engine,
                                  QWidget* owner);

}  // namespace vt::reports
