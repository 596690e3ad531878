#pragma once

#include <QLocale>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

#include "charts/ChartFigures.h"

class QChartView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;

namespace vt::platform {
class Clock;
class Prompter;
}  // namespace vt::platform

namespace vt::charts {

// What the charts window needs from the program.
struct ChartsContext {
    QString cellarPath;    // Wine.mdb, read on a connection of the window's own that only reads
    QString settingsPath;  // Wine.ini, where the window keeps its size and page
    const platform::Clock* clock = nullptr;  // the present year of the maturity chart
    platform::Prompter* prompter = nullptr;
    QLocale locale;
};

// "Cellar Charts": the whole cellar in five charts, one a page, each with its figures as a
// table beside it and a line of what it counts; a page with nothing to chart says so in
// their place. Modeless; it reads the cellar when a page is first shown and again on
// "Refresh", and changes nothing in it.
class ChartsWindow : public QWidget {
    Q_OBJECT

public:
    ChartsWindow(const ChartsContext& context, QWidget* parent = nullptr);

    // Asks for the file to save the chart to; tests answer without a dialog. An empty
    // name means the user cancelled.
    using FileChooser = std::function<QString(const QString& suggestedName)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    ChartKind currentKind() const;
    void showKind(ChartKind kind);
    // Reads the figures again: the page shown at once, the others when next shown.
    void refresh();

    // Saves the chart shown as a PNG, SVG or PDF file by the ending of path; the user is
    // told when it cannot be. True when saved.
    bool saveChart(const QString& path);
    void copyChart();

    // What a page shows, for the tests.
    QChartView* chartView(ChartKind kind) const { return page(kind).view; }
    QTableWidget* figuresTable(ChartKind kind) const { return page(kind).table; }
    QLabel* countsLabel(ChartKind kind) const { return page(kind).counts; }
    // The sentence the page on show has in place of its chart when it has nothing to chart.
    QLabel* emptyCellarLabel() const { return page(currentKind()).empty; }
    bool showsEmptyCellar() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Page {
        QWidget* widget = nullptr;
        QStackedWidget* stack = nullptr;  // the chart and its figures, or the sentence
        QWidget* figures = nullptr;
        QLabel* empty = nullptr;
        QVBoxLayout* chartColumn = nullptr;
        QChartView* view = nullptr;
        QTableWidget* table = nullptr;
        QLabel* counts = nullptr;
        bool current = false;  // figures read since the last refresh
    };

    void buildWindow();
    QWidget* buildPage(Page& page, ChartKind kind);
    QPushButton* addButton(const QString& name, const QString& caption);
    Page& page(ChartKind kind) { return pages_[size_t(kind)]; }
    const Page& page(ChartKind kind) const { return pages_[size_t(kind)]; }
    void loadCurrentPage();
    void showFigures(Page& page, const ChartFigures& figures);
    void fillTable(QTableWidget& table, const ChartFigures& figures);
    void showEmpty(Page& page, bool empty);
    void enableButtons();
    void saveChartAsked();
    void printChart();
    QString askForFile(const QString& suggestedName);
    void restoreSettings();
    void keepSettings();

    ChartsContext context_;
    FileChooser chooseFile_;
    std::array<Page, kAllChartKinds.size()> pages_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdCopy_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
};

}  // namespace vt::charts
