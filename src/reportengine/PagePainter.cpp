#include "reportengine/PagePainter.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <functional>
#include <optional>

#include "platform/FileOps.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportRunner.h"

namespace vt::reportengine {

namespace {

constexpr int kPdfResolution = 600;
const QColor kHeaderShade(232, 226, 214);

QRectF scaled(const QRectF& box, double scale) {
    return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
}

}  // namespace

void paintPage(QPainter& painter, const ReportDocument& document, int pageIndex) {
    paintPage(painter, document, document.pages.at(size_t(pageIndex)));
}

void paintPage(QPainter& painter, const ReportDocument& frame, const Page& page) {
    const ReportDocument& document = frame;
    const double scale = painter.device()->logicalDpiX() / 72.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PageBox& box : page.boxes) painter.fillRect(scaled(box.box, scale), kHeaderShade);
    for (const PageLine& line : page.lines) {
        painter.setPen(QPen(Qt::black, line.width * scale));
        painter.drawLine(QLineF(line.line.p1() * scale, line.line.p2() * scale));
    }
    painter.setPen(Qt::black);
    // One font per style, set only when the style changes: most texts of a page are body text.
    std::array<QFont, 3> fonts;
    for (TextStyle style : {TextStyle::Body, TextStyle::Bold, TextStyle::Heading}) {
        QFont& font = fonts[size_t(style)];
        font.setFamily(document.fontFamily);
        font.setPointSizeF(document.pointsOf(style));
        font.setBold(style != TextStyle::Body);
    }
    std::optional<TextStyle> current;
    for (const PageText& text : page.texts) {
        if (current != text.style) {
            painter.setFont(fonts[size_t(text.style)]);
            current = text.style;
        }
        painter.drawText(scaled(text.box, scale), int(text.alignment) | Qt::TextSingleLine,
                         text.text);
    }
    painter.restore();
}

void paintDocument(QPainter& painter, QPagedPaintDevice& device, const ReportDocument& document) {
    for (int i = 0; i < int(document.pages.size()); ++i) {
        if (i > 0) device.newPage();
        paintPage(painter, document, i);
    }
}

db::Status paintPages(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report,
                      int pageCount, int from, int to) {
    const ReportDocument frame = reportFrame(report.definition, report.layout);
    return streamPages(report, pageCount, [&](int index, Page&& page) {
        if (index < from) return true;
        if (index > from) device.newPage();
        paintPage(painter, frame, page);
        return index < to;
    });
}

namespace {

// Hands what the PDF writer writes on to the file in large pieces. The writer writes each
// page as dozens of small pieces, and the file under it is written as it stands, so that
// every piece would be a call to the system of its own.
class ChunkedOutput : public QIODevice {
public:
    explicit ChunkedOutput(QIODevice& out) : out_(out) {
        chunk_.reserve(kChunkBytes);
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }

    // Writes on what is held; false once the file has refused a piece.
    bool flushChunk() {
        if (!chunk_.isEmpty()) {
            refused_ = refused_ || out_.write(chunk_) != chunk_.size();
            chunk_.truncate(0);
        }
        return !refused_;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override {
        chunk_.append(data, size);
        if (chunk_.size() >= kChunkBytes && !flushChunk()) return -1;
        return size;
    }

private:
    // Held once for the whole file. Pieces of 16 KB (a file's usual buffer) took a tenth
    // more processor time: the memory of each page went back to the system and was taken
    // again page after page (six times the calls to grow and shrink the heap).
    static constexpr qsizetype kChunkBytes = 256 * 1024;
    QIODevice& out_;
    QByteArray chunk_;
    bool refused_ = false;
};

// Draws the pages on a PDF writer that has begun.
using PdfPainting = std::function<db::Status(QPainter&, QPagedPaintDevice&)>;

db::Error unwritable(const QString& path, const QString& why = {}) {
    QString message =
        QStringLiteral("The PDF file %1 cannot be written").arg(QFileInfo(path).fileName());
    message += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(why);
    return db::Error{db::ErrFileNotFound, message};
}

// What drawing the pages into a PDF came to: a fault of the report itself (a bottle that
// cannot be read), or the writer failing.
struct PdfOutcome {
    db::Status report;
    bool written = true;
};

PdfOutcome paintPdf(QIODevice& out, const ReportDocument& frame, const PdfPainting& pages) {
    ChunkedOutput chunked(out);
    QPdfWriter writer(&chunked);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(frame.pageLayout);
    writer.setTitle(frame.heading.trimmed());
    writer.setCreator(QStringLiteral("Quillmoor Vintrove"));
    QPainter painter;
    if (!painter.begin(&writer)) return {{}, false};
    PdfOutcome outcome{pages(painter, writer)};
    outcome.written = painter.end();
    outcome.written = chunked.flushChunk() && outcome.written;
    return outcome;
}

db::Status writePdfWith(const ReportDocument& frame, const PdfPainting& pages,
                        const QString& path) {
    PdfOutcome outcome;
    const platform::FileStatus file = platform::writeOutputFile(path, [&](QIODevice& out) {
        outcome = paintPdf(out, frame, pages);
        return outcome.report.succeeded() && outcome.written;
    });
    if (outcome.report.failed()) return outcome.report;
    if (file) return unwritable(path, file->message);
    return {};
}

}  // namespace

db::Status writePdf(const ReportDocument& document, const QString& path) {
    return writePdfWith(
        document,
        [&document](QPainter& painter, QPagedPaintDevice& device) -> db::Status {
            paintDocument(painter, device, document);
            return {};
        },
        path);
}

db::Status writePdf(const PreparedReport& report, const QString& path,
                    std::optional<int> pageCount) {
    const db::Result<int> count = pageCount ? db::Result<int>(*pageCount) : countPages(report);
    if (!count) return count.error();
    return writePdfWith(
        reportFrame(report.definition, report.layout),
        [&](QPainter& painter, QPagedPaintDevice& device) {
            return paintPages(painter, device, report, *count, 0, *count - 1);
        },
        path);
}

}  // namespace vt::reportengine
