/*
 * Runs the drinking history window: a filtered list of history rows, totals for what is listed and
 * by year, and editing or removing a row. Each read or write opens its own connection on the
 * cellar file and closes it again. refresh reads the years, the This Bottle state and the filtered
 * rows, then showRows fills the model and showTotals sums it. Choosing a row makes the main window
 * show its bottle through HistoryHost, deferred by a zero-interval timer, while following_ keeps
 * row changes the window makes itself from doing so. The place is saved on close and the window is
 * then deleted.
 */
#include "history/HistoryWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/CountText.h"
#include "data/LocaleDates.h"
#include "data/Money.h"
#include "data/Settings.h"
#include "db/Sqlite.h"
#include "history/HistoryEntryDialog.h"
#include "history/HistoryTableModel.h"
#include "platform/HelpEngine.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

namespace vt::history {
namespace {

// Point size of the window's font; the totals label uses it bold.
constexpr qreal kPoints = 9.75;
// The size used when no saved place can be restored.
const QSize kFirstSize(960, 460);

QLabel* newBuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton* newButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QTableWidgetItem* figureItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    // Right-aligned so that the digits of the year totals line up.
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

}  // namespace

HistoryWindow::HistoryWindow(const HistoryContext& context, QWidget* owner)
    : QWidget(owner, Qt::Window), context_(context) {
    setObjectName(QStringLiteral("frmHistory"));
    // Deleted on close, so a closed window is never reused.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Drinking History"));
    setFont(platform::designFont(kPoints));
    setProperty(platform::kHelpContextProperty, kHelpContext);
    buildWindow();
    // A single shot of interval zero runs showChosenBottle once control is back in the event loop,
    // after the selection change that started it. Starts made before then give one run.
    chooseTimer_.setSingleShot(true);
    chooseTimer_.setInterval(0);
    connect(&chooseTimer_, &QTimer::timeout, this, &HistoryWindow::showChosenBottle);
}

HistoryWindow::~HistoryWindow() = default;

// ---- Building the window --------------------------------------------------------------

void HistoryWindow::buildWindow() {
    model_ = new HistoryTableModel(context_.locale, this);
    lstHistory = new QTableView(this);
    lstHistory->setObjectName(QStringLiteral("lstHistory"));
    lstHistory->setAccessibleName(QStringLiteral("Drinking History"));
    lstHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lstHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list instead of moving from cell to cell.
    lstHistory->setTabKeyNavigation(false);
    lstHistory->setWordWrap(false);
    lstHistory->setAlternatingRowColors(true);
    lstHistory->verticalHeader()->hide();
    lstHistory->setModel(model_);
    lstHistory->horizontalHeader()->setStretchLastSection(false);
    // Only the note stretches; the other columns keep the widths set below.
    lstHistory->horizontalHeader()->setSectionResizeMode(HistoryTableModel::Note,
                                                         QHeaderView::Stretch);
    // The wine and the occasion are read at a glance; the note takes what room is left.
    const std::pair<int, int> widths[] = {
        {HistoryTableModel::Date, 90},      {HistoryTableModel::Wine, 230},
        {HistoryTableModel::Bottles, 55},   {HistoryTableModel::Reason, 100},
        {HistoryTableModel::Occasion, 150}, {HistoryTableModel::Rating, 50}};
    for (const auto& [column, width] : widths) lstHistory->setColumnWidth(column, width);
    // Lets eventFilter turn Delete on the list into Remove.
    lstHistory->installEventFilter(this);

    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));
    lblTotals->setFont(platform::designFont(kPoints, true));
    // Builds lstYears, which the rows layout below adds, so it must come first.
    buildYearTotals();

    auto* rows = new QHBoxLayout;
    rows->addWidget(lstHistory, 1);
    rows->addWidget(lstYears);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(buildFilters());
    layout->addLayout(rows, 1);
    layout->addWidget(lblTotals);
    layout->addWidget(buildButtons());

    connect(lstHistory->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryWindow::currentRowChanged);
    // activated fires on the platform's activation gesture, such as a double click or Enter, and
    // opens the edit dialog.
    connect(lstHistory, &QAbstractItemView::activated, this, &HistoryWindow::editChosenRow);
}

QWidget* HistoryWindow::buildFilters() {
    auto* filters = new QWidget(this);
    cboYear = new QComboBox(filters);
    cboYear->setObjectName(QStringLiteral("cboYear"));
    cboReason = new QComboBox(filters);
    cboReason->setObjectName(QStringLiteral("cboReason"));
    cboReason->addItem(QStringLiteral("All Reasons"));
    for (const data::TakeOutReason reason : data::takeOutReasons()) {
        cboReason->addItem(data::reasonCaption(reason), int(reason));
    }
    txtSearch = new QLineEdit(filters);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setClearButtonEnabled(true);
    cmdThisBottle =
        newButton(QStringLiteral("&This Bottle"), QStringLiteral("cmdThisBottle"), filters);
    cmdThisBottle->setCheckable(true);
    lblThisBottle = new QLabel(filters);
    lblThisBottle->setObjectName(QStringLiteral("lblThisBottle"));

    auto* row = new QHBoxLayout(filters);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(newBuddyLabel(QStringLiteral("&Year:"), cboYear, filters));
    row->addWidget(cboYear);
    row->addWidget(newBuddyLabel(QStringLiteral("&Reason:"), cboReason, filters));
    row->addWidget(cboReason);
    row->addWidget(newBuddyLabel(QStringLiteral("&Search:"), txtSearch, filters));
    row->addWidget(txtSearch, 1);
    row->addWidget(cmdThisBottle);
    row->addWidget(lblThisBottle);

    // Each filter change reads the history from the file again instead of filtering the rows held.
    connect(cboYear, &QComboBox::currentIndexChanged, this, &HistoryWindow::refresh);
    connect(cboReason, &QComboBox::currentIndexChanged, this, &HistoryWindow::refresh);
    connect(txtSearch, &QLineEdit::textChanged, this, &HistoryWindow::refresh);
    connect(cmdThisBottle, &QPushButton::toggled, this, &HistoryWindow::refresh);
    return filters;
}

void HistoryWindow::buildYearTotals() {
    // Year, bottles, cost and value; showTotals sets the rows.
    lstYears = new QTableWidget(0, 4, this);
    lstYears->setObjectName(QStringLiteral("lstYears"));
    lstYears->setAccessibleName(QStringLiteral("Totals by Year"));
    lstYears->setHorizontalHeaderLabels({QStringLiteral("Year"), QStringLiteral("Bottles"),
                                         QStringLiteral("Cost"), QStringLiteral("Value")});
    lstYears->verticalHeader()->hide();
    lstYears->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstYears->setSelectionMode(QAbstractItemView::NoSelection);
    // Totals only: no focus and no selection, so Tab passes it by.
    lstYears->setFocusPolicy(Qt::NoFocus);
}

QWidget* HistoryWindow::buildButtons() {
    auto* buttons = new QWidget(this);
    cmdEdit = newButton(QStringLiteral("&Edit..."), QStringLiteral("cmdEdit"), buttons);
    cmdRemove = newButton(QStringLiteral("Re&move"), QStringLiteral("cmdRemove"), buttons);
    QPushButton* cmdClose =
        newButton(QStringLiteral("&Close"), QStringLiteral("cmdClose"), buttons);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cmdEdit);
    row->addWidget(cmdRemove);
    row->addStretch(1);
    row->addWidget(cmdClose);
    connect(cmdEdit, &QPushButton::clicked, this, &HistoryWindow::editChosenRow);
    connect(cmdRemove, &QPushButton::clicked, this, &HistoryWindow::removeChosenRow);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    return buttons;
}

// ---- Place and size -------------------------------------------------------------------

void HistoryWindow::open() {
    if (!isVisible()) {
        // The first opening restores the saved place or else sits beside the owner, and reads the
        // rows. A window already visible is only brought forward.
        if (!restorePlace()) placeBesideOwner();
        refresh();
    }
    show();
    raise();
    activateWindow();
    lstHistory->setFocus();
}

// Over the lower right of the owner, so that the bottle a row shows stays in sight above.
void HistoryWindow::placeBesideOwner() {
    resize(kFirstSize);
    const QWidget* owner = parentWidget();
    // With no owner, the available area of the primary screen stands in for the owner's frame.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect ownerFrame = owner ? owner->frameGeometry() : room;
    // Left a third of the way into the owner and top at its middle, each clamped to the available
    // area. The max keeps the range valid when the window is larger than the screen. With room
    // 0..1919 and width 960, left lies in 0..960.
    const int left = std::clamp(ownerFrame.left() + ownerFrame.width() / 3, room.left(),
                                std::max(room.left(), room.right() + 1 - width()));
    const int top = std::clamp(ownerFrame.top() + ownerFrame.height() / 2, room.top(),
                               std::max(room.top(), room.bottom() + 1 - height()));
    move(left, top);
}

// The place and size last left, when they still lie on a screen.
bool HistoryWindow::restorePlace() {
    return platform::restoreWindowPlace(
        *this, data::Settings(context_.settingsFile).place(data::keys::kHistoryPlace));
}

void HistoryWindow::savePlace() const {
    data::Settings(context_.settingsFile).setPlace(data::keys::kHistoryPlace, geometry());
}

void HistoryWindow::closeEvent(QCloseEvent* event) {
    // Stopped so that a pending bottle change does not run as the window goes.
    chooseTimer_.stop();
    savePlace();
    event->accept();
}

void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape closes; with modifiers the key goes on as usual.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool HistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstHistory && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeChosenRow();
        // Consumed, so the table does not handle Delete itself.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Reading the rows -----------------------------------------------------------------

void HistoryWindow::refresh() {
    // Opened read-only for this read; on any failure the user is told and the list keeps what it
    // showed.
    db::Database cellar;
    if (db::Status opened =
            cellar.open(context_.cellarPath, db::Database::OpenMode::ExistingReadOnly);
        opened.failed()) {
        tellFailure(QStringLiteral("The drinking history could not be read."), opened.error());
        return;
    }
    const db::Result<std::vector<int>> years = data::historyYears(cellar);
    if (!years) {
        tellFailure(QStringLiteral("The drinking history could not be read."), years.error());
        return;
    }
    fillYears(*years);
    // Settles the This Bottle button before chosenFilter reads it, so a bottle no longer shown is
    // not filtered on.
    showThisBottle();
    db::Result<std::vector<data::HistoryEntry>> rows = data::readHistory(cellar, chosenFilter());
    // Closed before the rows are shown, so the connection lasts only for the read.
    cellar.close();
    if (!rows) {
        tellFailure(QStringLiteral("The drinking history could not be read."), rows.error());
        return;
    }
    // The chosen entry is taken from the old rows before they are replaced, so its key can be
    // chosen again among the new ones.
    const data::HistoryEntry* kept = chosenEntry();
    showRows(std::move(rows).value(), kept ? std::optional<qint64>(kept->id) : std::nullopt);
}

// The years that hold rows; a year chosen that no longer holds any goes back to all years.
void HistoryWindow::fillYears(const std::vector<int>& years) {
    const QVariant chosen = cboYear->currentData();
    // The chosen year is kept by its data, and the signals are blocked so that refilling does not
    // call refresh again.
    const QSignalBlocker quiet(cboYear);
    cboYear->clear();
    cboYear->addItem(QStringLiteral("All Years"));
    for (const int year : years) cboYear->addItem(QString::number(year), year);
    // findData gives -1 for a year that is gone, and max turns that into index 0, All Years.
    cboYear->setCurrentIndex(std::max(0, cboYear->findData(chosen)));
}

// "This Bottle" names the main window's bottle, and has nothing to show while a new
// bottle is being entered.
void HistoryWindow::followShownBottle() {
    // The rows depend on the bottle only while the filter is on, so only then is the history read
    // again.
    if (cmdThisBottle->isChecked()) {
        refresh();
    } else {
        showThisBottle();
    }
}

void HistoryWindow::showThisBottle() {
    const std::optional<qint64> shown =
        context_.host ? context_.host->shownBottleId() : std::nullopt;
    // Blocked so that unchecking here does not fire toggled and start a refresh inside a refresh.
    const QSignalBlocker quiet(cmdThisBottle);
    if (!shown) cmdThisBottle->setChecked(false);
    cmdThisBottle->setEnabled(shown.has_value());
    lblThisBottle->setText(shown ? context_.host->shownBottleName() : QString());
}

data::HistoryFilter HistoryWindow::chosenFilter() const {
    data::HistoryFilter filter;
    // All Years and All Reasons carry no data, so their invalid value leaves that part of the
    // filter unset.
    if (cboYear->currentData().isValid()) filter.year = cboYear->currentData().toInt();
    if (cboReason->currentData().isValid()) {
        filter.reason = data::TakeOutReason(cboReason->currentData().toInt());
    }
    if (cmdThisBottle->isChecked() && context_.host) {
        filter.bottleId = context_.host->shownBottleId();
    }
    filter.search = txtSearch->text();
    return filter;
}

// The row chosen before stays chosen where it is still listed; reading rows again chooses
// no bottle in the main window.
void HistoryWindow::showRows(std::vector<data::HistoryEntry> rows,
                             std::optional<qint64> keptEntry) {
    const bool wasFollowing = following_;
    // Set while the rows change, so currentRowChanged updates the buttons but leaves the main
    // window alone. The old value is restored afterwards so that a nested call keeps its own.
    following_ = true;
    model_->setEntries(std::move(rows));
    // -1 when nothing was chosen or its row is no longer listed, and the reset then leaves no row
    // chosen.
    const int row = keptEntry ? model_->rowOfEntry(*keptEntry) : -1;
    if (row >= 0) {
        const QModelIndex index = model_->index(row, 0);
        lstHistory->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        lstHistory->scrollTo(index);
    }
    following_ = wasFollowing;
    showTotals();
    updateButtons();
}

void HistoryWindow::showTotals() {
    const HistoryTotals all = totalsOf(model_->entries());
    lblTotals->setText(QStringLiteral("%1 shown      At cost: %2      At bottle value: %3")
                           .arg(data::bottleCount(all.bottles, context_.locale),
                                data::reportAmountText(all.cost, context_.locale),
                                data::reportAmountText(all.value, context_.locale)));
    const std::vector<std::pair<int, HistoryTotals>> byYear = totalsByYear(model_->entries());
    // The rows are set before the items are placed; the table owns each item.
    lstYears->setRowCount(int(byYear.size()));
    for (size_t i = 0; i < byYear.size(); ++i) {
        const auto& [year, totals] = byYear[i];
        const int row = int(i);
        lstYears->setItem(row, 0, new QTableWidgetItem(QString::number(year)));
        lstYears->setItem(row, 1, figureItem(context_.locale.toString(totals.bottles)));
        lstYears->setItem(row, 2, figureItem(data::reportAmountText(totals.cost, context_.locale)));
        lstYears->setItem(row, 3,
                          figureItem(data::reportAmountText(totals.value, context_.locale)));
    }
    // The columns fit their figures first, so the header length is the room they need. The fixed
    // width adds both frame edges and a vertical scroll bar's width.
    lstYears->resizeColumnsToContents();
    // As narrow as its figures, so that the rows beside it keep the room.
    lstYears->setFixedWidth(lstYears->horizontalHeader()->length() + 2 * lstYears->frameWidth() +
                            lstYears->verticalScrollBar()->sizeHint().width());
}

void HistoryWindow::updateButtons() {
    const bool chosen = chosenEntry() != nullptr;
    cmdEdit->setEnabled(chosen);
    cmdRemove->setEnabled(chosen);
}

// ---- Working on the chosen row --------------------------------------------------------

const data::HistoryEntry* HistoryWindow::chosenEntry() const {
    const QModelIndex current = lstHistory->currentIndex();
    return current.isValid() ? model_->entryAt(current.row()) : nullptr;
}

// The click or key that chose the row finishes first; then the main window shows its
// bottle, with its own question about unsaved changes.
void HistoryWindow::currentRowChanged(const QModelIndex& current) {
    updateButtons();
    // Ignored while the window moves the row itself, and when nothing is current.
    if (following_ || !current.isValid()) return;
    chooseTimer_.start();
}

void HistoryWindow::showChosenBottle() {
    const data::HistoryEntry* entry = chosenEntry();
    // A row without a bottle key, or a window without a host, has nothing to show.
    if (!entry || !entry->bottleId || !context_.host) return;
    const qint64 bottleId = *entry->bottleId;
    // The main window is not asked to show the bottle it already shows.
    if (context_.host->shownBottleId() == bottleId) return;
    const db::Result<bool> there = bottleStillThere(bottleId);
    // A bottle gone from the file, or a failed check, is passed over without a word; the result of
    // showBottle is dropped and the row stays chosen either way.
    if (there.value_or(false)) (void)context_.host->showBottle(bottleId);
}

void HistoryWindow::editChosenRow() {
    // A pending bottle change is cancelled so that the main window does not change under the
    // dialog.
    chooseTimer_.stop();
    const data::HistoryEntry* entry = chosenEntry();
    if (!entry || !context_.prompter) return;
    // The key is copied because refresh replaces the entries the pointer refers to.
    const qint64 entryId = entry->id;
    auto* dialog = new HistoryEntryDialog(
        *entry, context_.locale, *context_.prompter,
        [this, entryId](const EntryChange& change) { return saveChange(entryId, change); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, &HistoryWindow::refresh);
    // Window-modal, and deleted on close; only an accepted edit reads the rows again.
    dialog->open();
}

db::Status HistoryWindow::saveChange(qint64 entryId, const EntryChange& change) {
    db::Database cellar;
    db::Status saved = cellar.open(context_.cellarPath);
    if (saved.succeeded()) saved = changeEntry(cellar, entryId, change);
    // kRefused errors already speak to the user and pass unchanged. Other failures are prefixed,
    // giving "The row was not changed. " followed by the database's message.
    if (saved.failed() && saved.error().code != kRefused) {
        return db::Error{saved.error().code,
                         QStringLiteral("The row was not changed. ") + saved.error().message};
    }
    return saved;
}

void HistoryWindow::removeChosenRow() {
    chooseTimer_.stop();
    const data::HistoryEntry* chosen = chosenEntry();
    if (!chosen || !context_.prompter) return;
    // Copied, since the refresh at the end replaces the rows the pointer refers to.
    const data::HistoryEntry entry = *chosen;
    const std::optional<PutBack> putBack = askRemoval(entry);
    if (!putBack) return;
    db::Database cellar;
    db::Status removed = cellar.open(context_.cellarPath);
    if (removed.succeeded()) removed = removeEntry(cellar, entry.id, *putBack);
    cellar.close();
    if (removed.failed()) {
        tellFailure(QStringLiteral("The row was not removed."), removed.error());
    } else if (*putBack == PutBack::Yes && context_.host) {
        // askRemoval gives PutBack::Yes only for a row with a bottle key, so the key is present
        // here.
        context_.host->bottlesPutBack(*entry.bottleId);
    }
    // Read again whether or not the removal succeeded, so the list matches the file.
    refresh();
}

// Nothing when the user keeps the row. The bottles of a row drunk by mistake can go back
// on hand, as long as the bottle is still in the cellar to take them.
std::optional<PutBack> HistoryWindow::askRemoval(const data::HistoryEntry& entry) {
    const QString row = QStringLiteral("%1, %2").arg(
        data::formatShortDate(entry.date, context_.locale), data::wineDescription(entry));
    const platform::Answer remove = context_.prompter->ask(
        QStringLiteral("Remove the row of %1 from the drinking history?").arg(row),
        platform::Buttons::YesNoDefaultNo, platform::Icon::Question);
    if (remove != platform::Answer::Yes) return std::nullopt;
    // Only drunk rows with a bottle key are offered a put-back; any other row is removed outright.
    if (entry.reason != data::TakeOutReason::Drunk || !entry.bottleId) return PutBack::No;
    const db::Result<bool> there = bottleStillThere(*entry.bottleId);
    // A failed check stops the removal altogether, with nothing written.
    if (!there) {
        tellFailure(QStringLiteral("The row was not removed."), there.error());
        return std::nullopt;
    }
    if (!*there) return PutBack::No;
    const bool back =
        context_.prompter->askYesNo(QStringLiteral("Put the %1 of this row back on hand?")
                                        .arg(data::bottleCount(entry.bottles, context_.locale)));
    return back ? PutBack::Yes : PutBack::No;
}

db::Result<bool> HistoryWindow::bottleStillThere(qint64 bottleId) {
    db::Database cellar;
    if (db::Status opened =
            cellar.open(context_.cellarPath, db::Database::OpenMode::ExistingReadOnly);
        opened.failed()) {
        return opened.error();
    }
    return bottleExists(cellar, bottleId);
}

void HistoryWindow::tellFailure(const QString& what, const db::Error& error) {
    // Without a prompter the failure goes unreported.
    if (context_.prompter) context_.prompter->tell(what + QLatin1Char(' ') + error.message);
}

}  // namespace vt::history
