#include "charts/ChartPicture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHorizontalBarSeries>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStackedBarSeries>
#include <QSvgGenerator>
#include <QValueAxis>
#include <cmath>

#include "platform/FileOps.h"

namespace vt::charts {
namespace {

// The colours of the maturity chart: the bottles to drink now in a strong green, those
// past their year in a warning red, later ones in a quiet blue, those past their Drink By
// in the brown of a wine gone over.
QColor maturityColour(data::MaturityCase maturity) {
    switch (maturity) {
        case data::MaturityCase::Earlier:
            return QColor(0xc0, 0x39, 0x2b);
        case data::MaturityCase::ThisYear:
            return QColor(0x1e, 0x8c, 0x3a);
        case data::MaturityCase::Later:
            return QColor(0x5b, 0x7d, 0xb1);
        case data::MaturityCase::NoYear:
            return QColor(0x9e, 0x9e, 0x9e);
        case data::MaturityCase::PastWindow:
            return QColor(0x5d, 0x40, 0x37);
    }
    return Qt::gray;
}

// A year axis labels each bar up to this many bars; beyond, round years keep this many
// bars away from the labels that have to stand.
constexpr size_t kMostYearLabels = 16;
constexpr size_t kYearLabelRoom = 3;

// The legend's short names: the table beside the chart gives the whole advice.
QString legendName(data::MaturityCase maturity) {
    switch (maturity) {
        case data::MaturityCase::Earlier:
            return QStringLiteral("Past its year");
        case data::MaturityCase::PastWindow:
            return kPastWindowLabel;
        default:
            return maturityCaseText(maturity);
    }
}

const QColor kBottlesColour(0x7b, 0x1e, 0x3c);  // the colour of red wine
const QString kOnHandTitle = QStringLiteral("Bottles on hand");

// The drunk chart's stacks: drunk in the wine's own colour, the others set apart from it.
QColor reasonColour(data::TakeOutReason reason) {
    switch (reason) {
        case data::TakeOutReason::Drunk:
            return kBottlesColour;
        case data::TakeOutReason::Gift:
            return QColor(0x1e, 0x8c, 0x3a);
        case data::TakeOutReason::Sold:
            return QColor(0x5b, 0x7d, 0xb1);
        case data::TakeOutReason::Broken:
            return QColor(0xe0, 0x8e, 0x0b);
        case data::TakeOutReason::Other:
            return QColor(0x9e, 0x9e, 0x9e);
    }
    return Qt::gray;
}

const QColor kCostColour(0x9e, 0x9e, 0x9e);
const QColor kValueColour(0xb8, 0x86, 0x0b);

QString categoryLabel(const ChartFigures& figures, const ChartBar& bar) {
    if (figures.kind == ChartKind::Maturity && bar.maturity == data::MaturityCase::ThisYear) {
        return bar.label + QStringLiteral(" (now)");
    }
    return bar.label;
}

QStringList categories(const ChartFigures& figures) {
    QStringList labels;
    for (const ChartBar& bar : figures.bars) labels << categoryLabel(figures, bar);
    return labels;
}

// A round step for an axis that has to reach `top` in about five steps.
double niceStep(double top) {
    if (top <= 0) return 1;
    const double raw = top / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (raw <= factor * magnitude) return factor * magnitude;
    }
    return 10 * magnitude;
}

// A count axis of whole bottles with round steps.
QValueAxis* countAxis(double top, const QString& title) {
    auto* axis = new QValueAxis;
    const double step = std::max(1.0, std::ceil(niceStep(top)));
    axis->setRange(0, std::max(step, std::ceil(top / step) * step));
    axis->setTickCount(int(std::lround(axis->max() / step)) + 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(title);
    return axis;
}

// An amount axis labelled in the locale's currency form, which Qt's printf-style value
// labels cannot write.
QCategoryAxis* amountAxis(qint64 topCents, const QLocale& locale) {
    auto* axis = new QCategoryAxis;
    const double step = std::max(1.0, niceStep(double(topCents) / 100.0));
    const int steps = std::max(1, int(std::ceil(double(topCents) / 100.0 / step)));
    axis->setRange(0, step * steps);
    axis->setStartValue(0);
    axis->append(amountText(0, locale), 0);
    for (int i = 1; i <= steps; ++i) {
        axis->append(amountText(std::llround(step * i * 100.0), locale), step * i);
    }
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

double mostBottles(const ChartFigures& figures) {
    double most = 0;
    for (const ChartBar& bar : figures.bars) most = std::max(most, bar.bottles);
    return most;
}

QBarSet* bottlesSet(const ChartFigures& figures, bool reversed) {
    auto* set = new QBarSet(QStringLiteral("Bottles"));
    set->setColor(kBottlesColour);
    set->setBorderColor(kBottlesColour);
    for (const ChartBar& bar : figures.bars) {
        if (reversed)
            set->insert(0, bar.bottles);
        else
            set->append(bar.bottles);
    }
    return set;
}

// Types read best as horizontal bars, largest at the top; a category axis lists its
// labels from the bottom up.
void attachTypeNames(QChart& chart, QAbstractBarSeries* series, const ChartFigures& figures) {
    QStringList labels = categories(figures);
    std::reverse(labels.begin(), labels.end());
    auto* names = new QBarCategoryAxis;
    names->append(labels);
    chart.addAxis(names, Qt::AlignLeft);
    series->attachAxis(names);
}

void drawTypes(QChart& chart, const ChartFigures& figures) {
    auto* series = new QHorizontalBarSeries;
    series->append(bottlesSet(figures, true));
    chart.addSeries(series);
    attachTypeNames(chart, series, figures);
    QValueAxis* counts = countAxis(mostBottles(figures), kOnHandTitle);
    chart.addAxis(counts, Qt::AlignBottom);
    series->attachAxis(counts);
    chart.legend()->hide();
}

// Where a year axis has room for a label: every year while they are few; else every fifth
// year, the present one and the bars that are not a year, the round years giving way
// to those.
std::vector<bool> yearLabels(const ChartFigures& figures) {
    const size_t count = figures.bars.size();
    std::vector<bool> labelled(count, count <= kMostYearLabels);
    if (count <= kMostYearLabels) return labelled;
    std::vector<size_t> marked;
    for (size_t i = 0; i < count; ++i) {
        const ChartBar& bar = figures.bars[i];
        const bool isYear = bar.label.size() == 4 && bar.label.toInt() > 0;
        if (!isYear || bar.maturity == data::MaturityCase::ThisYear) marked.push_back(i);
    }
    for (size_t i = 0; i < count; ++i) {
        const ChartBar& bar = figures.bars[i];
        const bool round = bar.label.size() == 4 && bar.label.toInt() % 5 == 0;
        const bool crowded = std::any_of(marked.begin(), marked.end(), [&](size_t m) {
            return m != i && (m > i ? m - i : i - m) < kYearLabelRoom;
        });
        labelled[i] =
            std::find(marked.begin(), marked.end(), i) != marked.end() || (round && !crowded);
    }
    return labelled;
}

// The maturity chart's bar of bottles without a year has a colour of its own that the legend
// names: where another label stands close beside it on the axis ("2037 and later"), the two
// texts would run into each other, so the legend alone names it.
void leaveCrowdedNoYearToTheLegend(const ChartFigures& figures, std::vector<bool>& labelled) {
    if (figures.kind != ChartKind::Maturity) return;
    const size_t count = figures.bars.size();
    for (size_t i = 0; i < count; ++i) {
        if (!labelled[i] || figures.bars[i].maturity != data::MaturityCase::NoYear) continue;
        for (size_t other = 0; other < count; ++other) {
            const size_t apart = other > i ? other - i : i - other;
            if (other != i && labelled[other] && apart < kYearLabelRoom) labelled[i] = false;
        }
    }
}

// The labels of a year axis, each where it does not run into another.
std::vector<bool> labelledBars(const ChartFigures& figures) {
    std::vector<bool> labelled = yearLabels(figures);
    leaveCrowdedNoYearToTheLegend(figures, labelled);
    return labelled;
}

// Years along the bottom: the bars stand at 0, 1, 2, ... of a value axis whose labels stand
// under the bars they name.
void attachYearAxes(QChart& chart, QAbstractBarSeries* series, const ChartFigures& figures) {
    auto* years = new QCategoryAxis;
    const qsizetype count = qsizetype(figures.bars.size());
    years->setRange(-0.5, double(std::max<qsizetype>(count, 1)) - 0.5);
    years->setStartValue(-0.5);
    years->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    years->setGridLineVisible(false);
    const std::vector<bool> labelled = labelledBars(figures);
    const QStringList labels = categories(figures);
    for (qsizetype i = 0; i < count; ++i) {
        if (labelled[size_t(i)]) years->append(labels[i], double(i));
    }
    if (count > qsizetype(kMostYearLabels)) years->setLabelsAngle(-45);
    years->setTruncateLabels(false);
    chart.addAxis(years, Qt::AlignBottom);
    series->attachAxis(years);
    QValueAxis* counts = countAxis(mostBottles(figures), figures.kind == ChartKind::Drunk
                                                             ? QStringLiteral("Bottles taken out")
                                                             : kOnHandTitle);
    chart.addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
}

void drawVintages(QChart& chart, const ChartFigures& figures) {
    auto* series = new QBarSeries;
    series->setBarWidth(0.8);
    series->append(bottlesSet(figures, false));
    chart.addSeries(series);
    attachYearAxes(chart, series, figures);
    chart.legend()->hide();
}

// One set a case of the maturity advice, stacked so that each year's bar takes the colour
// of its case and the legend names the cases in words.
void drawMaturity(QChart& chart, const ChartFigures& figures) {
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    const auto any = [&](data::MaturityCase maturity) {
        return std::ranges::any_of(figures.bars,
                                   [&](const ChartBar& bar) { return bar.maturity == maturity; });
    };
    // The cases a bar of its own stands for are named only where the chart has that bar.
    for (data::MaturityCase maturity :
         {data::MaturityCase::ThisYear, data::MaturityCase::Earlier, data::MaturityCase::Later,
          data::MaturityCase::PastWindow, data::MaturityCase::NoYear}) {
        const bool ownBar =
            maturity == data::MaturityCase::NoYear || maturity == data::MaturityCase::PastWindow;
        if (ownBar && !any(maturity)) continue;
        auto* set = new QBarSet(legendName(maturity));
        set->setColor(maturityColour(maturity));
        set->setBorderColor(maturityColour(maturity));
        for (const ChartBar& bar : figures.bars) {
            set->append(bar.maturity == maturity ? bar.bottles : 0.0);
        }
        series->append(set);
    }
    chart.addSeries(series);
    attachYearAxes(chart, series, figures);
    chart.legend()->setAlignment(Qt::AlignBottom);
}

// The chart's tip, while the pointer rests on a stack of the set, gives its bottles and
// their value.
void tellShareOnHover(QChart& chart, QBarSet& set, const ChartFigures& figures,
                      data::TakeOutReason reason, const QLocale& locale) {
    QObject::connect(
        &set, &QBarSet::hovered, &chart,
        [&chart, bars = figures.bars, reason, locale](bool over, int index) {
            const bool onBar = over && index >= 0 && size_t(index) < bars.size();
            chart.setToolTip(onBar ? shareText(bars[size_t(index)], reason, locale) : QString());
        });
}

// One set a reason that took bottles out, stacked in each year's bar, and the legend
// naming the reasons.
void drawDrunk(QChart& chart, const ChartFigures& figures, const QLocale& locale) {
    auto* series = new QStackedBarSeries;
    series->setBarWidth(0.8);
    for (data::TakeOutReason reason : data::takeOutReasons()) {
        const bool any =
            std::any_of(figures.bars.begin(), figures.bars.end(),
                        [reason](const ChartBar& bar) { return bar.reasons.contains(reason); });
        if (!any) continue;
        auto* set = new QBarSet(data::reasonCaption(reason));
        set->setColor(reasonColour(reason));
        set->setBorderColor(reasonColour(reason));
        for (const ChartBar& bar : figures.bars) set->append(bar.share(reason).bottles);
        tellShareOnHover(chart, *set, figures, reason, locale);
        series->append(set);
    }
    chart.addSeries(series);
    attachYearAxes(chart, series, figures);
    chart.legend()->setAlignment(Qt::AlignBottom);
}

void drawValue(QChart& chart, const ChartFigures& figures, const QLocale& locale) {
    auto* series = new QHorizontalBarSeries;
    auto* cost = new QBarSet(QStringLiteral("Cost"));
    auto* value = new QBarSet(QStringLiteral("Value"));
    cost->setColor(kCostColour);
    value->setColor(kValueColour);
    qint64 top = 0;
    for (const ChartBar& bar : figures.bars) {
        cost->insert(0, double(bar.costCents) / 100.0);
        value->insert(0, double(bar.valueCents) / 100.0);
        top = std::max({top, bar.costCents, bar.valueCents});
    }
    // Value drawn above cost in each pair, as the legend reads.
    series->append(cost);
    series->append(value);
    chart.addSeries(series);
    attachTypeNames(chart, series, figures);
    QCategoryAxis* amounts = amountAxis(top, locale);
    chart.addAxis(amounts, Qt::AlignBottom);
    series->attachAxis(amounts);
    chart.legend()->setAlignment(Qt::AlignBottom);
}

QSize pictureSize(QChartView& view) {
    return view.size().isEmpty() ? kPictureSize : view.size();
}

// Lets the chart lay itself out at the view's size before it is drawn off the screen.
void settle(QChartView& view) {
    if (view.size().isEmpty()) view.resize(kPictureSize);
    QCoreApplication::sendPostedEvents();
    view.chart()->resize(view.size());
    QCoreApplication::sendPostedEvents();
}

QByteArray pictureBytes(QChartView& view, PictureFormat format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSize size = pictureSize(view);
    switch (format) {
        case PictureFormat::Png:
            chartImage(view).save(&buffer, "PNG");
            break;
        case PictureFormat::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(view.chart()->title());
            QPainter painter(&svg);
            paintChart(view, painter);
            break;
        }
        case PictureFormat::Pdf: {
            QPdfWriter pdf(&buffer);
            pdf.setTitle(view.chart()->title());
            pdf.setResolution(72);
            pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
            pdf.setPageMargins(QMarginsF());
            QPainter painter(&pdf);
            paintChart(view, painter);
            break;
        }
    }
    return bytes;
}

}  // namespace

QChart* newChart(const ChartFigures& figures, const QLocale& locale) {
    auto* chart = new QChart;
    chart->setTitle(chartTitle(figures.kind));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocale(locale);
    chart->setLocalizeNumbers(true);
    // Room at the right for the last amount of an axis, which stands centred on its end.
    chart->setMargins(QMargins(10, 10, 40, 10));
    switch (figures.kind) {
        case ChartKind::Types:
            drawTypes(*chart, figures);
            break;
        case ChartKind::Vintages:
            drawVintages(*chart, figures);
            break;
        case ChartKind::Maturity:
            drawMaturity(*chart, figures);
            break;
        case ChartKind::Value:
            drawValue(*chart, figures, locale);
            break;
        case ChartKind::Drunk:
            drawDrunk(*chart, figures, locale);
            break;
    }
    return chart;
}

QChartView* newChartView(const ChartFigures& figures, const QLocale& locale, QWidget* parent) {
    auto* view = new QChartView(newChart(figures, locale), parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(chartTitle(figures.kind));
    return view;
}

std::optional<PictureFormat> pictureFormatOf(const QString& path) {
    const QString ending = QFileInfo(path).suffix().toLower();
    if (ending == QLatin1String("png")) return PictureFormat::Png;
    if (ending == QLatin1String("svg")) return PictureFormat::Svg;
    if (ending == QLatin1String("pdf")) return PictureFormat::Pdf;
    return std::nullopt;
}

QImage chartImage(QChartView& view) {
    settle(view);
    QImage image(pictureSize(view), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintChart(view, painter);
    return image;
}

void paintChart(QChartView& view, QPainter& painter) {
    settle(view);
    const QRect target = painter.viewport();
    const QSize size = pictureSize(view).scaled(target.size(), Qt::KeepAspectRatio);
    const QRect fitted(target.topLeft() + QPoint((target.width() - size.width()) / 2,
                                                 (target.height() - size.height()) / 2),
                       size);
    painter.setRenderHint(QPainter::Antialiasing);
    view.scene()->render(&painter, fitted, view.chart()->geometry());
}

db::Status saveChartPicture(QChartView& view, const QString& path) {
    const std::optional<PictureFormat> format = pictureFormatOf(path);
    if (!format) return db::Error{0, kPictureEndingsMessage};
    const QByteArray bytes = pictureBytes(view, *format);
    if (const platform::FileStatus failure = platform::writeOutputFile(
            path, [&](QIODevice& out) { return out.write(bytes) == bytes.size(); })) {
        return db::Error{0, QStringLiteral("The chart could not be saved as %1: %2")
                                .arg(QDir::toNativeSeparators(path), failure->message)};
    }
    return {};
}

}  // namespace vt::charts
