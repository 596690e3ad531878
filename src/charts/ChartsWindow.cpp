/*
 * Builds and runs a modeless window with one tab per chart kind, where each tab stacks a chart
 * view and a figures table above a counts line, or shows a sentence in their place when there is
 * nothing to chart. Figures are read lazily. Construction and each tab change call
 * loadCurrentPage, which reads only the page on show and marks it current. refresh clears every
 * page's flag, so the other pages read the cellar again when next shown. Save, print and copy act
 * on the current page's view, and enableButtons ties their state to whether a chart is on show.
 * The page is written to the settings on each tab change, and the size on close.
 */
#include "charts/ChartsWindow.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "charts/ChartPicture.h"
#include "data/Settings.h"
#include "data/SpreadsheetText.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace vt::charts {
namespace {

// The size used when the settings lack a width or a height.
constexpr QSize kDefaultSize{1200, 720};
// The minimum takes the same lowest bounds the settings keys declare for width and height.
constexpr QSize kSmallestSize{data::keys::kChartsWidth.lowest, data::keys::kChartsHeight.lowest};
// A cap in pixels on the table's minimum width, applied in fillTable, so that wide names cannot
// squeeze the chart out of the row.
constexpr int kWidestTable = 460;

// askForFile looks for each pattern in the picked filter to choose the ending for a name typed
// without one.
const QString kPictureFilters =
    QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)");

// A remembered size, when it is one a window can take.
std::optional<QSize> readSize(const data::Settings& settings) {
    // Both numbers must be present. If either is missing, the whole size is dropped and the
    // default is used, rather than mixing a remembered side with a default one.
    const std::optional<int> width = settings.number(data::keys::kChartsWidth);
    const std::optional<int> height = settings.number(data::keys::kChartsHeight);
    if (!width || !height) return std::nullopt;
    return QSize(*width, *height);
}

// The selected cells as a spreadsheet takes them: a tab between cells, a line a row, in the
// order the table shows them.
// A spreadsheet takes pasted tab-separated text cell by cell as if typed, and runs a cell
// that begins with "=" as a formula, just as it does in a CSV file: the copy is meant for
// pasting there, so the names from the cellar (the first column) are guarded as the export
// guards them. The figures are the window's own and stay numbers the spreadsheet reads.
QString copiedCellText(const QModelIndex& index) {
    // Only column 0 is guarded. The other columns are formatted by the window and pass through
    // unchanged.
    const QString text = index.data().toString();
    return index.column() == 0 ? data::guardedForSpreadsheet(text) : text;
}

// Cells are keyed by visual row, then visual column, so the text follows the screen order even if
// headers were moved; std::map sorts both keys. Only selected cells appear, so a row with columns
// 0 and 2 selected becomes "a<tab>c". An empty selection gives an empty string.
QString selectedCellsText(const QTableWidget& table) {
    const QHeaderView& rows = *table.verticalHeader();
    const QHeaderView& columns = *table.horizontalHeader();
    std::map<int, std::map<int, QString>> cells;  // visual row -> visual column -> text
    for (const QModelIndex& index : table.selectionModel()->selectedIndexes()) {
        cells[rows.visualIndex(index.row())][columns.visualIndex(index.column())] =
            copiedCellText(index);
    }
    QStringList lines;
    for (const auto& [row, texts] : cells) {
        QStringList line;
        for (const auto& [column, text] : texts) line << text;
        lines << line.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Ctrl+C in a figures table copies every selected cell, where the table on its own would
// copy the current one.
class SelectionCopy : public QObject {
public:
    // Parented to the table, the filter is deleted along with it, so nobody needs to hold a
    // pointer to it.
    explicit SelectionCopy(QTableWidget* table) : QObject(table), table_(table) {
        table->installEventFilter(this);
    }

protected:
    // Accepting ShortcutOverride lets Ctrl+C arrive as a key press instead of firing a
    // window-level Copy shortcut. Only the KeyPress writes the clipboard, so the text is set once
    // per press.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast is reached only for the two key event types, and both are delivered as
        // QKeyEvent.
        const bool copy =
            (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy);
        // Events for other objects and other keys pass on untouched.
        if (watched != table_ || !copy) return false;
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            QApplication::clipboard()->setText(selectedCellsText(*table_));
        }
        // Returning true stops the table's own copy, which would take only the current cell.
        return true;
    }

private:
    QTableWidget* table_;
};

}  // namespace

// The order matters. buildWindow creates tabs_ and the pages. restoreSettings may then switch tabs
// before currentChanged is connected, so restoring neither loads a page nor writes the page back.
// The explicit loadCurrentPage then reads just the restored page.
ChartsWindow::ChartsWindow(const ChartsContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("frmCharts"));
    setWindowTitle(QStringLiteral("Cellar Charts"));
    // The window deletes itself when closed, so a pointer to it must not be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(kSmallestSize);
    buildWindow();
    restoreSettings();
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        loadCurrentPage();
        enableButtons();
        keepSettings();
    });
    loadCurrentPage();
}

// Tabs are added in kAllChartKinds order. currentKind maps an index back through that array, while
// showKind and restoreSettings use int(kind) as the index, so the two agree only while
// kAllChartKinds lists the kinds in enum order.
void ChartsWindow::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabCharts"));
    for (ChartKind kind : kAllChartKinds) {
        tabs_->addTab(buildPage(page(kind), kind), chartTitle(kind));
    }
    layout->addWidget(tabs_, 1);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    cmdSave_ = addButton(QStringLiteral("cmdSaveChart"), QStringLiteral("&Save Chart..."));
    cmdPrint_ = addButton(QStringLiteral("cmdPrintChart"), QStringLiteral("&Print..."));
    cmdCopy_ = addButton(QStringLiteral("cmdCopyChart"), QStringLiteral("C&opy"));
    cmdRefresh_ = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"));
    cmdClose_ = addButton(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    for (QPushButton* button : {cmdSave_, cmdPrint_, cmdCopy_, cmdRefresh_}) {
        buttons->addWidget(button);
    }
    // The stretch pushes Close to the far edge, apart from the chart actions.
    buttons->addStretch(1);
    buttons->addWidget(cmdClose_);
    connect(cmdSave_, &QPushButton::clicked, this, &ChartsWindow::saveChartAsked);
    connect(cmdPrint_, &QPushButton::clicked, this, &ChartsWindow::printChart);
    connect(cmdCopy_, &QPushButton::clicked, this, &ChartsWindow::copyChart);
    connect(cmdRefresh_, &QPushButton::clicked, this, &ChartsWindow::refresh);
    connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
}

// Auto-default is turned off so that no button becomes a default one that Enter would press.
QPushButton* ChartsWindow::addButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// The chart on the left, its figures beside it, what it counts below both; or, with nothing
// to chart, one sentence in their place.
QWidget* ChartsWindow::buildPage(Page& page, ChartKind kind) {
    // Every widget here is parented under the page, so the tab owns it all. The figures widget is
    // the stack's first entry and the sentence its second; showEmpty switches between them.
    page.widget = new QWidget(tabs_);
    page.widget->setObjectName(QStringLiteral("page_") + chartKindName(kind));
    auto* pageLayout = new QVBoxLayout(page.widget);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    page.stack = new QStackedWidget(page.widget);
    pageLayout->addWidget(page.stack);
    page.figures = new QWidget(page.stack);
    page.empty = new QLabel(emptySentence(kind), page.stack);
    // The object name differs by kind so the two kinds of sentence can be told apart.
    page.empty->setObjectName(kind == ChartKind::Drunk ? QStringLiteral("lblNothingTakenOut")
                                                       : QStringLiteral("lblEmptyCellar"));
    page.empty->setAlignment(Qt::AlignCenter);
    page.empty->setWordWrap(true);
    page.stack->addWidget(page.figures);
    page.stack->addWidget(page.empty);
    auto* column = new QVBoxLayout(page.figures);
    auto* row = new QHBoxLayout;
    column->addLayout(row, 1);
    // chartColumn stays empty until showFigures adds the view. The stretch factors 5 and 2 give
    // the chart roughly five sevenths of the row, subject to the table's minimum width.
    page.chartColumn = new QVBoxLayout;
    row->addLayout(page.chartColumn, 5);
    page.table = new QTableWidget(page.figures);
    page.table->setObjectName(QStringLiteral("tblFigures"));
    page.table->setAccessibleName(QStringLiteral("Figures of the chart ") + chartTitle(kind));
    page.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.table->verticalHeader()->hide();
    // The filter is owned by the table, so no pointer to it is kept.
    new SelectionCopy(page.table);
    page.table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    row->addWidget(page.table, 2);
    page.counts = new QLabel(page.figures);
    page.counts->setObjectName(QStringLiteral("lblCounts"));
    page.counts->setWordWrap(true);
    page.counts->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(page.counts);
    return page.widget;
}

ChartKind ChartsWindow::currentKind() const {
    // With no tabs, currentIndex is -1, and clamping to 0 keeps the array index in range.
    return kAllChartKinds[size_t(std::max(0, tabs_->currentIndex()))];
}

void ChartsWindow::showKind(ChartKind kind) {
    tabs_->setCurrentIndex(int(kind));
}

bool ChartsWindow::showsEmptyCellar() const {
    // A page not yet read still shows its first stack entry, the figures widget, so it does not
    // count as empty.
    const Page& shown = page(currentKind());
    return shown.stack->currentWidget() == shown.empty;
}

void ChartsWindow::refresh() {
    // Only the page on show is read now; the rest read when their tabs are next chosen.
    for (Page& each : pages_) each.current = false;
    loadCurrentPage();
}

void ChartsWindow::loadCurrentPage() {
    Page& shown = page(currentKind());
    // A current page is left alone, so switching tabs back and forth reads each page once between
    // refreshes.
    if (shown.current) return;
    const db::Result<ChartFigures> figures =
        readChartFigures(context_.cellarPath, currentKind(), context_.clock->currentYear());
    // On a read error the user is told and current stays false, so the next tab change or refresh
    // tries again; any earlier chart stays on screen.
    if (!figures) {
        context_.prompter->tell(figures.error().message);
        return;
    }
    shown.current = true;
    showFigures(shown, *figures);
    // This runs after showFigures, so the view already exists when enableButtons checks it.
    showEmpty(shown, figures->cellarIsEmpty());
}

void ChartsWindow::showEmpty(Page& shown, bool empty) {
    // The cast gives both branches of the conditional the same type, QWidget*.
    shown.stack->setCurrentWidget(empty ? static_cast<QWidget*>(shown.empty) : shown.figures);
    enableButtons();
}

// Only a chart on show can be saved, printed or copied.
void ChartsWindow::enableButtons() {
    // A page whose cellar is empty still has a view, so both tests are needed.
    const bool charted = !showsEmptyCellar() && page(currentKind()).view;
    for (QPushButton* button : {cmdSave_, cmdPrint_, cmdCopy_}) button->setEnabled(charted);
}

void ChartsWindow::showFigures(Page& shown, const ChartFigures& figures) {
    // A new view a reading: a view never gives back the chart it was handed.
    delete shown.view;
    shown.view = newChartView(figures, context_.locale, shown.figures);
    shown.view->setObjectName(QStringLiteral("chartView"));
    shown.view->setMinimumSize(320, 240);
    shown.chartColumn->addWidget(shown.view);
    fillTable(*shown.table, figures);
    shown.counts->setText(countsLine(figures, context_.locale));
}

void ChartsWindow::fillTable(QTableWidget& table, const ChartFigures& figures) {
    const QStringList header = tableHeader(figures.kind);
    const std::vector<QStringList> rows = tableRows(figures, context_.locale);
    // clear drops the old items and header labels, so a second reading starts fresh.
    table.clear();
    table.setColumnCount(int(header.size()));
    table.setHorizontalHeaderLabels(header);
    table.setRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c]);
            // Numbers line up on the right, as in any list of figures.
            if (c > 0 && !(figures.kind == ChartKind::Maturity && c == 3)) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            table.setItem(int(r), int(c), item);
        }
    }
    // The bottles to drink now stand out in the table as in the chart.
    for (size_t r = 0; r < rows.size(); ++r) {
        // value(3) gives an empty string for a row shorter than four cells, so such a row is never
        // picked. Matching rows are selected and scrolled to the middle.
        if (figures.kind == ChartKind::Maturity &&
            rows[r].value(3) == maturityCaseText(data::MaturityCase::ThisYear)) {
            table.selectRow(int(r));
            table.scrollToItem(table.item(int(r), 0), QAbstractItemView::PositionAtCenter);
        }
    }
    // The table takes the room its columns need, up to a third of the window or so; the
    // chart has the rest.
    table.resizeColumnsToContents();
    // For example, columns totalling 381 pixels, a 17-pixel scroll bar and a 1-pixel frame on each
    // side need 381 + 17 + 2 = 400, which is taken as is. A need of 519 is capped at 460.
    const int needed = table.horizontalHeader()->length() +
                       table.verticalScrollBar()->sizeHint().width() + 2 * table.frameWidth();
    table.setMinimumWidth(std::min(needed, kWidestTable));
}

// ---- Save, print, copy ---------------------------------------------------------------

QString ChartsWindow::askForFile(const QString& suggestedName) {
    // A chooser set by tests replaces the dialog entirely, and its answer gets no ending added.
    if (chooseFile_) return chooseFile_(suggestedName);
    QString filter;
    // The dialog opens in the cellar's folder with the suggested name, and filter receives the
    // filter the user picked.
    QString chosen = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save Chart"),
        QFileInfo(context_.cellarPath).dir().filePath(suggestedName), kPictureFilters, &filter);
    // A name typed without an ending takes the one of the chosen kind of file.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) {
        // With "june" typed and the SVG filter picked, the name becomes "june.svg". A name that
        // already has any ending is passed on as typed.
        chosen += filter.contains(QLatin1String("*.svg"))   ? QStringLiteral(".svg")
                  : filter.contains(QLatin1String("*.pdf")) ? QStringLiteral(".pdf")
                                                            : QStringLiteral(".png");
    }
    return chosen;
}

void ChartsWindow::saveChartAsked() {
    const QString path = askForFile(chartKindName(currentKind()) + QStringLiteral(".png"));
    if (!path.isEmpty()) saveChart(path);
}

bool ChartsWindow::saveChart(const QString& path) {
    QChartView* view = page(currentKind()).view;
    // With no view yet, saving fails without telling the user.
    if (!view) return false;
    if (db::Status status = saveChartPicture(*view, path); status.failed()) {
        context_.prompter->tell(status.error().message);
        return false;
    }
    return true;
}

void ChartsWindow::copyChart() {
    if (QChartView* view = page(currentKind()).view) {
        // The image is taken at the view's size on white, as chartImage does.
        QApplication::clipboard()->setImage(chartImage(*view));
    }
}

void ChartsWindow::printChart() {
    QChartView* view = page(currentKind()).view;
    if (!view) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(chartTitle(currentKind()));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    // Cancelling the dialog prints nothing and says nothing.
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    // begin fails when the printer cannot start. Otherwise the painter ends when it goes out of
    // scope, and that finishes the print job.
    if (!painter.begin(&printer)) {
        context_.prompter->tell(
            QStringLiteral("The chart could not be printed: the printer did not start."));
        return;
    }
    paintChart(*view, painter);
}

// ---- Size and page, kept in Wine.ini --------------------------------------------------

void ChartsWindow::restoreSettings() {
    // This runs before currentChanged is connected, so changing the tab here loads nothing and
    // writes nothing. A missing or unknown page name leaves the first tab.
    const data::Settings settings(context_.settingsPath);
    resize(readSize(settings).value_or(kDefaultSize));
    const std::optional<ChartKind> kind = chartKindNamed(settings.text(data::keys::kChartsPage));
    if (kind) tabs_->setCurrentIndex(int(*kind));
}

void ChartsWindow::keepSettings() {
    // Only the page is written here; the size is written on close.
    data::Settings(context_.settingsPath)
        .setText(data::keys::kChartsPage, chartKindName(currentKind()));
}

void ChartsWindow::closeEvent(QCloseEvent* event) {
    // When maximized, the normal size is kept so that the next opening does not start at screen
    // size.
    const QSize size = isMaximized() ? normalGeometry().size() : this->size();
    const data::Settings settings(context_.settingsPath);
    settings.setNumber(data::keys::kChartsWidth, size.width());
    settings.setNumber(data::keys::kChartsHeight, size.height());
    keepSettings();
    // The base handler still runs, so the close goes ahead and the window then deletes itself.
    QWidget::closeEvent(event);
}

}  // namespace vt::charts
