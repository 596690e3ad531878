#pragma once

#include <QString>
#include <optional>

#include "db/Error.h"
#include "reportengine/PageModel.h"

class QPagedPaintDevice;
class QPainter;

namespace vt::reportengine {

struct PreparedReport;

// Draws one page with the painter, whose device has its origin at the paper's top left
// corner; the device's resolution sets the scale. The frame gives the report's font.
void paintPage(QPainter& painter, const ReportDocument& frame, const Page& page);
void paintPage(QPainter& painter, const ReportDocument& document, int pageIndex);

// Draws every page on a paged device (a printer or a PDF writer) that has begun.
void paintDocument(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document);

// Lays out and draws the pages from..to (0-based, both included) of a report of
// pageCount pages on a paged device that has begun, each page drawn as soon as it is laid
// out, so no more than a page is held.
db::Status paintPages(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report,
                      int pageCount, int from, int to);

// Writes the report to a PDF file, replacing one that is there.
db::Status writePdf(const ReportDocument& document, const QString& path);
// The same for a report laid out as it is written: a first pass counts its pages, the
// second writes each page as it is laid out. A bottle that cannot be read fails the
// whole file: no part of a report is left as if it were the whole.
// pageCount saves the first pass when the pages have been counted already.
db::Status writePdf(const PreparedReport& report, const QString& path,
                    std::optional<int> pageCount = std::nullopt);

}  // namespace vt::reportengine
