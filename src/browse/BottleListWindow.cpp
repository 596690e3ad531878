#include "browse/BottleListWindow.h"

#include <QAction>
#include <QBuffer>
#include <QCache>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include "browse/BottleListModel.h"
#include "browse/ViewTotal.h"
#include "data/BottleValue.h"
#include "data/CountText.h"
#include "data/Money.h"
#include "data/Settings.h"
#include "db/DataControl.h"
#include "platform/Prompter.h"
#include "platform/Threed.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

namespace vt::browse {

namespace {

const QString kDataError = QStringLiteral("Data error event hit err:");

// The narrowest list that still shows a few columns; beside the owner it takes what
// room there is up to the width of all its columns.
constexpr int kNarrowestPixels = 360;
constexpr qreal kPoints = 9.75;

}  // namespace

// The label column's thumbnails decoded for the rows in sight, no taller than a row; a few
// are kept, as the same rows are painted again and again while the list scrolls. A
// thumbnail is the program's own small PNG, but another tool may have written the file, so
// one that claims to be large is not decoded.
class LabelThumbnails : public QIdentityProxyModel {
public:
    LabelThumbnails(int rowHeight, QObject* parent)
        : QIdentityProxyModel(parent), height_(std::max(rowHeight - 2, 1)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole ||
            columnAt(index.column()).kind != ListColumn::Kind::Picture) {
            return QIdentityProxyModel::data(index, role);
        }
        const QByteArray png = QIdentityProxyModel::data(index, kThumbnailRole).toByteArray();
        if (png.isEmpty()) return {};
        const size_t key = qHash(png);
        if (const QImage* known = decoded_.object(key)) return *known;
        const QImage image = decoded(png);
        if (image.isNull()) return {};
        decoded_.insert(key, new QImage(image));
        return image;
    }

private:
    static constexpr int kLargestSide = 1024;

    QImage decoded(QByteArray png) const {
        QBuffer buffer(&png);
        QImageReader reader(&buffer, "png");
        const QSize size = reader.size();
        if (!size.isValid() || size.width() > kLargestSide || size.height() > kLargestSide) {
            return {};
        }
        const QImage image = reader.read();
        return image.height() > height_ ? image.scaledToHeight(height_, Qt::SmoothTransformation)
                                        : image;
    }

    int height_;
    mutable QCache<size_t, QImage> decoded_{256};
};

BottleListWindow::BottleListWindow(db::DataControl& dataControl, const BottleListContext& context,
                                   QWidget* owner)
    : QWidget(owner, Qt::Window), Data1(dataControl), context_(context) {
    setObjectName(QStringLiteral("frmList"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Bottle List"));
    setFont(platform::designFont(kPoints));
    buildWindow();
    chooseTimer_.setSingleShot(true);
    chooseTimer_.setInterval(0);
    connect(&chooseTimer_, &QTimer::timeout, this, &BottleListWindow::chooseCurrentRow);
}

BottleListWindow::~BottleListWindow() = default;

// ---- Building the window --------------------------------------------------------------

void BottleListWindow::buildWindow() {
    model_ = new BottleListModel(Data1, context_.locale, this);
    connect(model_, &BottleListModel::readFailed, this, &BottleListWindow::tellReadFailure);
    total_ = new ViewTotal(this);
    connect(total_, &ViewTotal::finished, this, &BottleListWindow::showCount);

    lstBottles = new QTableView(this);
    lstBottles->setObjectName(QStringLiteral("lstBottles"));
    lstBottles->setAccessibleName(QStringLiteral("Bottle List"));
    lstBottles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstBottles->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBottles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstBottles->setTabKeyNavigation(false);
    lstBottles->setWordWrap(false);
    lstBottles->setAlternatingRowColors(true);
    lstBottles->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows of one height: the list never asks a row's contents for its size, so only
    // the rows in sight are read. Set before the rows come, each setting would otherwise
    // pass over every row of the view.
    QHeaderView* rows = lstBottles->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    thumbnails_ = new LabelThumbnails(rows->defaultSectionSize(), this);
    thumbnails_->setSourceModel(model_);
    lstBottles->setModel(thumbnails_);
    QHeaderView* columns = lstBottles->horizontalHeader();
    columns->setSectionsClickable(true);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    columns->setSortIndicatorShown(true);
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setHighlightSections(false);
    for (int i = 0; i < allColumnCount(); ++i) {
        lstBottles->setColumnWidth(i, platform::twipsToPixels(columnAt(i).widthTwips));
    }
    buildColumnChoices();

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setFont(platform::designFont(kPoints, true));

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(lstBottles, 1);
    layout->addWidget(lblCount);

    connect(lstBottles->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &BottleListWindow::currentRowChanged);
    connect(lstBottles, &QAbstractItemView::activated, this, &BottleListWindow::rowActivated);
    connect(columns, &QHeaderView::sectionClicked, this, &BottleListWindow::orderBy);
    connect(lstBottles, &QWidget::customContextMenuRequested, this,
            &BottleListWindow::popUpRowMenu);
    connect(columns, &QWidget::customContextMenuRequested, this,
            &BottleListWindow::popUpHeaderMenu);

    mnuDrink = new QAction(QStringLiteral("&Drink a Bottle..."), this);
    mnuDrink->setObjectName(QStringLiteral("mnuDrink"));
    mnuDrink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    addAction(mnuDrink);
    connect(mnuDrink, &QAction::triggered, this, &BottleListWindow::drinkChosenRow);
    // "&Drink a Bottle..." holds the D of this menu.
    mnuDetails = new QAction(QStringLiteral("Bottle De&tails"), this);
    mnuDetails->setObjectName(QStringLiteral("mnuDetails"));
    mnuDetails->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addAction(mnuDetails);
    connect(mnuDetails, &QAction::triggered, this, &BottleListWindow::openChosenRowDetails);
}

// One checkable entry a detail column, all hidden until chosen.
void BottleListWindow::buildColumnChoices() {
    const int first = int(listColumns().size());
    for (int section = first; section < allColumnCount(); ++section) {
        lstBottles->setColumnHidden(section, true);
        auto choice = new QAction(columnAt(section).caption, this);
        choice->setObjectName(QStringLiteral("mnuColumn") + columnAt(section).column);
        choice->setCheckable(true);
        connect(choice, &QAction::toggled, this,
                [this, section](bool shown) { showDetailColumn(section, shown); });
        columnChoices_ << choice;
    }
}

void BottleListWindow::showDetailColumn(int section, bool shown) {
    lstBottles->setColumnHidden(section, !shown);
    if (columnAt(section).kind == ListColumn::Kind::Picture) model_->setThumbnailsWanted(shown);
}

void BottleListWindow::restoreDetailColumns() {
    const QStringList chosen = data::Settings(context_.settingsFile)
                                   .text(data::keys::kListDetails)
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QAction* choice : std::as_const(columnChoices_)) {
        const QString column = choice->objectName().mid(QStringLiteral("mnuColumn").size());
        choice->setChecked(chosen.contains(column, Qt::CaseInsensitive));
    }
}

// ---- Place and size -------------------------------------------------------------------

void BottleListWindow::open() {
    if (!isVisible()) {
        restoreDetailColumns();
        const bool columnsKept = restoreColumnWidths();
        if (!restorePlace()) placeBesideOwner();
        if (!columnsKept) fitColumnsToWidth();
        total_->start(Data1.databaseName(), Data1.recordSource(), Data1.catalog());
        showCount();
        followCurrentBottle();
    }
    show();
    raise();
    activateWindow();
    lstBottles->setFocus();
}

// To the right of the owner where the screen has room, else to its left, else over the
// right edge of the screen; as high as the owner.
void BottleListWindow::placeBesideOwner() {
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect ownerFrame = owner ? owner->frameGeometry() : QRect(room.topLeft(), QSize());
    // The desktop frames this window as it frames its owner.
    const QSize frame = owner ? owner->frameGeometry().size() - owner->size() : QSize();
    const int wanted = columnsWidth() + lstBottles->verticalScrollBar()->sizeHint().width() + 20;
    const int rightRoom = room.right() - ownerFrame.right();
    const int leftRoom = ownerFrame.left() - room.left();
    // Every column in sight matters more than leaving the owner uncovered.
    const int width = std::max(kNarrowestPixels, std::min(wanted + frame.width(), room.width()));
    const int height = std::min(std::max(ownerFrame.height(), 300), room.height());
    int left = room.right() + 1 - width;
    if (rightRoom >= width) {
        left = ownerFrame.right() + 1;
    } else if (leftRoom >= width) {
        left = ownerFrame.left() - width;
    }
    const int top = std::clamp(ownerFrame.top(), room.top(), room.bottom() + 1 - height);
    resize(width - frame.width(), height - frame.height());
    move(left, top);
}

// The place and size last left, when they still lie on a screen.
bool BottleListWindow::restorePlace() {
    return platform::restoreWindowPlace(
        *this, data::Settings(context_.settingsFile).place(data::keys::kListPlace));
}

// True when the widths the user left were there to take; a list that had no detail columns
// yet left the widths of the bottle's fields alone.
bool BottleListWindow::restoreColumnWidths() {
    const QList<std::optional<int>> widths =
        data::Settings(context_.settingsFile).numbers(data::keys::kListColumns);
    if (widths.size() < int(listColumns().size()) || widths.size() > model_->columnCount()) {
        return false;
    }
    for (int i = 0; i < widths.size(); ++i) {
        if (widths[i]) lstBottles->setColumnWidth(i, *widths[i]);
    }
    return true;
}

int BottleListWindow::columnsWidth() const {
    int all = 0;
    for (int i = 0; i < model_->columnCount(); ++i) all += lstBottles->columnWidth(i);
    return all;
}

// On a screen narrower than the columns' design widths the list first opens with every
// column in sight, each narrowed in proportion; the user widens what he reads most, and
// those widths are kept.
void BottleListWindow::fitColumnsToWidth() {
    const int room = width() - lstBottles->verticalScrollBar()->sizeHint().width() - 20;
    const int all = columnsWidth();
    if (all <= room || all <= 0 || room <= 0) return;
    for (int i = 0; i < model_->columnCount(); ++i) {
        if (lstBottles->isColumnHidden(i)) continue;
        lstBottles->setColumnWidth(i, std::max(1, lstBottles->columnWidth(i) * room / all));
    }
}

void BottleListWindow::savePlace() const {
    const data::Settings settings(context_.settingsFile);
    settings.setPlace(data::keys::kListPlace, geometry());
    QList<int> widths;
    QStringList details;
    // A hidden column has no width in sight: it opens again at its design width.
    for (int i = 0; i < model_->columnCount(); ++i) {
        const bool hidden = lstBottles->isColumnHidden(i);
        widths << (hidden ? platform::twipsToPixels(columnAt(i).widthTwips)
                          : lstBottles->columnWidth(i));
        if (!hidden && i >= int(listColumns().size())) details << columnAt(i).column;
    }
    settings.setNumbers(data::keys::kListColumns, widths);
    settings.setText(data::keys::kListDetails, details.join(QLatin1Char(',')));
    settings.setFlag(data::keys::kListOpen, leftOpen_);
}

bool BottleListWindow::wasLeftOpen(const QString& settingsFile) {
    return data::Settings(settingsFile).flag(data::keys::kListOpen);
}

void BottleListWindow::closeWithOwner() {
    leftOpen_ = true;
    close();
}

void BottleListWindow::closeEvent(QCloseEvent* event) {
    chooseTimer_.stop();
    savePlace();
    event->accept();
}

void BottleListWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Following the main window --------------------------------------------------------

void BottleListWindow::viewChanged() {
    const bool wasFollowing = following_;
    following_ = true;
    // An order of the list's own rows lasts while the view it ordered does.
    if (orderingView_ || Data1.recordSource() != orderedView_) model_->dropDetailOrder();
    model_->viewChanged();
    following_ = wasFollowing;
    showOrderIndicator();
    if (isVisible()) total_->start(Data1.databaseName(), Data1.recordSource(), Data1.catalog());
    showCount();
    followCurrentBottle();
}

void BottleListWindow::followCurrentBottle() {
    const bool wasFollowing = following_;
    following_ = true;
    const int position = Data1.absolutePosition();
    const int shownRow = model_->rowOfViewPosition(position);
    if (position < 0 || shownRow >= model_->rowCount()) {
        lstBottles->selectionModel()->clear();
    } else {
        const int column = std::max(lstBottles->currentIndex().column(), 0);
        const QModelIndex row = listIndex(shownRow, column);
        lstBottles->selectionModel()->setCurrentIndex(
            row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lstBottles->scrollTo(row);
    }
    following_ = wasFollowing;
}

// The click or key that moved the row finishes first; then the main window moves, with
// its change check, and the list follows wherever the main window ends up.
void BottleListWindow::currentRowChanged(const QModelIndex& current) {
    if (following_ || !current.isValid()) return;
    chooseTimer_.start();
}

void BottleListWindow::chooseCurrentRow() {
    chooseTimer_.stop();
    const QModelIndex current = lstBottles->currentIndex();
    const std::optional<qint64> key =
        current.isValid() ? Data1.keyAt(model_->viewPositionOfRow(current.row())) : std::nullopt;
    if (key && key != Data1.bookmark()) (void)Data1.setBookmark(*key);
    followCurrentBottle();
}

// Enter and a double-click show the chosen bottle in the main window, ready to work on.
void BottleListWindow::rowActivated() {
    chooseCurrentRow();
    const QModelIndex current = lstBottles->currentIndex();
    if (!current.isValid() ||
        Data1.absolutePosition() != model_->viewPositionOfRow(current.row())) {
        return;
    }
    if (QWidget* owner = parentWidget()) {
        owner->raise();
        owner->activateWindow();
    }
}

// The chosen row becomes the main window's bottle first, as a click makes it; where the
// main window could not leave its bottle, nothing is taken out.
void BottleListWindow::drinkChosenRow() {
    if (!context_.host) return;
    chooseCurrentRow();
    const QModelIndex current = lstBottles->currentIndex();
    if (!current.isValid() ||
        Data1.absolutePosition() != model_->viewPositionOfRow(current.row())) {
        return;
    }
    context_.host->drinkShownBottle();
}

void BottleListWindow::openChosenRowDetails() {
    if (!context_.host) return;
    chooseCurrentRow();
    context_.host->openDetails();
}

// ---- Ordering -------------------------------------------------------------------------

// A second click on the column the list ordered by reverses the order. The label has no
// order.
void BottleListWindow::orderBy(int section) {
    if (section < 0 || section >= model_->columnCount() || !context_.host) return;
    if (columnAt(section).kind == ListColumn::Kind::Picture) return;
    const bool again = section == orderedSection_ && Data1.recordSource() == orderedView_;
    const bool descending = again && !orderedDescending_;
    const bool detail = section >= int(listColumns().size());
    if (detail ? orderByDetail(section, descending) : orderByField(section, descending)) {
        orderedSection_ = section;
        orderedDescending_ = descending;
        orderedView_ = Data1.recordSource();
    }
    showOrderIndicator();
}

// The view's query speaks of the bottles' table alone, so the main window's view keeps its
// order and the list orders its own rows; the bottle on show stays the chosen one.
bool BottleListWindow::orderByDetail(int section, bool descending) {
    if (const db::Status ordered = model_->orderByDetail(columnAt(section).column, descending);
        ordered.failed()) {
        if (context_.prompter) context_.prompter->tell(kDataError + ordered.error().message);
        return false;
    }
    followCurrentBottle();
    return true;
}

bool BottleListWindow::orderByField(int section, bool descending) {
    orderingView_ = true;
    const bool taken = context_.host->orderViewBy(columnAt(section).column, descending);
    orderingView_ = false;
    if (taken && model_->hasDetailOrder()) {
        model_->dropDetailOrder();
        followCurrentBottle();
    }
    return taken;
}

QModelIndex BottleListWindow::listIndex(int row, int column) const {
    return lstBottles->model()->index(row, column);
}

// The arrow stands on the column the list ordered by until another view replaces it.
void BottleListWindow::showOrderIndicator() {
    QHeaderView* header = lstBottles->horizontalHeader();
    if (orderedSection_ >= 0 && Data1.recordSource() == orderedView_) {
        header->setSortIndicator(orderedSection_,
                                 orderedDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

// The row's own entry, then the same orders as the headers give, also from the keyboard: the
// menu key or Shift+F10 lists the columns.
void BottleListWindow::popUpRowMenu(const QPoint& position) {
    QMenu menu(this);
    fillOrderMenu(menu);
    menu.exec(lstBottles->viewport()->mapToGlobal(position));
    mnuDrink->setEnabled(true);  // Ctrl+D asks again for whatever row is current then
}

// The same entries, and below them the choice of the detail columns.
void BottleListWindow::popUpHeaderMenu(const QPoint& position) {
    QMenu menu(this);
    fillOrderMenu(menu);
    menu.addSeparator();
    menu.addActions(columnChoices_);
    menu.exec(lstBottles->horizontalHeader()->mapToGlobal(position));
    mnuDrink->setEnabled(true);
}

// The orders of the columns in sight that have one.
void BottleListWindow::fillOrderMenu(QMenu& menu) {
    menu.setObjectName(QStringLiteral("mnuOrder"));
    mnuDrink->setEnabled(lstBottles->currentIndex().isValid());
    menu.addAction(mnuDrink);
    menu.addAction(mnuDetails);
    menu.addSeparator();
    for (int i = 0; i < model_->columnCount(); ++i) {
        if (lstBottles->isColumnHidden(i) || columnAt(i).kind == ListColumn::Kind::Picture) {
            continue;
        }
        QAction* entry = menu.addAction(columnAt(i).caption);
        entry->setCheckable(true);
        entry->setChecked(i == orderedSection_ && Data1.recordSource() == orderedView_);
        connect(entry, &QAction::triggered, this, [this, i] { orderBy(i); });
    }
}

// ---- The count line -------------------------------------------------------------------

void BottleListWindow::showCount() {
    const int count = Data1.recordCount();
    QString line = data::bottleCount(count, context_.locale) + QStringLiteral(" in this view");
    const std::optional<double> worth = total_->value();
    // In cents as the Cellar Summary shows its Current Cellar Value, so both read alike.
    if (const std::optional<data::Money> amount =
            worth ? data::Money::fromSum(*worth) : std::nullopt) {
        line += QStringLiteral("      Total value: ") + data::dollarText(*amount, context_.locale);
    }
    lblCount->setText(line);
}

qint64 BottleListWindow::rowsRead() const {
    return model_->rowsRead();
}

void BottleListWindow::tellReadFailure() {
    if (const std::optional<db::Error> failure = model_->takeReadFailure()) {
        if (context_.prompter) context_.prompter->tell(kDataError + failure->message);
    }
}

}  // namespace vt::browse
