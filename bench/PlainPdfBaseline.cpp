// The yardstick of the report benchmark: what a plain program does to put the rows of the
// "All Wineries" report into a PDF file with Qt's PDF writer. One ordered SELECT of the
// report's columns, one line per row, each value drawn where its column starts, on A4
// landscape in the report's font, a new page when the page is full. No grouping, no
// totals, no wrapping and no page numbers. The benchmark may give the SELECT in another
// plain form of the same rows (NOT INDEXED), the one that is quicker on its cellar.
//
//   bench_plainpdf CELLAR.mdb OUT.pdf [SELECT]

#include <sqlite3.h>

#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <array>
#include <cstdio>

namespace {

constexpr int kResolution = 600;  // as the report engine writes
constexpr double kMarginMillimetres = 12;
constexpr double kFontPoints = 9;
constexpr double kLineHeightPoints = kFontPoints * 1.3;

const char kReportRows[] =
    "SELECT Winery, Type, Year, Appelation, Cellar, Rating, Mature, Stock, Cost, value,"
    " TotalCost, TotalValue, Winery FROM cabernet ORDER BY Winery ASC, Year ASC, ID";

// The report's column widths, in millimetres, as proportions of the line.
constexpr std::array<double, 12> kColumnWidths = {42, 32, 14, 30, 22, 12, 13, 13, 19, 19, 22, 22};

int fail(const char* what) {
    std::fprintf(stderr, "bench_plainpdf: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) return fail("usage: bench_plainpdf CELLAR.mdb OUT.pdf [SELECT]");
    const char* select = argc == 4 ? argv[3] : kReportRows;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, select, -1, &rows, nullptr) != SQLITE_OK) {
        return fail("cannot read the cellar");
    }
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(kResolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSizeF(kFontPoints);
    painter.setFont(font);

    const double scale = kResolution / 72.0;
    const QSizeF paper = writer.pageLayout().fullRect(QPageLayout::Point).size();
    const double margin = kMarginMillimetres * 72.0 / 25.4;
    double total = 0;
    for (double width : kColumnWidths) total += width;
    std::array<double, 12> lefts{};
    double left = margin;
    for (size_t c = 0; c < kColumnWidths.size(); ++c) {
        lefts[c] = left;
        left += kColumnWidths[c] / total * (paper.width() - 2 * margin);
    }
    double y = margin;
    int status = SQLITE_ROW;
    while ((status = sqlite3_step(rows)) == SQLITE_ROW) {
        if (y + kLineHeightPoints > paper.height() - margin) {
            writer.newPage();
            y = margin;
        }
        y += kLineHeightPoints;
        for (int c = 0; c < int(kColumnWidths.size()); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, c));
            if (!text) continue;
            painter.drawText(QPointF(lefts[size_t(c)] * scale, y * scale), QString::fromUtf8(text));
        }
    }
    painter.end();
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return status == SQLITE_DONE ? 0 : fail("a row could not be read");
}
