#include "reportengine/PagePainter.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <array>
#include <optional>

namespace vt::reportengine {

namespace {

constexpr int kPdfResolution = 600;
const QColor kHeaderShade(232, 226, 214);

QRectF scaled(const QRectF& box, double scale) {
    return QRectF(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
}

}  // namespace

void paintPage(QPainter& painter, const ReportDocument& document, int pageIndex) {
    const Page& page = document.pages.at(size_t(pageIndex));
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

namespace {

db::Error unwritable(const QString& path, const QString& why = {}) {
    QString message =
        QStringLiteral("The PDF file %1 cannot be written").arg(QFileInfo(path).fileName());
    message += why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": %1.").arg(why);
    return db::Error{db::ErrFileNotFound, message};
}

bool paintPdf(QIODevice& out, const ReportDocument& document) {
    QPdfWriter writer(&out);
    writer.setResolution(kPdfResolution);
    writer.setPageLayout(document.pageLayout);
    writer.setTitle(document.heading.trimmed());
    writer.setCreator(QStringLiteral("Quillmoor Vintrove"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    paintDocument(painter, writer, document);
    return painter.end();
}

// A target that is there but is no regular file (standard output, a pipe, a device) is
// written into as it stands: renaming a file over it would replace the device itself.
db::Status writePdfInto(const ReportDocument& document, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return unwritable(path, file.errorString());
    }
    if (!paintPdf(file, document)) return unwritable(path, file.errorString());
    return {};
}

}  // namespace

db::Status writePdf(const ReportDocument& document, const QString& path) {
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) return writePdfInto(document, path);
    // Written beside the target and renamed over it, so a failure leaves no half file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return unwritable(path, file.errorString());
    if (!paintPdf(file, document)) {
        file.cancelWriting();
        return unwritable(path);
    }
    if (!file.commit()) return unwritable(path, file.errorString());
    return {};
}

}  // namespace vt::reportengine
