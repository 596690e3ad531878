#pragma once

#include <QString>

#include "reports/ReportRequest.h"

namespace vt::reports {

inline constexpr char16_t kCustomReportFile[] = u"custm.rpt";

// The custom report's heading: "Vintrove Report By " and the seven parts of the two
// criteria, each followed by one blank.
QString customHeading(const ReportRequest& request);
// One criterion of the selection, written by its field: text fields match what begins
// with the value, Year and Mature compare the quoted text, Rating the bare number.
QString customCriterion(const Criterion& criterion);
// The two criteria joined by the joining word, with no blank added.
QString customSelection(const ReportRequest& request);

// BuildCustomReport: previews custm.rpt with the selection of the two criteria, sorted by
// the sort options. Both values are filled in; Preview has checked that.
PreviewOutcome buildCustomReport(const ReportRequest& request, const data::ProgramFolder& folder,
                                 reportengine::ReportEngine& engine, QWidget* owner);

}  // namespace vt::reports
