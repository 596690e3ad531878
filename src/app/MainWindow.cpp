#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QWindow>

#include "app/FieldEntryRules.h"
#include "app/HelpBinding.h"
#include "app/MainWindowHost.h"
#include "app/MainWindowLayout.h"
#include "app/OtherWindows.h"
#include "app/ViewMoves.h"
#include "assets/Pictures.h"
#include "browse/BottleListWindow.h"
#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/EntryRules.h"
#include "data/Settings.h"
#include "db/Error.h"
#include "find/ViewOrder.h"
#include "platform/Backdrop.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "platform/Prompter.h"
#include "platform/Resizer.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

namespace vt::app {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

const QString kLeaveQuestion = QStringLiteral("Are you sure you want to leave your cellar?");
const QString kNewInProgress = QStringLiteral(
    "You have a new record in process that has not been saved or canceled. You must either "
    "save or cancel this transaction before exiting.");
const QString kMaintenanceQuestion = QStringLiteral(
    "This will temporarily disable your cellar while maintenance procedures take place. Do "
    "You want to continue??");
const QString kEmptyCellarNotice =
    QStringLiteral("Your Vintrove is empty. Please click on new to stock your first bottle.");

}  // namespace

MainWindow::MainWindow(const AppContext& context, MainWindowHost* host, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      host_(host),
      Data1(data::cellarCatalog()),
      editor_(Data1, *context_.prompter, *this),
      opening_(Data1, *context_.prompter, context_.folder.path()) {
    setObjectName(QStringLiteral("frmWine"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kProgramFormProperty, true);
    otherWindows_ = std::make_unique<OtherWindows>(context_, Data1, this);
    buildWindow();
    bindFields();
    wireButtons();
    wireMenus();
    installEntryRules();
    Timer1.setInterval(2000);
    connect(&Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle()) previousFocusWindow_ = window;
    });
}

MainWindow::~MainWindow() {
    otherWindows_.reset();  // they work on Data1, which goes with this window
    Data1.unbindAll();
}

// ---- Building the window --------------------------------------------------------------

void MainWindow::buildWindow() {
    auto backdrop = new platform::Backdrop(assets::backgroundPicturePath(), this);
    backdrop->setObjectName(QStringLiteral("background"));
    setCentralWidget(backdrop);
    setWindowIcon(QIcon(assets::iconPicturePath()));
    setFont(platform::designFont(kFieldPoints));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    buildMenus();
    buildEntryFrames();
    buildMaturityPanel();
    buildValueLine();
    buildButtonBar();
    setHelpContexts();
    buildEmptyCellarNotice(kEmptyCellarNotice);

    const QSize design = platform::twipsSize(kDesignWidth, kDesignHeight - kMenuBarTwips);
    backdrop->setMinimumSize(1, 1);
    resize(design.width(), design.height() + menuBar()->sizeHint().height());
    resizer_ = new platform::ProportionalResizer(backdrop, design);
}

void MainWindow::bindFields() {
    // The box the field table names tells by its kind how the text is shown and stored.
    const auto boundField = [this](const data::BottleField& field,
                                   QObject* box) -> std::unique_ptr<WidgetField> {
        const QString column = field.column;
        if (auto combo = qobject_cast<QComboBox*>(box)) {
            return std::make_unique<ComboField>(column, combo);
        }
        if (auto lines = qobject_cast<QPlainTextEdit*>(box)) {
            auto limited = qobject_cast<LimitedTextEdit*>(lines);
            if (limited && field.maxLength > 0) limited->setMaxLength(field.maxLength);
            return std::make_unique<PlainTextField>(column, lines);
        }
        auto line = qobject_cast<QLineEdit*>(box);
        if (field.maxLength > 0) limitTyping(line, field.maxLength);
        if (field.kind == data::FieldKind::Date) {
            return std::make_unique<DateField>(column, line, context_.locale);
        }
        if (field.isNumeric()) return std::make_unique<NumberField>(column, line, context_.locale);
        return std::make_unique<LineEditField>(column, line);
    };
    for (const data::BottleField& field : data::bottleFieldTable()) {
        if (!field.isTyped()) continue;
        QObject* box = findChild<QObject*>(QString(field.entryBox));
        entryFields_.push_back(boundField(field, box));
        fieldOf_.insert(box, entryFields_.back().get());
        Data1.bind(entryFields_.back().get());
    }
    totalCostField_ = std::make_unique<LabelField>(data::kTotalCostColumn, Label17);
    totalValueField_ = std::make_unique<LabelField>(data::kTotalValueColumn, Label18);
    Data1.bind(totalCostField_.get());
    Data1.bind(totalValueField_.get());

    Data1.onValidate = [this] { Data1_Validate(); };
    Data1.onReposition = [this] { Data1_Reposition(); };
    Data1.onError = [this](const db::Error& error, bool& suppress) {
        Data1_Error(error, suppress);
    };
    Data1.onWriteFailed = [this](const db::Error& error) { return Data1_WriteFailed(error); };
    Data1.onViewChanged = [this] { otherWindows_->viewChanged(); };
    Data1.onDeletingRow = data::releaseDeletedBottle;
    for (const auto& field : entryFields_) field->onEdited = [this] { entryFieldEdited(); };
}

void MainWindow::wireButtons() {
    const std::pair<platform::SSCommand*, std::function<void()>> clicks[] = {
        {cmdExit, [this] { askToLeave(); }},
        {cmdNew, [this] { editor_.newBottle(); }},
        {cmdSave, [this] { editor_.save(); }},
        {cmdCancel, [this] { editor_.cancel(); }},
        {cmdBack, [this] { moveToPreviousBottle(Data1, *context_.prompter); }},
        {cmdForward, [this] { moveToNextBottle(Data1, *context_.prompter); }},
        {cmdDelete, [this] { editor_.deleteBottle(); }},
        {cmdFind, [this] { otherWindows_->openFind(); }},
        {cmdRefresh, [this] { cmdRefresh_Click(); }},
        {cmdPrint, [this] { otherWindows_->openReports(); }},
    };
    // Each button sounds before it acts.
    for (const auto& [button, click] : clicks) {
        connect(button, &QPushButton::clicked, this, [button = button, click = click] {
            button->playWave();
            click();
        });
    }
    for (QWidget* widget :
         {centralWidget(), static_cast<QWidget*>(SSFrame5), static_cast<QWidget*>(SSFrame6),
          static_cast<QWidget*>(SSFrame7), static_cast<QWidget*>(lblAge)}) {
        widget->installEventFilter(this);
    }
}

void MainWindow::wireMenus() {
    OtherWindows* others = otherWindows_.get();
    connect(mnuExit, &QAction::triggered, this, &MainWindow::askToLeave);
    connect(mnuView, &QAction::triggered, this, [others] { others->openViewOptions(); });
    connect(mnuViewPref, &QAction::triggered, this, &MainWindow::mnuViewPref_Click);
    connect(mnuList, &QAction::triggered, this, &MainWindow::mnuList_Click);
    connect(mnuDrink, &QAction::triggered, this, [others] { others->drinkShownBottle(); });
    connect(mnuHistory, &QAction::triggered, this, [others] { others->openHistory(); });
    // The first and the last bottle of the view from the keyboard.
    for (const bool last : {false, true}) {
        auto* key = new QAction(this);
        key->setObjectName(last ? QStringLiteral("keyLastBottle")
                                : QStringLiteral("keyFirstBottle"));
        key->setShortcut(QKeySequence(Qt::CTRL | (last ? Qt::Key_End : Qt::Key_Home)));
        addAction(key);
        connect(key, &QAction::triggered, this, [this, last] {
            // The view stays where it is while a new bottle is typed in.
            if (layout() != Layout::NewBottle) moveToEndOfView(Data1, last);
        });
    }
    connect(mnuDatabase, &QAction::triggered, this, &MainWindow::mnuDatabase_Click);
    connect(mnuSummary, &QAction::triggered, this, [others] { others->openSummary(); });
    connect(mnuCharts, &QAction::triggered, this, [others] { others->openCharts(); });
    connect(mnuExport, &QAction::triggered, this, [others] { others->exportBottles(); });
    connect(mnuImport, &QAction::triggered, this, &MainWindow::mnuImport_Click);
    connect(mnuAbout, &QAction::triggered, this, [others] { others->openAbout(); });
    connect(mnuHelpContents, &QAction::triggered, this, [this] { context_.help->showContents(); });
    connect(mnuSearchHelp, &QAction::triggered, this, [this] { context_.help->showSearch(); });
}

void MainWindow::installEntryRules() {
    const EntryBoxes boxes{txtType,      TxtVintage, TxtMature, txtCost,  txtValue,
                           TxtInventory, txtRating,  txtPDate,  txtNotes, txtBin};
    new FieldEntryRules(boxes, captionOf_, fieldOf_.keys(), *context_.prompter, context_.locale,
                        this);
}

// ---- Loading, activation and closing --------------------------------------------------

void MainWindow::load() {
    host_->showSplash();
    show();
    const QString helpFile = context_.folder.file(data::kHelpFile);
    InitHelp(*context_.help, this, helpFile);
    context_.help->setHelpFile(helpFile);

    Data1.setDatabaseName(context_.files.cellar);
    readDefaultView();
    opening_.openView();

    setWindowTitle(QStringLiteral("Quillmoor Vintrove"));
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    unsetCursor();
    host_->closeMaintenanceWindow();
    Timer1.start();
    activate();
    // The bottle list comes back with the window it was left open with.
    if (browse::BottleListWindow::wasLeftOpen(context_.files.settings)) {
        mnuList_Click();
    }
}

// Steps 6 and 7 of the load: the check mark and the view from the settings file. A file
// under that name that cannot be used is told about once per load; the defaults then apply.
void MainWindow::readDefaultView() {
    const QString settings = context_.files.settings;
    if (const std::optional<QString> problem = data::settingsFileProblem(settings)) {
        context_.prompter->ask(*problem, Buttons::Ok, Icon::Exclamation);
    }
    mnuViewPref->setChecked(data::Settings(settings).flag(data::keys::kShowSavedView));
    savedView_ = data::Settings(settings).text(data::keys::kSavedView);
    Data1.setRecordSource(find::defaultView(savedView_, mnuViewPref->isChecked()));
}

void MainWindow::activate() {
    if (layout() == Layout::NewBottle) return;  // a move now would store the bottle half-typed
    const int count = Data1.recordCountUpTo(2);
    if (count >= 1) cmdForward->setFocus();
    if (count > 1) {
        (void)Data1.moveLast();
        (void)Data1.moveFirst();
        return;
    }
    if (count == 1) return;
    editor_.setLayout(Layout::EmptyCellar);
    // Without a cellar file there is nothing to stock: a new bottle could not be kept.
    if (!Data1.isOpen()) {
        cmdNew->setEnabled(false);
        SSCommand1->hide();
    }
}

bool MainWindow::cameFromProgramForm() const {
    if (!previousFocusWindow_) return false;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowHandle() == previousFocusWindow_) {
            return window != this && window->property(kProgramFormProperty).toBool();
        }
    }
    return false;
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) editor_.showReplacedCellar();
    if (event->type() == QEvent::WindowActivate && cameFromProgramForm()) {
        previousFocusWindow_ = nullptr;
        activate();
    }
    return QMainWindow::event(event);
}

void MainWindow::askToLeave() {
    if (context_.prompter->askYesNo(kLeaveQuestion, Icon::Question)) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (layout() == Layout::NewBottle) {
        context_.prompter->tell(kNewInProgress);
        event->ignore();
        return;
    }
    // The bottle on show is left like any other: its changes are offered for saving.
    const db::Status left = [this] {
        const auto closing = editor_.whileClosing();
        return Data1.finish();
    }();
    if (left.failed()) {
        event->ignore();
        return;
    }
    QuitHelp(*context_.help);
    otherWindows_->closeViewWindows();
    host_->closeOtherWindows();
    host_->releaseSplash();
    Timer1.stop();
    // The connection goes with the window: the maintenance window that may follow replaces
    // the file.
    Data1.close();
    event->accept();
}

void MainWindow::mnuDatabase_Click() {
    if (context_.prompter->askYesNo(kMaintenanceQuestion, Icon::Question)) {
        host_->openMaintenanceWindow();
    }
}

void MainWindow::Timer1_Timer() {
    host_->releaseSplash();
    Timer1.stop();
}

// The background, the three frames of entry fields and the maturity panel pop the menu
// up; a click on anything lying on them (caption panels, buttons, the value line, the
// notice) reaches them only because that control has no menu of its own, and opens none.
bool MainWindow::opensFileMenu(QObject* watched, const QContextMenuEvent& event) const {
    const bool background = watched == centralWidget() || watched == SSFrame5 ||
                            watched == SSFrame6 || watched == SSFrame7 || watched == lblAge;
    return background && !static_cast<QWidget*>(watched)->childAt(event.pos());
}

void MainWindow::popUpFileMenu(const QPoint& globalPosition) {
    mnuFile->popup(globalPosition);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu &&
        opensFileMenu(watched, *static_cast<QContextMenuEvent*>(event))) {
        popUpFileMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Ordering bottles and the other windows -------------------------------------------

// The default view again: the saved view when the menu entry is checked, else the
// built-in order. A hand-edited saved view that does not read is treated as at start-up.
void MainWindow::cmdRefresh_Click() {
    savedView_ = data::Settings(context_.files.settings).text(data::keys::kSavedView);
    if (!find::readyToChangeView(Data1, *context_.prompter)) return;
    (void)find::showView(Data1, find::defaultView(savedView_, mnuViewPref->isChecked()));
}

// The list beside the window; a second opening brings the open list to the front. Like
// the rest of the "&Sort" menu, it waits while the cellar is empty or a bottle is new.
void MainWindow::mnuList_Click() {
    if (layout() != Layout::Browsing) return;
    otherWindows_->openList();
}

// The check mark is kept at once; the view on screen stays as it is.
void MainWindow::mnuViewPref_Click() {
    data::Settings(context_.files.settings)
        .setFlag(data::keys::kShowSavedView, mnuViewPref->isChecked());
}

// Afterwards the view is read again, so that the new bottles are there to browse.
void MainWindow::mnuImport_Click() {
    if (!otherWindows_->importBottles()) return;
    editor_.setLayout(Data1.recordCountUpTo(1) > 0 ? Layout::Browsing : Layout::EmptyCellar);
}

// ---- The data control's events ------------------------------------------------------

void MainWindow::Data1_Validate() {
    editor_.validate();
}

bool MainWindow::Data1_WriteFailed(const db::Error& error) {
    return editor_.writeFailed(error);
}

void MainWindow::entryFieldEdited() {
    editor_.fieldEdited();
}

void MainWindow::Data1_Error(const db::Error& error, bool& suppress) {
    opening_.reportError(error, suppress);
}

// ---- Browsing and display -------------------------------------------------------------

void MainWindow::Data1_Reposition() {
    const auto showing = editor_.whileShowingBottle();
    showStatusLine();
    showMaturityAdvice();
    // A bottle without a value is worth what it cost; this counts as a change.
    const QString worth = data::bottleValue(txtValue->text(), txtCost->text());
    if (worth != txtValue->text()) txtValue->setText(worth);
    showAmountAndTotals();
    otherWindows_->followCurrentBottle();
}

void MainWindow::showStatusLine() {
    QString line = TxtVintage->text() + QLatin1Char(' ') + txtType->currentText() +
                   QStringLiteral("    Bin Location:  ") + txtBin->toPlainText();
    mnuCount->setText(line.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

void MainWindow::showMaturityAdvice() {
    lblAge->setCaption(data::maturityAdvice(TxtMature->text(), context_.clock->currentYear()));
}

void MainWindow::showAmountAndTotals() {
    if (TxtInventory->text().isEmpty() || txtValue->text().isEmpty()) return;
    // The boxes show numbers in the locale's form; the figures work on the stored form.
    const QString stock = storedNumber(TxtInventory);
    const QString value = storedNumber(txtValue);
    if (const auto amount = data::inventoryAmountText(value, stock, context_.locale)) {
        Label14->setText(*amount);
    }
    workOutTotals();
}

// A total that cannot be worked out (no cost, no bottles on hand, or a number that does not
// read) is emptied rather than left at a figure that no longer belongs to the bottle.
void MainWindow::workOutTotals() {
    const QString value = storedNumber(txtValue);
    data::BottleTotals totals =
        data::bottleTotals(storedNumber(txtCost), storedNumber(TxtInventory), value)
            .value_or(data::BottleTotals{});
    // A value box that does not read holds no value; the cost does not stand in for it.
    if (value.isEmpty() && !txtValue->text().isEmpty()) totals.value.reset();
    totalCostField_->setText(totals.cost.value_or(QString()));
    totalValueField_->setText(totals.value.value_or(QString()));
}

QString MainWindow::storedNumber(const QLineEdit* box) const {
    return data::storedNumberText(box->text(), context_.locale).value_or(QString());
}

// ---- The form of the editor ----------------------------------------------------------

void MainWindow::focusFirstField() {
    txtType->setFocus();
}

bool MainWindow::allFieldsEmpty() const {
    return std::all_of(entryFields_.begin(), entryFields_.end(),
                       [](const auto& field) { return field->text().isEmpty(); });
}

bool MainWindow::anyFieldChanged() const {
    return std::any_of(entryFields_.begin(), entryFields_.end(),
                       [](const auto& field) { return field->isChanged(); });
}

void MainWindow::emptyFields() {
    for (const auto& field : entryFields_) field->setText(QString());
}

void MainWindow::forgetFieldChanges() {
    for (const auto& field : entryFields_) field->setChanged(false);
}

void MainWindow::fillInNewBottle() {
    if (txtCost->text().isEmpty()) txtCost->setText(QStringLiteral("0"));
    if (TxtInventory->text().isEmpty()) TxtInventory->setText(QStringLiteral("0"));
    if (txtValue->text().isEmpty()) txtValue->setText(txtCost->text());
    // Stored with the bottle, so that the summary and the list count it at once.
    workOutTotals();
}

void MainWindow::completeChangedBottle() {
    WidgetField* rating = fieldOf_.value(txtRating);
    if (txtRating->text().isEmpty() && rating->isChanged()) txtRating->setText(QStringLiteral("0"));
    // The totals shown with the bottle belong to the fields as they were; those written
    // follow the fields as they are written.
    workOutTotals();
}

}  // namespace vt::app
