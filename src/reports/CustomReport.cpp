/*
 * Builds the custom report from two criteria the user picks. The criteria give it a heading, which
 * becomes the PDB formula field, and a selection formula, which are set on the report engine
 * together with the custom report file. The sort is set last, and its outcome is what the build
 * returns.
 */
#include "reports/CustomReport.h"

#include "data/ProgramFolder.h"
#include "reportengine/ReportEngine.h"
#include "reports/SortOrder.h"

namespace vt::reports {

using reportengine::formulaString;

QString customHeading(const ReportRequest& request) {
    QString heading = QStringLiteral("Vintrove Report By ");
    for (const QString& part :
         {request.first.field, request.first.phrase, request.first.value, request.joiningWord,
          request.second.field, request.second.phrase, request.second.value}) {
        // Empty parts still add their blank, and the heading ends with one.
        heading += part + u' ';
    }
    return heading;
}

QString customCriterion(const Criterion& criterion) {
    // The field Year becomes {Cabernet.Year}.
    const QString field = QStringLiteral("{Cabernet.") + criterion.field + u'}';
    const QString op = operatorOf(criterion.phrase);
    // A field missing from the list gives -1 and is treated as a text field.
    const qsizetype position = reportFields().indexOf(criterion.field);
    if (position == kRatingField) return field + op + criterion.value;
    if (position == kYearField || position == kMatureField) {
        return field + op + formulaString(criterion.value);
    }
    // The value Napa is quoted as Napa*, so any text beginning with Napa matches.
    return field + op + formulaString(criterion.value + u'*');
}

QString customSelection(const ReportRequest& request) {
    // No blanks are added, so any spacing must come from the joining word itself.
    return customCriterion(request.first) + request.joiningWord + customCriterion(request.second);
}

PreviewOutcome buildCustomReport(const ReportRequest& request, const data::ProgramFolder& folder,
                                 reportengine::ReportEngine& engine, QWidget* owner) {
    // The file, heading and selection are set before the sort, whose outcome is returned.
    engine.setReportFile(folder.file(QString::fromUtf16(kCustomReportFile)));
    engine.setFormula(0, reportengine::formulaText(QStringLiteral("PDB"), customHeading(request)));
    engine.setSelectionFormula(customSelection(request));
    return setReportSortOrder(request.sort, engine, owner);
}

}  // namespace vt::reports
