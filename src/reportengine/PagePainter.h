#pragma once

#include <QString>

#include "db/Error.h"
#include "reportengine/PageModel.h"

class QPagedPaintDevice;
class QPainter;

namespace vt::reportengine {

// Draws one page of the model with the painter, whose device has its origin at the
// paper's top left corner; the device's resolution sets the scale.
void paintPage(QPainter& painter, const ReportDocument& document, int pageIndex);

// Draws every page on a paged device (a printer or a PDF writer) that has begun.
void paintDocument(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document);

// Writes the report to a PDF file, replacing one that is there.
db::Status writePdf(const ReportDocument& document, const QString& path);

}  // namespace vt::reportengine
