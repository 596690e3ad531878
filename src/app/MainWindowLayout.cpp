/*
 * Builds every part of the main window in design coordinates and switches them between layouts.
 * buildEntryFrames creates the three frames and their boxes, then calls buildCaptionPanels, which
 * needs those boxes and records each box's panel in captionOf_. The button bar, menus and notice
 * fill the member pointers that setHelpContexts and showLayout later use without null checks, so
 * all the build steps must run before either of them. showLayout also reaches otherWindows_, which
 * must exist by its first call.
 */
#include "app/MainWindowLayout.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>

#include "app/MainWindow.h"
#include "app/OtherWindows.h"
#include "data/BottleFields.h"
#include "data/BottleValue.h"
#include "data/Cellar.h"
#include "data/EntryRules.h"
#include "platform/HelpEngine.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

// The window's parts where the design places them, in twips: the frames of entry fields
// with their boxes and caption panels, the maturity panel, the value line, the button bar,
// the menus and the help topic of each; and which of them each layout shows.
namespace vt::app {

using platform::twipsRect;

// Every button, including the empty-cellar notice, gets the bold button font, the button sound
// from the program folder and the shared sound player. The frame becomes its Qt parent and owns
// it.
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

// Frames hang off the central widget, so it has to be set before this runs; with none, the frame
// would have no parent.
platform::SSFrame* MainWindow::addFrame(const QString& name, QRect geometry) {
    auto frame = new platform::SSFrame(centralWidget());
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    return frame;
}

// The three frames of entry fields: each box with its caption panel in front of it.
void MainWindow::buildEntryFrames() {
    // The frames stack down the window with a 60-twip gap: frame 7 ends at 60 + 1620 = 1680 and
    // frame 6 starts at 1740; frame 6 ends at 2760 and frame 5 starts at 2820.
    SSFrame7 = addFrame(QStringLiteral("SSFrame7"), twipsRect(90, 60, 6300, 1620));
    SSFrame6 = addFrame(QStringLiteral("SSFrame6"), twipsRect(90, 1740, 9300, 1020));
    SSFrame5 = addFrame(QStringLiteral("SSFrame5"), twipsRect(90, 2820, 9300, 1710));

    txtType = new QComboBox(SSFrame7);
    txtType->setObjectName(QStringLiteral("txtType"));
    txtType->setEditable(true);
    // NoInsert keeps typed types out of the list, so the list holds only the known wine types.
    txtType->setInsertPolicy(QComboBox::NoInsert);
    txtType->setCompleter(nullptr);  // the type-ahead of the entry rules completes instead
    txtType->addItems(data::wineTypes());
    txtType->setMaxVisibleItems(12);
    // addItems makes the first type current in an editable box; emptying the edit text leaves a
    // new form with no type chosen.
    txtType->setEditText(QString());
    txtType->setGeometry(twipsRect(1800, 150, 4320, kRowHeight));

    // Each row holds the address of a member pointer, so the loop below both creates a box and
    // stores it in its field.
    struct LineBox {
        QLineEdit** box;
        const char* name;
        QWidget* frame;
        int left, top, width;
    };
    const LineBox lineBoxes[] = {
        {&txtWinery, "txtWinery", SSFrame7, 1800, 510, 4320},
        {&TxtVintage, "TxtVintage", SSFrame7, 1800, 870, 900},
        {&txtAppelation, "txtAppelation", SSFrame7, 1800, 1230, 4320},
        {&txtPOP, "txtPOP", SSFrame6, 1800, 150, 3300},
        {&txtPDate, "txtPDate", SSFrame6, 6960, 150, 2220},
        {&txtCost, "txtCost", SSFrame6, 2010, 540, 1080},
        {&txtValue, "txtValue", SSFrame6, 4890, 540, 1080},
        {&TxtInventory, "TxtInventory", SSFrame6, 7860, 540, 1320},
        {&txtLocation, "txtLocation", SSFrame5, 1800, 150, 3300},
        {&txtRating, "txtRating", SSFrame5, 6960, 150, 600},
        {&TxtMature, "TxtMature", SSFrame5, 6960, 570, 900},
    };
    // All line boxes share kRowHeight; their left and top are relative to the frame that parents
    // them.
    for (const LineBox& line : lineBoxes) {
        *line.box = new QLineEdit(line.frame);
        (*line.box)->setObjectName(QString::fromLatin1(line.name));
        (*line.box)->setGeometry(twipsRect(line.left, line.top, line.width, kRowHeight));
    }
    // The "$" signs are 180 twips wide and right-aligned, ending just before their boxes: 1800 +
    // 180 = 1980 before the cost box at 2010, and 4680 + 180 = 4860 before the value box at 4890.
    for (int left : {1800, 4680}) {
        auto dollar = new QLabel(QStringLiteral("$"), SSFrame6);
        dollar->setGeometry(twipsRect(left, 540, 180, kRowHeight));
        dollar->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    txtNotes = new QPlainTextEdit(SSFrame5);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    // With Tab changing focus, Tab moves on to the next field instead of typing a tab into the
    // notes.
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setTabChangesFocus(true);
    txtNotes->setGeometry(twipsRect(1800, 570, 3300, 1020));

    // The bin box is the one limited editor, with no scroll bar, two rows high (600 twips).
    txtBin = new LimitedTextEdit(SSFrame5);
    txtBin->setObjectName(QStringLiteral("txtBin"));
    txtBin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtBin->setGeometry(twipsRect(6960, 990, 2220, 600));

    // Captions come last because each panel is placed in its box's parent frame.
    buildCaptionPanels();
}

void MainWindow::buildCaptionPanels() {
    struct Caption {
        QWidget* box;
        const char* name;
        // The caption text is looked up by this field name in the bottle field table; the table
        // here supplies only the name, tooltip and place.
        const char* column;  // the field whose caption the panel shows
        const char* toolTip;
        int left, top, width;
    };
    const Caption captions[] = {
        {txtType, "label1", "Type", "What type of wine is this bottle?", 120, 150, 1620},
        {txtWinery, "Label2", "Winery", "Which winery produced this bottle?", 120, 510, 1620},
        {TxtVintage, "Label3", "Year", "What year was this bottle made", 120, 870, 1620},
        {txtAppelation, "Label4", "Appelation", "What special appelation or region", 120, 1230,
         1620},
        {txtPOP, "LABEL7", "PurchasePlace", "Where did you but this bottle?", 120, 150, 1620},
        {txtPDate, "Label5", "PDate", "When did you buy this bottle?", 5280, 150, 1620},
        {txtCost, "Label6", "Cost", "How much did this bottle cost?", 120, 540, 1620},
        {txtValue, "label15", "value", "What is this bottle worth today?", 3240, 540, 1380},
        {TxtInventory, "Label8", "Stock", "How many bottles do you have?", 6180, 540, 1620},
        {txtLocation, "Label11", "TasteLocation", "Where did you first enjoy this wine", 120, 150,
         1620},
        {txtNotes, "Label13", "Comments", "Any special information?", 120, 570, 1620},
        {txtRating, "label12", "Rating", "How do you rate this bottle on a scale of 1-100", 5280,
         150, 1620},
        {TxtMature, "Label10", "Mature", "When will this bottle be ready to drink", 5280, 570,
         1620},
        {txtBin, "label16", "Cellar", "Where do you have this bottle stored?", 5280, 990, 1620},
    };
    for (const Caption& entry : captions) {
        const QString caption = data::findBottleField(QString::fromLatin1(entry.column))->caption;
        // The panel shares its box's frame, so the same left of 120 places a caption at the left
        // edge of whichever frame holds the box.
        auto panel = new platform::SSPanel(caption, entry.box->parentWidget());
        panel->setObjectName(QString::fromLatin1(entry.name));
        panel->setToolTip(QString::fromLatin1(entry.toolTip));
        panel->setFont(platform::designFont(kFieldPoints));
        panel->setGeometry(twipsRect(entry.left, entry.top, entry.width, kRowHeight));
        // Keyed by the box widget, so the panel of any entry field can be found from the field
        // itself.
        captionOf_.insert(entry.box, panel);
    }
}

// The notice is a large button covering the area of the entry frames, built through addButton so
// it looks and sounds like the others. It stays hidden until showLayout shows it for an empty
// cellar.
void MainWindow::buildEmptyCellarNotice(const QString& notice) {
    SSCommand1 = addButton(centralWidget(), QStringLiteral("SSCommand1"), notice, QString(),
                           twipsRect(600, 1800, 8280, 2880));
    SSCommand1->setFont(platform::designFont(27.75, true));
    SSCommand1->hide();
}

void MainWindow::buildMaturityPanel() {
    lblAge = new platform::SSPanel(QStringLiteral("Age"), centralWidget());
    lblAge->setObjectName(QStringLiteral("lblAge"));
    // The maturity panel sits to the right of frame 7 with the same top and height: the frame ends
    // at 90 + 6300 = 6390 and the panel starts at 6480.
    lblAge->setGeometry(twipsRect(6480, 60, 2910, 1620));
    lblAge->setFont(platform::designFont(11.25, true));
    lblAge->setWordWrap(true);
}

void MainWindow::buildValueLine() {
    QWidget* backdrop = centralWidget();
    // The value line runs at top 4590, just below frame 5, which ends at 2820 + 1710 = 4530.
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
    // When the amount text yields no value for a zero stock and zero value, the label starts
    // blank.
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setFont(platform::designFont(kFieldPoints, true));
    Label14->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label14->setGeometry(twipsRect(2790, 4590, 2400, kRowHeight));

    // Labels 17 and 18 get no text or place here and are hidden at once.
    Label17 = new QLabel(backdrop);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->hide();
    Label18 = new QLabel(backdrop);
    Label18->setObjectName(QStringLiteral("Label18"));
    Label18->hide();
}

// Each inner list is one frame of buttons, laid left to right with a 150-twip gap between frames.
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
        // A frame is the padding plus one step per button. From left 285: the Exit frame is 90 +
        // 810 = 900 wide, the next starts at 285 + 900 + 150 = 1335 and is 90 + 3 × 810 = 2520
        // wide, then 4005 with 3330, then 7485 with 1710, ending at 9195.
        const int width = pad + int(buttons.size()) * step;
        auto frame = new platform::SSFrame(centralWidget());
        // The counter is raised before use, so the frames are named ButtonFrame1 to ButtonFrame4.
        frame->setObjectName(QStringLiteral("ButtonFrame%1").arg(++frameIndex));
        frame->setGeometry(twipsRect(left, top, width, 810));
        // Buttons are 780 wide on an 810 step, leaving 30 twips between neighbours.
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

// Menu and action object names match the member names, so each part can be found by name.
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
    // The view preference is a check item that starts checked.
    mnuViewPref->setCheckable(true);
    mnuViewPref->setChecked(true);
    mnuList = mnuSort->addAction(QStringLiteral("&Bottle List"));
    mnuList->setObjectName(QStringLiteral("mnuList"));
    mnuList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuDetails = mnuSort->addAction(QStringLiteral("Bottle &Details"));
    mnuDetails->setObjectName(QStringLiteral("mnuDetails"));
    mnuDetails->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    // The lambda reads otherWindows_ only when Details is triggered, so it need not exist yet
    // while the menus are built.
    connect(mnuDetails, &QAction::triggered, this, [this] { otherWindows_->openDetails(); });

    mnuDrinking = menuBar()->addMenu(QStringLiteral("&Drinking"));
    mnuDrinking->setObjectName(QStringLiteral("mnuDrinking"));
    mnuDrink = mnuDrinking->addAction(QStringLiteral("&Drink a Bottle..."));
    mnuDrink->setObjectName(QStringLiteral("mnuDrink"));
    mnuDrink->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    mnuHistory = mnuDrinking->addAction(QStringLiteral("Drinking &History..."));
    mnuHistory->setObjectName(QStringLiteral("mnuHistory"));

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
    // Count is an action placed straight on the menu bar, not inside a menu.
    mnuCount = menuBar()->addAction(QStringLiteral("Count"));
    mnuCount->setObjectName(QStringLiteral("mnuCount"));

    menuBar()->setFont(platform::designFont(kFieldPoints));
}

// F1 shows the topic of the control or menu in use, else that of the window (20).
void MainWindow::setHelpContexts() {
    // Topics may be shared: Previous and Next both use 600, and Exit shares 310 with the File
    // menu.
    const std::pair<QObject*, int> numbers[] = {
        {mnuFile, 310},  {mnuSort, 320},   {mnuDrinking, 420}, {mnuHelp, 340}, {cmdExit, 310},
        {cmdNew, 570},   {cmdSave, 580},   {cmdCancel, 590},   {cmdBack, 600}, {cmdForward, 600},
        {cmdPrint, 610}, {cmdDelete, 620}, {cmdRefresh, 650},  {cmdFind, 370}};
    // Each number is stored as a property on the control or menu, where the help engine reads it.
    for (const auto& [element, number] : numbers) {
        element->setProperty(platform::kHelpContextProperty, number);
    }
}

// Only the six browsing buttons; New, Save, Cancel and Exit are set by showLayout alone.
void MainWindow::setBrowsingControlsEnabled(bool enabled) {
    for (platform::SSCommand* button :
         {cmdBack, cmdForward, cmdFind, cmdRefresh, cmdPrint, cmdDelete}) {
        button->setEnabled(enabled);
    }
}

// Each flag tests one layout, and the parts below are shown, enabled and focused from those flags.
void MainWindow::showLayout(Layout layout) {
    const bool browsing = layout == Layout::Browsing;
    const bool empty = layout == Layout::EmptyCellar;
    const bool adding = layout == Layout::NewBottle;

    // The entry frames are hidden only for an empty cellar, while the value line shows only when
    // browsing.
    for (QWidget* frame : {SSFrame5, SSFrame6, SSFrame7}) frame->setVisible(!empty);
    for (QWidget* part : {static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label21),
                          static_cast<QWidget*>(Label14)}) {
        part->setVisible(browsing);
    }
    // While adding, only Save and Cancel work; New and Exit come back in every other layout.
    cmdNew->setEnabled(!adding);
    cmdSave->setEnabled(adding);
    cmdCancel->setEnabled(adding);
    cmdExit->setEnabled(!adding);
    setBrowsingControlsEnabled(browsing);

    // In the new-bottle layout hidden menus stay hidden.
    for (QAction* menu : {mnuSort->menuAction(), mnuSummary}) {
        // Outside the new-bottle layout these follow browsing: shown when browsing, hidden for an
        // empty cellar. While adding, only their enabled state changes, so they keep the
        // visibility of the layout before.
        if (!adding) menu->setVisible(browsing);
        menu->setEnabled(browsing);
    }
    // Maintenance stays within reach with an empty view too: a cellar that is missing or
    // cannot be read is mended by restoring its backup from there.
    mnuMaintenance->menuAction()->setVisible(true);
    // The history stays within reach of an empty cellar too; bottles are taken out only of
    // a bottle on show.
    mnuDrinking->menuAction()->setEnabled(!adding);
    // Drinking and exporting need a bottle or view on show, so they work only when browsing.
    mnuDrink->setEnabled(browsing);
    mnuMaintenance->menuAction()->setEnabled(!adding);
    mnuExport->setEnabled(browsing);
    mnuImport->setEnabled(!adding);
    mnuExit->setEnabled(!adding);
    mnuAbout->setEnabled(!adding);
    mnuCharts->setEnabled(!adding);
    // The count shows only when browsing.
    mnuCount->setVisible(browsing);
    SSCommand1->setVisible(empty);
    // Also gates the bottle list window, so otherWindows_ must exist before the first call.
    otherWindows_->enableList(!adding);

    // Focus goes to Next when browsing, to New for an empty cellar and to the type box when adding
    // a bottle.
    if (browsing) cmdForward->setFocus();
    if (empty) cmdNew->setFocus();
    if (adding) txtType->setFocus();
}

}  // namespace vt::app
