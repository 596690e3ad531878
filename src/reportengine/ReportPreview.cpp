/*
 * A top-level window that previews a report one page at a time. ReportPages lays out only the page
 * shown; that page is the single page of document_ and is drawn into an image at the chosen zoom.
 * Counting goes on in 30 ms slices, each started by a zero-delay timer so the window handles
 * events between them. The shown page is laid out again every half second and at the end, so its
 * foot follows the count. Moving past the counted pages counts on the spot under a wait cursor,
 * and the last page, printing and saving count to the end first.
 */
#include "reportengine/ReportPreview.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Prompter.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportPages.h"

namespace vt::reportengine {

namespace {

const QString kFitWidth = QStringLiteral("Fit width");
const QString kWholePage = QStringLiteral("Whole page");
// The zoom list is these after the two fitted choices: index 0 is Fit width, 1 is Whole page, then
// 50% to 300%, which zoomBy steps through in order.
const QList<int> kPercentages = {50, 75, 100, 125, 150, 200, 300};
constexpr int kViewportGap = 24;  // room around the page inside the scroll area
// A point is 1/72 inch and a screen pixel is taken as 1/96 inch, so 100% gives about 1.333 pixels
// a point: an A4 page, 595 points wide, shows about 794 pixels wide.
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;
// The counting pass takes this long at a time, so the window answers in between.
constexpr qint64 kCountingSliceMilliseconds = 30;
// While the pages are counted, the foot of the page shown follows the count this often.
constexpr qint64 kFootRefreshMilliseconds = 500;

// An empty string means the user cancelled, and saveAsPdf then saves nothing.
QString defaultChooser(QWidget* parent, const QString& proposed) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Report as PDF"), proposed,
                                        QStringLiteral("PDF files (*.pdf)"));
}

}  // namespace

ReportPreview::ReportPreview(std::unique_ptr<ReportPages> pages, platform::Prompter* prompter,
                             QWidget* owner)
    : QWidget(owner, Qt::Window),
      pages_(std::move(pages)),
      document_(pages_->frame()),
      prompter_(prompter),
      chooseFile_(&defaultChooser) {
    // The window deletes itself when closed, and the ReportPages owned by pages_ goes with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ReportPreview"));
    const QString title = document_.heading.trimmed();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Report Preview")
                                   : QStringLiteral("Report Preview - ") + title);
    buildWindow();
    addShortcuts();
    resize(980, 760);
    showPage(0);
    // The first slice runs only once the event loop gets control, after the constructor has
    // returned.
    if (!pages_->counted()) QTimer::singleShot(0, this, &ReportPreview::countInBackground);
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const {
    return pages_->knownPages();
}

bool ReportPreview::pagesCounted() const {
    return pages_->counted();
}

void ReportPreview::tellFault(const db::Error& error) {
    if (prompter_) prompter_->tell(error.message);
}

// Each call counts one slice and then schedules the next call instead of looping, so paint and
// input events are handled between slices. Rescheduling stops after a failure too, because
// ReportPages returns that same failure to every later count.
void ReportPreview::countInBackground() {
    QElapsedTimer clock;
    clock.start();
    const db::Status status = pages_->countFor(clock, kCountingSliceMilliseconds);
    if (status.failed()) tellFault(status.error());
    // The foot of the page shown gives the count as it grows, and the whole count at the end.
    if (pages_->counted() || footShown_.hasExpired(kFootRefreshMilliseconds)) {
        layOutPage();
        renderPage();
    }
    updateControls();
    if (pages_->counted() || status.failed()) {
        emit countingEnded();
        return;
    }
    QTimer::singleShot(0, this, &ReportPreview::countInBackground);
}

// Counts the rest in one blocking call under a wait cursor. It returns true when every page is
// counted, and false after a failure has been shown to the user.
bool ReportPreview::countAll() {
    if (pages_->counted()) return true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const db::Status status = pages_->countToEnd();
    QGuiApplication::restoreOverrideCursor();
    if (status.failed()) tellFault(status.error());
    updateControls();
    return status.succeeded();
}

void ReportPreview::showLastPage() {
    // The result is not checked: after a failure, showPage clamps to the last page that is ready.
    countAll();
    showPage(pageCount() - 1);
}

// document_ is always left with exactly one page, an empty one when layout fails, because
// renderPage draws document_.pages.front(). Restarting footShown_ here times the next foot refresh
// from this layout.
void ReportPreview::layOutPage() {
    footShown_.start();
    db::Result<Page> page = pages_->page(page_);
    document_.pages.clear();
    if (page) {
        document_.pages.push_back(std::move(page).value());
    } else {
        document_.pages.emplace_back();
        tellFault(page.error());
    }
}

QPushButton* ReportPreview::addButton(const char* name, const QString& caption,
                                      const QString& tip) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // With tab focus only, clicking a button leaves keyboard focus where it was, such as on the
    // page area.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void ReportPreview::buildWindow() {
    firstButton_ =
        addButton("firstPage", QStringLiteral("|<"), QStringLiteral("First page (Ctrl+Home)"));
    previousButton_ =
        addButton("previousPage", QStringLiteral("<"), QStringLiteral("Previous page (Page Up)"));
    nextButton_ =
        addButton("nextPage", QStringLiteral(">"), QStringLiteral("Next page (Page Down)"));
    lastButton_ =
        addButton("lastPage", QStringLiteral(">|"), QStringLiteral("Last page (Ctrl+End)"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setMinimumWidth(110);
    pageLabel_->setAlignment(Qt::AlignCenter);
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("zoom"));
    zoom_->addItems({kFitWidth, kWholePage});
    for (int percent : kPercentages) zoom_->addItem(QStringLiteral("%1%").arg(percent));
    zoom_->setToolTip(QStringLiteral("Zoom (Ctrl++ and Ctrl+-)"));
    QPushButton* printButton =
        addButton("print", QStringLiteral("Print..."), QStringLiteral("Print the report (Ctrl+P)"));
    QPushButton* saveButton = addButton("savePdf", QStringLiteral("Save as PDF..."),
                                        QStringLiteral("Save the report as a PDF file (Ctrl+S)"));
    QPushButton* closeButton =
        addButton("close", QStringLiteral("Close"), QStringLiteral("Close the preview (Esc)"));

    auto* bar = new QHBoxLayout;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             firstButton_, previousButton_, pageLabel_, nextButton_, lastButton_, zoom_}) {
        bar->addWidget(widget);
    }
    bar->addStretch();
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addWidget(closeButton);

    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    pageView_->setAlignment(Qt::AlignCenter);
    scrollArea_ = new QScrollArea(this);
    // The viewport's resize events go to eventFilter, which redraws the page for a fitted zoom.
    scrollArea_->viewport()->installEventFilter(this);
    scrollArea_->setObjectName(QStringLiteral("pageArea"));
    scrollArea_->setWidget(pageView_);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setAlignment(Qt::AlignCenter);
    scrollArea_->setBackgroundRole(QPalette::Dark);
    scrollArea_->setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scrollArea_, 1);

    connect(firstButton_, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(lastButton_, &QPushButton::clicked, this, &ReportPreview::showLastPage);
    // Connected only after the zoom list is filled, so adding its items draws no page before one
    // has been laid out.
    connect(zoom_, &QComboBox::currentIndexChanged, this, &ReportPreview::zoomChanged);
    connect(printButton, &QPushButton::clicked, this, &ReportPreview::print);
    connect(saveButton, &QPushButton::clicked, this, &ReportPreview::saveAsPdf);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void ReportPreview::addShortcuts() {
    const auto shortcut = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { showPage(page_ + 1); });
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { showPage(page_ - 1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showLastPage(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomBy(1); });
    // Ctrl+= is bound too, as + shares its key with = on many keyboards.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomBy(1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomBy(-1); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { print(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveAsPdf(); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

void ReportPreview::showPage(int index) {
    // Counting is forced only when moving forward: the pages before the shown one are already
    // ready.
    if (!pages_->ready(index) && index > page_) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const db::Status status = pages_->countUntilReady(index);
        QGuiApplication::restoreOverrideCursor();
        if (status.failed()) tellFault(status.error());
    }
    // While counting, the last page counted is still being filled.
    const int lastReady = pages_->counted() ? pageCount() - 1 : pageCount() - 2;
    // With 5 pages begun while counting, indexes 0 to 3 can be shown. max(0, ...) keeps page_ at 0
    // while fewer than two pages have begun.
    page_ = std::clamp(index, 0, std::max(0, lastReady));
    layOutPage();
    updateControls();
    renderPage();
    // Each page shown starts at its top.
    scrollArea_->verticalScrollBar()->setValue(0);
}

void ReportPreview::updateControls() {
    pageLabel_->setText(QStringLiteral("Page %1 of %2").arg(page_ + 1).arg(pageCount()));
    firstButton_->setEnabled(page_ > 0);
    previousButton_->setEnabled(page_ > 0);
    // While counting, pageCount() - 1 is the page still being filled, yet Next stays enabled on
    // the page before it; showPage then counts until that page is ready.
    nextButton_->setEnabled(page_ < pageCount() - 1);
    lastButton_->setEnabled(page_ < pageCount() - 1);
}

double ReportPreview::chosenScale() const {
    const QSizeF paper = document_.pageSizePoints();
    // The gap leaves a margin round the page. 40 pixels is the least room used, so even a tiny
    // window gets a positive scale.
    const QSize room = scrollArea_->viewport()->size() - QSize(kViewportGap, kViewportGap);
    const double fitWidth = std::max(40, room.width()) / paper.width();
    const QString choice = zoom_->currentText();
    if (choice == kFitWidth) return fitWidth;
    if (choice == kWholePage)
        return std::min(fitWidth, std::max(40, room.height()) / paper.height());
    // The item's text without its % sign: "150%" gives 150, so 1.333 × 1.5 = 2 pixels a point.
    return kScreenPixelsPerPoint * QStringView(choice).chopped(1).toInt() / 100.0;
}

void ReportPreview::zoomChanged() {
    renderPage();
}

void ReportPreview::zoomBy(int steps) {
    // Steps pass through the fitted choices too: Ctrl+- at 50% goes to Whole page, then to Fit
    // width.
    const int index = std::clamp(zoom_->currentIndex() + steps, 0, zoom_->count() - 1);
    zoom_->setCurrentIndex(index);
}

void ReportPreview::renderPage() {
    scale_ = chosenScale();
    const QSizeF paper = document_.pageSizePoints() * scale_;
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // Pixels a point × 72 points an inch ÷ 0.0254 metres an inch, rounded: at 100%, 1.333 × 72 =
    // 96 dots an inch, or 3780 dots a metre.
    const int dotsPerMetre = int(scale_ * 72.0 / 0.0254 + 0.5);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, document_, document_.pages.front());
    painter.end();
    pageView_->setPixmap(QPixmap::fromImage(image));
}

// The fitted zooms follow the room the page has, which the layout settles only after the
// window itself has been resized or shown: so they follow the viewport's own resizes. A
// page drawn anew can bring in a scroll bar and resize the viewport once more; an
// unchanged scale draws nothing again, so that settles.
bool ReportPreview::eventFilter(QObject* watched, QEvent* event) {
    const bool fitted =
        zoom_ && (zoom_->currentText() == kFitWidth || zoom_->currentText() == kWholePage);
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize && fitted &&
        std::abs(chosenScale() - scale_) > 1e-6) {
        renderPage();
    }
    return QWidget::eventFilter(watched, event);
}

QString ReportPreview::proposedFileName() const {
    QString name = document_.heading;
    // Removes the characters Windows forbids in file names and all control characters, then
    // collapses the spaces: "Reds / Whites?" gives "Reds Whites".
    name.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")));
    name = name.simplified();
    if (name.isEmpty()) name = QStringLiteral("Vintrove Report");
    return name + QStringLiteral(".pdf");
}

void ReportPreview::saveAsPdf() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposal is the heading-based name inside the user's Documents folder. chooseFile_ is
    // defaultChooser unless it has been replaced.
    QString path = chooseFile_(this, QDir(folder).filePath(proposedFileName()));
    if (path.isEmpty()) return;
    // A name that already ends in .pdf in any letter case, such as report.PDF, is kept as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    // The count is finished only after a file is chosen, so cancelling costs no counting, and
    // writePdf is given the whole page count.
    if (!countAll()) return;
    if (db::Status status = writePdf(pages_->report(), path, pageCount()); status.failed()) {
        if (prompter_)
            prompter_->tell(status.error().message +
                            QStringLiteral(" Choose another folder or name."));
    }
}

void ReportPreview::print() {
    if (!countAll()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document_.pageLayout);
    // Full-page mode puts the painter's origin at the corner of the paper rather than at the
    // printable area.
    printer.setFullPage(true);
    printer.setDocName(document_.heading.trimmed());
    // The range and the dialog limits use page numbers from 1, and they are set after countAll so
    // they cover every page.
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Converts to indexes from 0. A 0 from the printer means no range was chosen, so the first or
    // last page is taken; the end is clamped to the last page below.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? printer.toPage() - 1 : pageCount() - 1;
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (prompter_)
            prompter_->tell(
                QStringLiteral("The report could not be printed: the printer cannot be started. "
                               "Check the printer and try again."));
        return;
    }
    const db::Status status = paintPages(painter, printer, pages_->report(), pageCount(), from,
                                         std::min(to, pageCount() - 1));
    painter.end();
    if (status.failed()) tellFault(status.error());
}

}  // namespace vt::reportengine
