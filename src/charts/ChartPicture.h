#pragma once

#include <QImage>
#include <QLocale>
#include <QSize>
#include <QString>
#include <optional>

#include "charts/ChartFigures.h"
#include "db/Error.h"

class QChart;
class QChartView;
class QPainter;
class QPrinter;

// The charts drawn with Qt Charts from their figures, and the pictures made of them. The
// window shows them; vintrove-cli draws them off the screen, on the same views.
namespace vt::charts {

// The size vintrove-cli draws a chart at.
inline constexpr QSize kPictureSize{1000, 700};

// A chart of the figures, owned by the caller (or the view it is given to).
QChart* newChart(const ChartFigures& figures, const QLocale& locale);
// A view showing a new chart of the figures.
QChartView* newChartView(const ChartFigures& figures, const QLocale& locale,
                         QWidget* parent = nullptr);

enum class PictureFormat { Png, Svg, Pdf };

// The form of a picture by the ending of its file name, without regard to case.
std::optional<PictureFormat> pictureFormatOf(const QString& path);
inline const QString kPictureEndingsMessage = QStringLiteral(
    "A chart is saved as a PNG picture, an SVG drawing or a PDF document: end the file name "
    "in .png, .svg or .pdf.");

// The chart as the view shows it, at the view's size, on white.
QImage chartImage(QChartView& view);
// Draws the chart as the view shows it, fitted into the painter's device, centred and
// keeping its proportions.
void paintChart(QChartView& view, QPainter& painter);
// Writes the chart as the view shows it, at the view's size, in the form of the file's
// ending. The file is written whole or not at all; an error says why.
db::Status saveChartPicture(QChartView& view, const QString& path);

}  // namespace vt::charts
