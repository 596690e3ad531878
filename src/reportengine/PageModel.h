#pragma once

#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt::reportengine {

// Positions and sizes on a page are in points (1/72 inch) from the paper's top left
// corner, so that one model draws alike on the screen, a printer and a PDF file.
enum class TextStyle { Body, Bold, Heading };

struct PageText {
    QRectF box;  // the text never leaves it
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    TextStyle style = TextStyle::Body;
};

struct PageLine {
    QLineF line;
    double width = 0.5;
};

// A shaded band behind a line of the page, such as the column header.
struct PageBox {
    QRectF box;
};

struct Page {
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
    std::vector<PageBox> boxes;

    // The page's texts as lines of plain text, top to bottom: the texts that stand on one
    // line, left to right, joined by " | ".
    QStringList lineTexts() const;
};

struct ReportDocument {
    QString heading;  // PDB, also what a saved PDF is named after
    QPageLayout pageLayout;
    QString fontFamily;
    double fontPoints = 9;
    std::vector<Page> pages;

    QSizeF pageSizePoints() const { return pageLayout.fullRect(QPageLayout::Point).size(); }
    double pointsOf(TextStyle style) const;
};

}  // namespace vt::reportengine
