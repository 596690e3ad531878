#include "app/MainWindow.h"

#include <sqlite3.h>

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
#include <QScopedValueRollback>
#include <QWindow>

#include "app/HelpBinding.h"
#include "app/JetStartup.h"
#include "app/MainWindowHost.h"
#include "assets/Pictures.h"
#include "charts/ChartsWindow.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/EntryRules.h"
#include "data/Settings.h"
#include "db/Error.h"
#include "exchange/ExportDialog.h"
#include "exchange/ImportDialog.h"
#include "extras/AboutWindow.h"
#include "extras/SummaryWindow.h"
#include "find/FindDialog.h"
#include "find/SortDialog.h"
#include "find/ViewOrder.h"
#include "platform/Backdrop.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "platform/KeyFilter.h"
#include "platform/Prompter.h"
#include "platform/Resizer.h"
#include "platform/Threed.h"
#include "platform/Twips.h"
#include "reportengine/CellarReportEngine.h"
#include "reports/OpenReportDialog.h"

namespace vt::app {

using platform::Answer;
using platform::Buttons;
using platform::Icon;
using platform::twipsRect;

namespace {

// The window's design: 9480 x 6504 twips in all, of which the menu bar takes the top.
constexpr int kDesignWidth = 9480;
constexpr int kDesignHeight = 6504;
constexpr int kMenuBarTwips = 330;
constexpr int kRowHeight = 330;
constexpr qreal kFieldPoints = 9.75;
constexpr qreal kButtonPoints = 8.25;

const QString kEmptyBottleQuestion = QStringLiteral(
    "You have not entered any information to save. Do you really want to save this empty "
    "bottle?");
const QString kChangedQuestion = QStringLiteral(
    "You have changed information about this bottle.Would you like to save change(s)??");
const QString kDeleteQuestion = QStringLiteral(
    "Are you sure you want to remove this bottle? If you answer Yes, this record will be "
    "permanently deleted.");
const QString kNothingToDelete = QStringLiteral("OOPS! You have no bottles to delete.");
const QString kLeaveQuestion = QStringLiteral("Are you sure you want to leave your cellar?");
const QString kNewInProgress = QStringLiteral(
    "You have a new record in process that has not been saved or canceled. You must either "
    "save or cancel this transaction before exiting.");
const QString kMaintenanceQuestion = QStringLiteral(
    "This will temporarily disable your cellar while maintenance procedures take place. Do "
    "You want to continue??");
const QString kFirstBottle = QStringLiteral("This is the first bottle!");
const QString kLastBottle = QStringLiteral("This is your last bottle!");
const QString kIncompleteYear = QStringLiteral(" You must enter the complete year such as 1992");
const QString kBinFull = QStringLiteral(" you must shorten your bin location description");
const QString kDataError = QStringLiteral("Data error event hit err:");
const QString kReadOnlyCellar = QStringLiteral(
    "This cellar can only be read: the file Wine.mdb is read-only. You can look through your "
    "bottles, but changes to them cannot be saved. To change your cellar, leave Vintrove, "
    "make Wine.mdb writable and start Vintrove again.");
const QString kCellarReplaced = QStringLiteral(
    "Another program has put a new cellar file in place of the one this window showed (a "
    "restore, a compaction or a repair). The window now shows the new cellar; changes not "
    "yet saved could not be kept.");
const QString kMoveAnyway = QStringLiteral(
    "%1\n\nGo on anyway and lose your unsaved changes to this bottle? Choose No to stay on "
    "this bottle with your changes.");
const QString kCloseAnyway = QStringLiteral(
    "%1\n\nClose Vintrove anyway and lose your unsaved changes to this bottle? Choose No to "
    "keep the window open with your changes.");
const QString kEmptyCellarNotice =
    QStringLiteral("Your Vintrove is empty. Please click on new to stock your first bottle.");

// Another program holds the cellar file: it may be free a moment later.
bool isCellarInUse(const db::Error& error) {
    const int result = (error.code - db::ErrSqliteBase) & 0xff;
    return error.code > db::ErrSqliteBase && (result == SQLITE_BUSY || result == SQLITE_LOCKED);
}

// Focus that goes to a message box or a pop-up, or leaves the program, is not a move
// from one box to another: the box neither leaves nor enters.
bool isWindowFocusChange(const QEvent* event) {
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

}  // namespace

MainWindow::MainWindow(const AppContext& context, MainWindowHost* host, QWidget* parent)
    : QMainWindow(parent), context_(context), host_(host), Data1(data::cellarCatalog()) {
    setObjectName(QStringLiteral("frmWine"));
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty(kProgramFormProperty, true);
    reportEngine_ = std::make_unique<reportengine::CellarReportEngine>(
        context_.prompter, context_.locale,
        [clock = context_.clock] { return clock ? clock->today() : QDate::currentDate(); });
    reportEngine_->setCellarFolder(context_.folder.path());
    buildWindow();
    bindFields();
    wireButtons();
    installEntryRules();
    Timer1.setInterval(2000);
    connect(&Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
        if (window && window != windowHandle()) previousFocusWindow_ = window;
    });
}

MainWindow::~MainWindow() {
    delete frmFind;  // they work on Data1, which goes with this window
    delete frmSort;
    delete frmList;
    // Report dialogs use the report engine, which goes with this window.
    qDeleteAll(findChildren<reports::ReportDialog*>());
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

    SSCommand1 = addButton(backdrop, QStringLiteral("SSCommand1"), kEmptyCellarNotice, QString(),
                           twipsRect(600, 1800, 8280, 2880));
    SSCommand1->setFont(platform::designFont(27.75, true));
    SSCommand1->hide();

    const QSize design = platform::twipsSize(kDesignWidth, kDesignHeight - kMenuBarTwips);
    backdrop->setMinimumSize(1, 1);
    resize(design.width(), design.height() + menuBar()->sizeHint().height());
    resizer_ = new platform::ProportionalResizer(backdrop, design);
}

platform::SSCommand* MainWindow::addButton(QWidget* frame, const QString& name,
                                           const QString& caption, const QString& toolTip,
                                           QRect geometry) {
    auto button = new platform::SSCommand(caption, frame);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setFont(platform::designFont(kButtonPoints, true));
    button->setGeometry(geometry);
    button->setWaveFile(context_.folder.file(data::kButtonSound));
    button->setSoundPlayer(context_.sounds);
    return button;
}

platform::SSFrame* MainWindow::addFrame(const QString& name, QRect geometry) {
    auto frame = new platform::SSFrame(centralWidget());
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    return frame;
}

// The three frames of entry fields: each box with its caption panel in front of it.
void MainWindow::buildEntryFrames() {
    SSFrame7 = addFrame(QStringLiteral("SSFrame7"), twipsRect(90, 60, 6300, 1620));
    SSFrame6 = addFrame(QStringLiteral("SSFrame6"), twipsRect(90, 1740, 9300, 1020));
    SSFrame5 = addFrame(QStringLiteral("SSFrame5"), twipsRect(90, 2820, 9300, 1710));

    txtType = new QComboBox(SSFrame7);
    txtType->setObjectName(QStringLiteral("txtType"));
    txtType->setEditable(true);
    txtType->setInsertPolicy(QComboBox::NoInsert);
    txtType->setCompleter(nullptr);  // the type-ahead of the entry rules completes instead
    txtType->addItems(data::wineTypes());
    txtType->setMaxVisibleItems(12);
    txtType->setEditText(QString());
    txtType->setGeometry(twipsRect(1800, 150, 4320, kRowHeight));

    struct LineBox {
        QLineEdit** box;
        const char* name;
        QWidget* frame;
        int left, top, width, maxLength;
    };
    const LineBox lineBoxes[] = {
        {&txtWinery, "txtWinery", SSFrame7, 1800, 510, 4320, 255},
        {&TxtVintage, "TxtVintage", SSFrame7, 1800, 870, 900, 4},
        {&txtAppelation, "txtAppelation", SSFrame7, 1800, 1230, 4320, 255},
        {&txtPOP, "txtPOP", SSFrame6, 1800, 150, 3300, 255},
        {&txtPDate, "txtPDate", SSFrame6, 6960, 150, 2220, 0},
        {&txtCost, "txtCost", SSFrame6, 2010, 540, 1080, 0},
        {&txtValue, "txtValue", SSFrame6, 4890, 540, 1080, 0},
        {&TxtInventory, "TxtInventory", SSFrame6, 7860, 540, 1320, 0},
        {&txtLocation, "txtLocation", SSFrame5, 1800, 150, 3300, 255},
        {&txtRating, "txtRating", SSFrame5, 6960, 150, 600, 3},
        {&TxtMature, "TxtMature", SSFrame5, 6960, 570, 900, 4},
    };
    for (const LineBox& line : lineBoxes) {
        *line.box = new QLineEdit(line.frame);
        (*line.box)->setObjectName(QString::fromLatin1(line.name));
        (*line.box)->setGeometry(twipsRect(line.left, line.top, line.width, kRowHeight));
        if (line.maxLength > 0) limitTyping(*line.box, line.maxLength);
    }
    for (int left : {1800, 4680}) {
        auto dollar = new QLabel(QStringLiteral("$"), SSFrame6);
        dollar->setGeometry(twipsRect(left, 540, 180, kRowHeight));
        dollar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    txtNotes = new QPlainTextEdit(SSFrame5);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setTabChangesFocus(true);
    txtNotes->setGeometry(twipsRect(1800, 570, 3300, 1020));

    txtBin = new LimitedTextEdit(SSFrame5);
    txtBin->setObjectName(QStringLiteral("txtBin"));
    txtBin->setMaxLength(20);
    txtBin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtBin->setGeometry(twipsRect(6960, 990, 2220, 600));

    buildCaptionPanels();
}

void MainWindow::buildCaptionPanels() {
    struct Caption {
        QWidget* box;
        const char* name;
        const char* caption;
        const char* toolTip;
        int left, top, width;
    };
    const Caption captions[] = {
        {txtType, "label1", "Type of Wine", "What type of wine is this bottle?", 120, 150, 1620},
        {txtWinery, "Label2", "Winery", "Which winery produced this bottle?", 120, 510, 1620},
        {TxtVintage, "Label3", "Vintage", "What year was this bottle made", 120, 870, 1620},
        {txtAppelation, "Label4", "Appelation", "What special appelation or region", 120, 1230,
         1620},
        {txtPOP, "LABEL7", "Place Purchased", "Where did you but this bottle?", 120, 150, 1620},
        {txtPDate, "Label5", "Purchase Date", "When did you buy this bottle?", 5280, 150, 1620},
        {txtCost, "Label6", "Cost Per Bottle", "How much did this bottle cost?", 120, 540, 1620},
        {txtValue, "label15", "Bottle Value :", "What is this bottle worth today?", 3240, 540,
         1380},
        {TxtInventory, "Label8", "Bottles On Hand", "How many bottles do you have?", 6180, 540,
         1620},
        {txtLocation, "Label11", "First Tasted At :", "Where did you first enjoy this wine", 120,
         150, 1620},
        {txtNotes, "Label13", "Notes", "Any special information?", 120, 570, 1620},
        {txtRating, "label12", "Rating", "How do you rate this bottle on a scale of 1-100", 5280,
         150, 1620},
        {TxtMature, "Label10", "Best Enjoyed In :", "When will this bottle be ready to drink", 5280,
         570, 1620},
        {txtBin, "label16", "Cellar Location", "Where do you have this bottle stored?", 5280, 990,
         1620},
    };
    for (const Caption& entry : captions) {
        auto panel =
            new platform::SSPanel(QString::fromLatin1(entry.caption), entry.box->parentWidget());
        panel->setObjectName(QString::fromLatin1(entry.name));
        panel->setToolTip(QString::fromLatin1(entry.toolTip));
        panel->setFont(platform::designFont(kFieldPoints));
        panel->setGeometry(twipsRect(entry.left, entry.top, entry.width, kRowHeight));
        captionOf_.insert(entry.box, panel);
    }
}

void MainWindow::buildMaturityPanel() {
    lblAge = new platform::SSPanel(QStringLiteral("Age"), centralWidget());
    lblAge->setObjectName(QStringLiteral("lblAge"));
    lblAge->setGeometry(twipsRect(6480, 60, 2910, 1620));
    lblAge->setFont(platform::designFont(11.25, true));
    lblAge->setWordWrap(true);
}

void MainWindow::buildValueLine() {
    QWidget* backdrop = centralWidget();
    Label9 = new platform::SSPanel(QStringLiteral("Bottle  Inventory Value"), backdrop);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(platform::designFont(kFieldPoints, true));
    Label9->setGeometry(twipsRect(90, 4590, 2460, kRowHeight));

    Label21 = new QLabel(QStringLiteral("$"), backdrop);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label21->setFont(platform::designFont(kFieldPoints, true));
    Label21->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label21->setGeometry(twipsRect(2580, 4590, 180, kRowHeight));

    // The amount before any bottle with a stock and a value has been shown.
    Label14 = new QLabel(
        data::inventoryAmountText(QStringLiteral("0"), QStringLiteral("0"), context_.locale)
            .value_or(QString()),
        backdrop);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setFont(platform::designFont(kFieldPoints, true));
    Label14->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label14->setGeometry(twipsRect(2790, 4590, 2400, kRowHeight));

    Label17 = new QLabel(backdrop);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->hide();
    Label18 = new QLabel(backdrop);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->hide();
}

void MainWindow::buildButtonBar() {
    struct ButtonSpec {
        platform::SSCommand** button;
        const char* name;
        const char* caption;
        const char* toolTip;
    };
    const std::vector<std::vector<ButtonSpec>> frames = {
        {{&cmdExit, "cmdExit", "Exit", "Exit Vintrove"}},
        {{&cmdNew, "cmdNew", "New", "Add a new bottle to your cellar"},
         {&cmdSave, "cmdSave", "Save", ""},
         {&cmdCancel, "cmdCancel", "Cancel", ""}},
        {{&cmdBack, "cmdBack", "Previous", "Move to the previous bottle"},
         {&cmdForward, "cmdForward", "Next", "Move to next bottle"},
         {&cmdFind, "cmdFind", "Find", "Find a bottle"},
         {&cmdRefresh, "cmdRefresh", "Refresh Data",
          "Refresh database after finding specific bottles"}},
        {{&cmdPrint, "cmdPrint", "Reports", "Print reports on your cellar"},
         {&cmdDelete, "cmdDelete", "Delete Record", "Delete A Bottle"}},
    };
    constexpr int buttonWidth = 780, step = 810, gap = 150, pad = 90, top = 5070;
    int left = 285;
    int frameIndex = 0;
    for (const auto& buttons : frames) {
        const int width = pad + int(buttons.size()) * step;
        auto frame = new platform::SSFrame(centralWidget());
        frame->setObjectName(QStringLiteral("ButtonFrame%1").arg(++frameIndex));
        frame->setGeometry(twipsRect(left, top, width, 810));
        for (size_t i = 0; i < buttons.size(); ++i) {
            *buttons[i].button = addButton(frame, QString::fromLatin1(buttons[i].name),
                                           QString::fromLatin1(buttons[i].caption),
                                           QString::fromLatin1(buttons[i].toolTip),
                                           twipsRect(pad + int(i) * step, 105, buttonWidth, 600));
            (*buttons[i].button)->setHoverHighlight(*buttons[i].button != cmdRefresh);
        }
        left += width + gap;
    }
}

void MainWindow::buildMenus() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuSummary = mnuFile->addAction(QStringLiteral("&Cellar Summary"));
    mnuSummary->setObjectName(QStringLiteral("mnuSummary"));
    mnuCharts = mnuFile->addAction(QStringLiteral("Cellar C&harts..."));
    mnuCharts->setObjectName(QStringLiteral("mnuCharts"));
    mnuExport = mnuFile->addAction(QStringLiteral("Ex&port Bottles..."));
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    mnuImport = mnuFile->addAction(QStringLiteral("&Import Bottles..."));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    mnuExit = mnuFile->addAction(QStringLiteral("&Exit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));

    mnuSort = menuBar()->addMenu(QStringLiteral("&Sort"));
    mnuSort->setObjectName(QStringLiteral("mnuSort"));
    mnuView = mnuSort->addAction(QStringLiteral("&Cellar View Options"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewPref = mnuSort->addAction(QStringLiteral("Show This View Every Time I Visit My Cellar"));
    mnuViewPref->setObjectName(QStringLiteral("mnuViewPref"));
    mnuViewPref->setCheckable(true);
    mnuViewPref->setChecked(true);
    mnuList = mnuSort->addAction(QStringLiteral("&Bottle List"));
    mnuList->setObjectName(QStringLiteral("mnuList"));
    mnuList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));

    mnuMaintenance = menuBar()->addMenu(QStringLiteral("Maintenance"));
    mnuMaintenance->setObjectName(QStringLiteral("mnuMaintenance"));
    mnuDatabase = mnuMaintenance->addAction(QStringLiteral("Database"));
    mnuDatabase->setObjectName(QStringLiteral("mnuDatabase"));

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QMenu* helpSubmenu = mnuHelp->addMenu(QStringLiteral("&Help"));
    helpSubmenu->setObjectName(QStringLiteral("mnuHelpSub"));
    mnuHelpContents = helpSubmenu->addAction(QStringLiteral("Help Contents"));
    mnuHelpContents->setObjectName(QStringLiteral("mnuHelpContents"));
    mnuSearchHelp = helpSubmenu->addAction(QStringLiteral("Search Help"));
    mnuSearchHelp->setObjectName(QStringLiteral("mnuSearchHelp"));
    mnuAbout = mnuHelp->addAction(QStringLiteral("&About"));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));

    // Twenty-three blanks push the status entry to the right of the menus.
    mnuSpacer = menuBar()->addAction(QString(23, QLatin1Char(' ')));
    mnuSpacer->setObjectName(QStringLiteral("mnuSpacer"));
    mnuSpacer->setEnabled(false);
    mnuCount = menuBar()->addAction(QStringLiteral("Count"));
    mnuCount->setObjectName(QStringLiteral("mnuCount"));

    menuBar()->setFont(platform::designFont(kFieldPoints));
    connect(mnuExit, &QAction::triggered, this, &MainWindow::askToLeave);
    connect(mnuView, &QAction::triggered, this, &MainWindow::mnuView_Click);
    connect(mnuViewPref, &QAction::triggered, this, &MainWindow::mnuViewPref_Click);
    connect(mnuList, &QAction::triggered, this, &MainWindow::mnuList_Click);
    // The first and the last bottle of the view from the keyboard.
    for (const bool last : {false, true}) {
        auto* key = new QAction(this);
        key->setObjectName(last ? QStringLiteral("keyLastBottle")
                                : QStringLiteral("keyFirstBottle"));
        key->setShortcut(QKeySequence(Qt::CTRL | (last ? Qt::Key_End : Qt::Key_Home)));
        addAction(key);
        connect(key, &QAction::triggered, this, [this, last] { moveToEndOfView(last); });
    }
    connect(mnuDatabase, &QAction::triggered, this, &MainWindow::mnuDatabase_Click);
    connect(mnuSummary, &QAction::triggered, this, &MainWindow::mnuSum_Click);
    connect(mnuCharts, &QAction::triggered, this, &MainWindow::mnuCharts_Click);
    connect(mnuExport, &QAction::triggered, this, &MainWindow::mnuExport_Click);
    connect(mnuImport, &QAction::triggered, this, &MainWindow::mnuImport_Click);
    connect(mnuAbout, &QAction::triggered, this, &MainWindow::mnuAbout_Click);
    connect(mnuHelpContents, &QAction::triggered, this, [this] { context_.help->showContents(); });
    connect(mnuSearchHelp, &QAction::triggered, this, [this] { context_.help->showSearch(); });
}

void MainWindow::bindFields() {
    entryFields_.push_back(std::make_unique<ComboField>(QStringLiteral("Type"), txtType));
    entryFields_.push_back(std::make_unique<LineEditField>(QStringLiteral("Winery"), txtWinery));
    entryFields_.push_back(std::make_unique<LineEditField>(QStringLiteral("Year"), TxtVintage));
    entryFields_.push_back(
        std::make_unique<LineEditField>(QStringLiteral("Appelation"), txtAppelation));
    entryFields_.push_back(
        std::make_unique<DateField>(QStringLiteral("PDate"), txtPDate, context_.locale));
    entryFields_.push_back(
        std::make_unique<LineEditField>(QStringLiteral("PurchasePlace"), txtPOP));
    entryFields_.push_back(
        std::make_unique<NumberField>(QStringLiteral("Stock"), TxtInventory, context_.locale));
    entryFields_.push_back(std::make_unique<LineEditField>(QStringLiteral("Mature"), TxtMature));
    entryFields_.push_back(
        std::make_unique<LineEditField>(QStringLiteral("TasteLocation"), txtLocation));
    entryFields_.push_back(
        std::make_unique<NumberField>(QStringLiteral("Rating"), txtRating, context_.locale));
    entryFields_.push_back(std::make_unique<PlainTextField>(QStringLiteral("Comments"), txtNotes));
    entryFields_.push_back(std::make_unique<PlainTextField>(QStringLiteral("Cellar"), txtBin));
    entryFields_.push_back(
        std::make_unique<NumberField>(QStringLiteral("Cost"), txtCost, context_.locale));
    entryFields_.push_back(
        std::make_unique<NumberField>(QStringLiteral("value"), txtValue, context_.locale));
    const QList<QObject*> boxes = {txtType,  txtWinery,    TxtVintage, txtAppelation, txtPDate,
                                   txtPOP,   TxtInventory, TxtMature,  txtLocation,   txtRating,
                                   txtNotes, txtBin,       txtCost,    txtValue};
    for (size_t i = 0; i < entryFields_.size(); ++i) {
        fieldOf_.insert(boxes[qsizetype(i)], entryFields_[i].get());
        Data1.bind(entryFields_[i].get());
    }
    totalCostField_ = std::make_unique<LabelField>(QStringLiteral("TotalCost"), Label17);
    totalValueField_ = std::make_unique<LabelField>(QStringLiteral("TotalValue"), Label18);
    Data1.bind(totalCostField_.get());
    Data1.bind(totalValueField_.get());

    Data1.onValidate = [this] { Data1_Validate(); };
    Data1.onReposition = [this] { Data1_Reposition(); };
    Data1.onError = [this](const db::Error& error, bool& suppress) {
        Data1_Error(error, suppress);
    };
    Data1.onWriteFailed = [this](const db::Error& error) { return Data1_WriteFailed(error); };
    Data1.onViewChanged = [this] {
        if (frmList) frmList->viewChanged();
    };
    for (const auto& field : entryFields_) field->onEdited = [this] { entryFieldEdited(); };
}

void MainWindow::wireButtons() {
    connect(cmdExit, &QPushButton::clicked, this, &MainWindow::cmdExit_Click);
    connect(cmdNew, &QPushButton::clicked, this, &MainWindow::cmdNew_Click);
    connect(cmdSave, &QPushButton::clicked, this, &MainWindow::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &MainWindow::cmdCancel_Click);
    connect(cmdBack, &QPushButton::clicked, this, &MainWindow::cmdBack_Click);
    connect(cmdForward, &QPushButton::clicked, this, &MainWindow::cmdForward_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &MainWindow::cmdDelete_Click);
    connect(cmdFind, &QPushButton::clicked, this, &MainWindow::cmdFind_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &MainWindow::cmdRefresh_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &MainWindow::cmdPrint_Click);
    for (QWidget* widget :
         {centralWidget(), static_cast<QWidget*>(SSFrame5), static_cast<QWidget*>(SSFrame6),
          static_cast<QWidget*>(SSFrame7), static_cast<QWidget*>(lblAge)}) {
        widget->installEventFilter(this);
    }
}

// ---- Loading, activation and closing --------------------------------------------------

void MainWindow::load() {
    host_->showSplash();
    show();
    const QString helpFile = context_.folder.file(data::kHelpFile);
    InitHelp(*context_.help, this, helpFile);
    context_.help->setHelpFile(helpFile);

    Data1.setDatabaseName(context_.folder.file(data::kDatabaseFile));
    readDefaultView();
    openView();

    setWindowTitle(QStringLiteral("Quillmoor Vintrove"));
    cmdSave->setEnabled(false);
    cmdCancel->setEnabled(false);
    unsetCursor();
    host_->closeMaintenanceWindow();
    Timer1.start();
    activate();
    // The bottle list comes back with the window it was left open with.
    if (browse::BottleListWindow::wasLeftOpen(context_.folder.file(data::kSettingsFile))) {
        mnuList_Click();
    }
}

// Steps 6 and 7 of the load: the check mark and the view from the settings file. A file
// under that name that cannot be used is told about once per load; the defaults then apply.
void MainWindow::readDefaultView() {
    const QString settings = context_.folder.file(data::kSettingsFile);
    if (const std::optional<QString> problem = data::settingsFileProblem(settings)) {
        context_.prompter->ask(*problem, Buttons::Ok, Icon::Exclamation);
    }
    mnuViewPref->setChecked(data::Settings(settings).flag(data::keys::kShowSavedView));
    savedView_ = data::Settings(settings).text(data::keys::kSavedView);
    Data1.setRecordSource(find::defaultView(savedView_, mnuViewPref->isChecked()));
}

// Makes the cellar on the first start and opens the view. A saved view that does not read
// falls back to the default view once it is reported.
void MainWindow::openView() {
    // The earlier program's cellar is offered a conversion before it meets the data error,
    // which then says how to convert it later.
    if (OfferJetConversion(context_.folder.path(), *context_.prompter) == JetOffer::Declined) {
        openingAdvice_ = jetConversionLater(context_.folder.path());
    }
    openCellarView();
    openingAdvice_.clear();
}

void MainWindow::openCellarView() {
    const db::Result<bool> created = data::createCellarOnFirstStart(context_.folder.path());
    if (!created) {
        bool suppress = true;
        Data1_Error(created.error(), suppress);
        return;  // one message is enough: the view stays empty and the cellar closed
    }
    indexOlderCellar();
    // A cellar another program holds is offered again until it opens or the user cancels.
    openingView_ = true;
    do {
        retryOpening_ = false;
        (void)find::showView(Data1, Data1.recordSource());
    } while (retryOpening_);
    openingView_ = false;
}

// A cellar of an older version gets the indexes of a new one before its first view, with
// the hourglass while a large one is indexed. One that cannot be indexed (read-only, locked,
// damaged, or a disk full) opens as it is: Refresh reports what keeps it from opening.
void MainWindow::indexOlderCellar() {
    bool hourglass = false;
    (void)data::addMissingIndexes(Data1.databaseName(), [&hourglass] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        hourglass = true;
    });
    if (hourglass) QApplication::restoreOverrideCursor();
}

void MainWindow::activate() {
    if (layout_ == Layout::NewBottle) return;  // a move now would store the bottle half-typed
    const int count = Data1.recordCountUpTo(2);
    if (count >= 1) cmdForward->setFocus();
    if (count > 1) {
        (void)Data1.moveLast();
        (void)Data1.moveFirst();
        return;
    }
    if (count == 1) return;
    setLayout(Layout::EmptyCellar);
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
    if (event->type() == QEvent::WindowActivate) showReplacedCellar();
    if (event->type() == QEvent::WindowActivate && cameFromProgramForm()) {
        previousFocusWindow_ = nullptr;
        activate();
    }
    return QMainWindow::event(event);
}

void MainWindow::cmdExit_Click() {
    cmdExit->playWave();
    askToLeave();
}

void MainWindow::askToLeave() {
    if (context_.prompter->askYesNo(kLeaveQuestion, Icon::Question)) close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (layout_ == Layout::NewBottle) {
        context_.prompter->tell(kNewInProgress);
        event->ignore();
        return;
    }
    // The bottle on show is left like any other: its changes are offered for saving.
    closing_ = true;
    const db::Status left = Data1.finish();
    closing_ = false;
    if (left.failed()) {
        event->ignore();
        return;
    }
    QuitHelp(*context_.help);
    closeViewDialogs();
    reports::closeReportDialogs(this);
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
    switch (event->type()) {
        case QEvent::ContextMenu:
            if (opensFileMenu(watched, *static_cast<QContextMenuEvent*>(event))) {
                popUpFileMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            break;
        case QEvent::FocusIn:
            if (!isWindowFocusChange(event)) boxEntered(watched);
            break;
        case QEvent::FocusOut:
            if (!isWindowFocusChange(event)) boxLeft(watched);
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Finding and ordering bottles ----------------------------------------------------

find::DialogContext MainWindow::viewDialogContext() const {
    return {context_.prompter, context_.folder.file(data::kSettingsFile), context_.locale};
}

// A second press shows the dialog that is open, with what the user typed into it.
void MainWindow::cmdFind_Click() {
    cmdFind->playWave();
    if (!frmFind) frmFind = new find::FindDialog(Data1, viewDialogContext(), this);
    showViewDialog(frmFind);
}

void MainWindow::mnuView_Click() {
    if (!frmSort) frmSort = new find::SortDialog(Data1, viewDialogContext(), this);
    showViewDialog(frmSort);
}

// Returning from the dialogs shows the first bottle of the view, as from any window of
// the program.
void MainWindow::showViewDialog(QWidget* dialog) {
    dialog->setProperty(kProgramFormProperty, true);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindow::closeViewDialogs() {
    if (frmFind) frmFind->close();
    if (frmSort) frmSort->close();
    if (frmList) frmList->closeWithOwner();
}

void MainWindow::cmdPrint_Click() {
    cmdPrint->playWave();
    reports::openReportDialog(Data1,
                              reports::ReportContext{context_.folder, context_.prompter,
                                                     reportEngine_.get(), context_.locale},
                              this);
}

// The default view again: the saved view when the menu entry is checked, else the
// built-in order. A hand-edited saved view that does not read is treated as at start-up.
void MainWindow::cmdRefresh_Click() {
    cmdRefresh->playWave();
    savedView_ =
        data::Settings(context_.folder.file(data::kSettingsFile)).text(data::keys::kSavedView);
    if (!find::readyToChangeView(Data1, *context_.prompter)) return;
    (void)find::showView(Data1, find::defaultView(savedView_, mnuViewPref->isChecked()));
}

// The list beside the window; a second opening brings the open list to the front. Like
// the rest of the "&Sort" menu, it waits while the cellar is empty or a bottle is new.
void MainWindow::mnuList_Click() {
    if (layout_ != Layout::Browsing) return;
    if (!frmList) {
        frmList = new browse::BottleListWindow(
            Data1,
            {context_.prompter, this, context_.folder.file(data::kSettingsFile), context_.locale},
            this);
    }
    frmList->open();
}

// A click on a column of the list: that column's order as the view options build it,
// shown at once but not kept as the saved view.
bool MainWindow::orderViewBy(const QString& column, bool descending) {
    if (!find::readyToChangeView(Data1, *context_.prompter)) return false;
    (void)find::showView(Data1, find::viewQuery({{column, descending}}));
    return true;
}

// The check mark is kept at once; the view on screen stays as it is.
void MainWindow::mnuViewPref_Click() {
    data::Settings(context_.folder.file(data::kSettingsFile))
        .setFlag(data::keys::kShowSavedView, mnuViewPref->isChecked());
}

// ---- The summary and About windows --------------------------------------------------

// Both close as soon as the main window takes the focus back, which then shows the first
// bottle of its view, as on returning from any window of the program.
void MainWindow::mnuSum_Click() {
    extras::SummaryWindow* summary =
        extras::loadCellarSummary(Data1, {context_.prompter, context_.locale}, this);
    if (!summary) return;
    summary->setProperty(kProgramFormProperty, true);
    summary->showCentred();
}

// The charts show the whole cellar as the file holds it, whatever the view; opening them
// again brings the open window forward with the figures read afresh.
void MainWindow::mnuCharts_Click() {
    if (!cellarIsOpen()) return;
    if (auto* open = qobject_cast<charts::ChartsWindow*>(frmCharts.data())) {
        open->refresh();
    } else {
        frmCharts = new charts::ChartsWindow(
            {context_.folder.file(data::kDatabaseFile), context_.folder.file(data::kSettingsFile),
             context_.clock, context_.prompter, context_.locale},
            this);
    }
    showViewDialog(frmCharts);
}

// Without an open cellar (the earlier program's cellar left unconverted, a missing one) the
// charts and the import have nothing to read or add to: that is said before their window
// opens, not after the user has filled it in.
bool MainWindow::cellarIsOpen() {
    if (Data1.isOpen()) return true;
    context_.prompter->tell(db::notOpenError().message);
    return false;
}

// The bottle on show is left first, its changes offered for saving, so that what is
// exported or shown afterwards is what the cellar holds.
void MainWindow::mnuExport_Click() {
    if (!find::readyToChangeView(Data1, *context_.prompter)) return;
    exchange::ExportDialog dialog(Data1.database(), Data1.recordSource(), *context_.prompter, this);
    dialog.exec();
}

// Afterwards the view is read again, so that the new bottles are there to browse.
void MainWindow::mnuImport_Click() {
    if (!cellarIsOpen()) return;
    if (!find::readyToChangeView(Data1, *context_.prompter)) return;
    exchange::ImportDialog dialog(Data1.database(), *context_.prompter, this);
    if (dialog.exec() != QDialog::Accepted) return;
    (void)find::showView(Data1, Data1.recordSource());
    setLayout(Data1.recordCountUpTo(1) > 0 ? Layout::Browsing : Layout::EmptyCellar);
}

void MainWindow::mnuAbout_Click() {
    auto* about = new extras::AboutWindow(context_.folder, context_.sounds, this);
    about->setProperty(kProgramFormProperty, true);
    about->load();
}

// F1 shows the topic of the control or menu in use, else that of the window (20).
void MainWindow::setHelpContexts() {
    const std::pair<QObject*, int> numbers[] = {
        {mnuFile, 310},   {mnuSort, 320},    {mnuHelp, 340}, {cmdExit, 310},    {cmdNew, 570},
        {cmdSave, 580},   {cmdCancel, 590},  {cmdBack, 600}, {cmdForward, 600}, {cmdPrint, 610},
        {cmdDelete, 620}, {cmdRefresh, 650}, {cmdFind, 370}};
    for (const auto& [element, number] : numbers) {
        element->setProperty(platform::kHelpContextProperty, number);
    }
}

// ---- Browsing and display -------------------------------------------------------------

void MainWindow::cmdBack_Click() {
    cmdBack->playWave();
    if (Data1.recordCountUpTo(1) == 0) return;
    if (!Data1.bof()) (void)Data1.movePrevious();
    if (Data1.bof()) {
        (void)Data1.moveFirst();
        context_.prompter->tell(kFirstBottle);
    }
}

void MainWindow::cmdForward_Click() {
    cmdForward->playWave();
    if (Data1.recordCountUpTo(1) == 0) return;
    if (!Data1.eof()) (void)Data1.moveNext();
    if (Data1.eof()) {
        (void)Data1.moveLast();
        context_.prompter->tell(kLastBottle);
    }
}

void MainWindow::Data1_Reposition() {
    const QScopedValueRollback<bool> showing(showingBottle_, true);
    showStatusLine();
    showMaturityAdvice();
    // A bottle without a value is worth what it cost; this counts as a change.
    const QString worth = data::bottleValue(txtValue->text(), txtCost->text());
    if (worth != txtValue->text()) txtValue->setText(worth);
    showAmountAndTotals();
    if (frmList) frmList->followCurrentBottle();
}

// Ctrl+Home and Ctrl+End: the moves "Previous" and "Next" make at the ends of the view.
void MainWindow::moveToEndOfView(bool last) {
    if (layout_ == Layout::NewBottle || Data1.recordCountUpTo(1) == 0) return;
    if (last) {
        (void)Data1.moveLast();
    } else {
        (void)Data1.moveFirst();
    }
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

void MainWindow::Data1_Error(const db::Error& error, bool& suppress) {
    suppress = true;
    if (openingView_ && isCellarInUse(error)) {
        retryOpening_ = context_.prompter->ask(kDataError + error.message, Buttons::RetryCancel,
                                               Icon::Exclamation) == Answer::Retry;
        return;
    }
    const QString advice = openingAdvice_.isEmpty() ? QString() : QLatin1Char(' ') + openingAdvice_;
    context_.prompter->tell(kDataError + error.message + advice);
}

// A bottle whose changes cannot be written is never a dead end: the user may let the
// changes go and carry on, or stay with them. A new bottle stays to be saved again or
// cancelled.
bool MainWindow::Data1_WriteFailed(const db::Error& error) {
    // Only the totals were due: they are worked out again whenever the bottle is shown.
    if (!anyEntryFieldChanged()) return true;
    if (Data1.isAdding()) {
        context_.prompter->tell(kDataError + error.message);
        return false;
    }
    const QString& question = closing_ ? kCloseAnyway : kMoveAnyway;
    return context_.prompter->ask(question.arg(error.message), Buttons::YesNoDefaultNo,
                                  Icon::Exclamation) == Answer::Yes;
}

// Another program (a restore or a compaction run beside the window) may have put a new
// file in the cellar's place: this window's connection still reads the old one, which no
// longer bears the name and takes no writes. The window says so and shows the new file.
bool MainWindow::showReplacedCellar() {
    if (showingBottle_ || layout_ == Layout::NewBottle || !Data1.database().fileWasReplaced()) {
        return false;
    }
    context_.prompter->tell(kCellarReplaced);
    Data1.close();
    readOnlyTold_ = false;
    (void)find::showView(Data1, Data1.recordSource());
    return true;
}

// The first edit of a read-only cellar says, once, that it cannot be kept.
void MainWindow::entryFieldEdited() {
    if (showingBottle_ || showReplacedCellar()) return;
    if (readOnlyTold_ || !Data1.isReadOnly()) return;
    readOnlyTold_ = true;
    context_.prompter->tell(kReadOnlyCellar);
}

bool MainWindow::refusedAsReadOnly() {
    if (showReplacedCellar()) return true;
    if (!Data1.isReadOnly()) return false;
    context_.prompter->tell(kReadOnlyCellar);
    return true;
}

// ---- Editing --------------------------------------------------------------------------

void MainWindow::setBrowsingControlsEnabled(bool enabled) {
    for (platform::SSCommand* button :
         {cmdBack, cmdForward, cmdFind, cmdRefresh, cmdPrint, cmdDelete}) {
        button->setEnabled(enabled);
    }
}

void MainWindow::setLayout(Layout layout) {
    layout_ = layout;
    const bool browsing = layout == Layout::Browsing;
    const bool empty = layout == Layout::EmptyCellar;
    const bool adding = layout == Layout::NewBottle;

    for (QWidget* frame : {SSFrame5, SSFrame6, SSFrame7}) frame->setVisible(!empty);
    for (QWidget* part : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label21),
                          static_cast<QWidget*>(Label14)}) {
        part->setVisible(browsing);
    }
    cmdNew->setEnabled(!adding);
    cmdSave->setEnabled(adding);
    cmdCancel->setEnabled(adding);
    cmdExit->setEnabled(!adding);
    setBrowsingControlsEnabled(browsing);

    // In the new-bottle layout hidden menus stay hidden.
    for (QAction* menu : {mnuSort->menuAction(), mnuSummary}) {
        if (!adding) menu->setVisible(browsing);
        menu->setEnabled(browsing);
    }
    // Maintenance stays within reach with an empty view too: a cellar that is missing or
    // cannot be read is mended by restoring its backup from there.
    mnuMaintenance->menuAction()->setVisible(true);
    mnuMaintenance->menuAction()->setEnabled(!adding);
    mnuExport->setEnabled(browsing);
    mnuImport->setEnabled(!adding);
    mnuExit->setEnabled(!adding);
    mnuAbout->setEnabled(!adding);
    mnuCharts->setEnabled(!adding);
    mnuCount->setVisible(browsing);
    SSCommand1->setVisible(empty);
    if (frmList) frmList->setEnabled(!adding);

    if (browsing) cmdForward->setFocus();
    if (empty) cmdNew->setFocus();
    if (adding) txtType->setFocus();
}

void MainWindow::cmdNew_Click() {
    cmdNew->playWave();
    if (refusedAsReadOnly()) return;
    const Layout before = layout_;
    setLayout(Layout::NewBottle);
    if (Data1.recordCountUpTo(1) >= 1) {
        rememberedBottle_ = Data1.bookmark();
        // The user chose to stay on a bottle whose changes could not be written.
        if (Data1.moveLast().failed()) {
            setLayout(before);
            return;
        }
    }
    // A bottle that could not be left (its write failed) stays on show as it was.
    if (Data1.addNew().failed()) {
        setLayout(before);
        return;
    }
    txtType->setFocus();
}

bool MainWindow::allEntryFieldsEmpty() const {
    return std::all_of(entryFields_.begin(), entryFields_.end(),
                       [](const auto& field) { return field->text().isEmpty(); });
}

void MainWindow::emptyEntryFields() {
    for (const auto& field : entryFields_) field->setText(QString());
}

void MainWindow::fillInNewBottle() {
    if (txtCost->text().isEmpty()) txtCost->setText(QStringLiteral("0"));
    if (TxtInventory->text().isEmpty()) TxtInventory->setText(QStringLiteral("0"));
    if (txtValue->text().isEmpty()) txtValue->setText(txtCost->text());
    // Stored with the bottle, so that the summary and the list count it at once.
    workOutTotals();
}

// An abandoned new bottle is dropped for good: no later move or New can store it.
void MainWindow::abandonNewBottle() {
    emptyEntryFields();
    Data1.cancelUpdate();
}

void MainWindow::returnToRememberedBottle() {
    if (rememberedBottle_ && Data1.setBookmark(*rememberedBottle_).succeeded()) return;
    (void)Data1.moveFirst();
}

void MainWindow::cmdSave_Click() {
    cmdSave->playWave();
    const int count = Data1.recordCountUpTo(2);
    if (allEntryFieldsEmpty() && !context_.prompter->askYesNo(kEmptyBottleQuestion)) {
        abandonNewBottle();
        if (count >= 1) returnToRememberedBottle();
        setLayout(count >= 1 ? Layout::Browsing : Layout::EmptyCellar);
        return;
    }
    fillInNewBottle();
    if (count >= 1) {
        if (Data1.commit().failed()) return;  // reported; the bottle stays on screen to try again
        setLayout(Layout::Browsing);
        (void)Data1.setBookmark(*Data1.lastModified());
        return;
    }
    // Leaving the new bottle stores it; the first bottle of the view is then that one.
    if (Data1.addNew().failed()) return;
    (void)Data1.moveFirst();
    setLayout(Layout::Browsing);
}

void MainWindow::cmdCancel_Click() {
    cmdCancel->playWave();
    const int count = Data1.recordCountUpTo(2);
    abandonNewBottle();
    if (count >= 1) returnToRememberedBottle();
    setLayout(count >= 1 ? Layout::Browsing : Layout::EmptyCellar);
}

void MainWindow::cmdDelete_Click() {
    cmdDelete->playWave();
    const int count = Data1.recordCountUpTo(2);
    if (count == 0) {
        context_.prompter->tell(kNothingToDelete);
        return;
    }
    if (refusedAsReadOnly()) return;
    if (!context_.prompter->askYesNo(kDeleteQuestion)) return;
    if (Data1.deleteCurrent().failed()) return;
    (void)Data1.moveFirst();
    if (count == 1) setLayout(Layout::EmptyCellar);
}

bool MainWindow::anyEntryFieldChanged() const {
    return std::any_of(entryFields_.begin(), entryFields_.end(),
                       [](const auto& field) { return field->isChanged(); });
}

void MainWindow::Data1_Validate() {
    if (Data1.recordCountUpTo(1) == 0) return;
    // Nothing can be saved; the first edit said so.
    if (Data1.isReadOnly()) return;
    if (!anyEntryFieldChanged()) return;
    if (context_.prompter->ask(kChangedQuestion, Buttons::YesNo, Icon::None) == Answer::No) {
        // The edits are dropped; the recomputed totals are still written.
        for (const auto& field : entryFields_) field->setChanged(false);
        return;
    }
    WidgetField* rating = fieldOf_.value(txtRating);
    if (txtRating->text().isEmpty() && rating->isChanged()) txtRating->setText(QStringLiteral("0"));
    // The totals shown with the bottle belong to the fields as they were; those written
    // follow the fields as they are written.
    workOutTotals();
}

// ---- Field entry rules ----------------------------------------------------------------

void MainWindow::installEntryRules() {
    keyFilter_ = new platform::CharacterKeyFilter(this);
    const std::pair<QLineEdit*, bool> numericBoxes[] = {{TxtVintage, true},    {TxtMature, false},
                                                        {txtCost, false},      {txtValue, false},
                                                        {TxtInventory, false}, {txtRating, false}};
    for (const auto& [box, firstFree] : numericBoxes) {
        keyFilter_->watch(
            box,
            [this, box = box, firstFree = firstFree](QChar key) {
                return numericKey(box, key, firstFree);
            },
            platform::CharacterKeyFilter::Pastes::AsTyped);
    }
    keyFilter_->watch(txtBin, [this](QChar key) { return binKey(key); });
    keyFilter_->watch(txtType, [this](QChar key) { return typeAheadKey(key); });
    keyFilter_->watch(txtType->lineEdit(), [this](QChar key) { return typeAheadKey(key); });
    for (QObject* box : captionOf_.keys()) box->installEventFilter(this);
    passViewEndKeys();
}

// Ctrl+Home and Ctrl+End go to the ends of the view from every box but the Notes, whose
// lines they move through as in any text.
void MainWindow::passViewEndKeys() {
    auto* viewKeys = new platform::WindowKeysFilter(
        {QKeySequence(Qt::CTRL | Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_End)}, this);
    for (QObject* box : fieldOf_.keys()) {
        if (box != txtNotes) viewKeys->watch(box);
    }
    viewKeys->watch(txtType->lineEdit());
}

bool MainWindow::numericKey(QLineEdit* box, QChar key, bool firstCharacterFree) {
    // Enter, Tab and the other control keys are no part of a number: they pass untested.
    if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
    const auto variation = firstCharacterFree ? data::NumericVariation::FirstCharacterFree
                                              : data::NumericVariation::None;
    if (data::numericKeyVerdict(box->text(), key, variation, context_.locale) ==
        data::KeyVerdict::Take) {
        return true;
    }
    context_.prompter->tell(QString(data::kNumericValueMessage));
    return false;
}

// The warning comes with every key once the box is full; the key itself goes on, so
// that Backspace still deletes and a character is refused by the box's length.
bool MainWindow::binKey(QChar key) {
    // Tab and Shift+Tab only move the focus; Shift+Tab may come as a vertical tab.
    if (key == QLatin1Char('\t') || key == QLatin1Char('\v')) return true;
    if (txtBin->toPlainText().size() >= txtBin->maxLength()) {
        context_.prompter->tell(kBinFull);
        txtBin->setFocus();
    }
    return true;
}

bool MainWindow::typeAheadKey(QChar key) {
    QLineEdit* edit = txtType->lineEdit();
    // The caret of a box with a selection is where the selection starts.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const data::TypeAheadResult result =
        data::typeAhead(data::wineTypes(), edit->text(), caret, key);
    if (!result.completed) return true;
    txtType->setCurrentIndex(txtType->findText(result.text, Qt::MatchFixedString));
    txtType->setEditText(result.text);
    edit->setSelection(
        result.selectionStart,
        std::min(result.selectionLength, int(result.text.size()) - result.selectionStart));
    return false;
}

void MainWindow::boxEntered(QObject* box) {
    platform::SSPanel* caption = captionOf_.value(box);
    if (!caption) return;
    caption->setCaptionColor(QColor(255, 0, 0));
    caption->setEmphasis(1);
}

void MainWindow::boxLeft(QObject* box) {
    platform::SSPanel* caption = captionOf_.value(box);
    if (!caption) return;
    if (box == txtValue) valueLeft();
    caption->setCaptionColor(Qt::black);
    caption->setEmphasis(0);
    if (box == TxtVintage) vintageLeft();
    if (box == txtPDate) purchaseDateLeft();
}

void MainWindow::vintageLeft() {
    const QString year = TxtVintage->text();
    if (year.isEmpty() || year.size() == 4) return;
    context_.prompter->tell(kIncompleteYear);
    TxtVintage->setFocus();
}

void MainWindow::purchaseDateLeft() {
    const QString text = txtPDate->text();
    if (text.isEmpty()) return;
    if (const std::optional<QDate> date = data::readLocaleDate(text, context_.locale)) {
        txtPDate->setText(data::formatShortDate(*date, context_.locale));
        return;
    }
    context_.prompter->tell(text + QString(data::kInvalidDateMessage));
    txtPDate->clear();
    txtPDate->setFocus();
}

void MainWindow::valueLeft() {
    if (txtValue->text().isEmpty()) txtValue->setText(txtCost->text());
}

}  // namespace vt::app
