// Report definition files as a hand edit or a damaged disk might leave them: each either
// reads or is refused with a short message that names the file and shows no control
// character; nothing crashes. A file that reads has the columns its totals name.

#include <QSet>

#include "FuzzCellar.h"
#include "reportengine/ReportDefinition.h"

using namespace vt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QString fileName = QStringLiteral("winewinery.rpt");
    const db::Result<reportengine::ReportDefinition> report =
        reportengine::parseReportDefinition(text, fileName);
    if (!report) {
        fuzz::checkMessage(report.error(), text);
        if (!report.error().message.contains(fileName)) {
            fuzz::finding("a message that does not name the file", report.error().message);
        }
        return 0;
    }
    QSet<QString> columns;
    for (const reportengine::ReportColumn& column : report->columns) columns << column.field;
    for (const reportengine::ReportTotal& total : report->totals) {
        if (!columns.contains(total.field)) fuzz::finding("a total without its column", text);
    }
    return 0;
}
