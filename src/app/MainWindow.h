#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "app/BoundWidgets.h"
#include "browse/BottleListWindow.h"
#include "db/DataControl.h"
#include "find/DialogContext.h"

class QAction;
class QComboBox;
class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWindow;

namespace vt::find {
class FindDialog;
class SortDialog;
}  // namespace vt::find

namespace vt::reportengine {
class CellarReportEngine;
}

namespace vt::platform {
class CharacterKeyFilter;
class ProportionalResizer;
class SSCommand;
class SSFrame;
class SSPanel;
}  // namespace vt::platform

namespace vt::app {

class MainWindowHost;

// frmWine, the main window: one bottle of the cellar at a time, with the buttons and
// menus that browse, add, change and delete bottles.
class MainWindow : public QMainWindow, private browse::BottleListHost {
    Q_OBJECT

public:
    enum class Layout { Browsing, EmptyCellar, NewBottle };

    MainWindow(const AppContext& context, MainWindowHost* host, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence: binds help and the cellar, opens the view and shows its first
    // bottle.
    void load();
    // Runs each time the window becomes active from another window of the program.
    void activate();

    db::DataControl& dataControl() { return Data1; }
    Layout layout() const { return layout_; }
    // The view last read from the settings file, "" when there is none.
    QString savedView() const { return savedView_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Building the window.
    void buildWindow();
    platform::SSFrame* addFrame(const QString& name, QRect geometry);
    void buildEntryFrames();
    void buildCaptionPanels();
    void buildMaturityPanel();
    void buildValueLine();
    void buildButtonBar();
    void buildMenus();
    void bindFields();
    void wireButtons();
    platform::SSCommand* addButton(QWidget* frame, const QString& name, const QString& caption,
                                   const QString& toolTip, QRect geometry);
    void installEntryRules();
    void passViewEndKeys();

    // Browsing and the display of the current bottle.
    void cmdBack_Click();
    void cmdForward_Click();
    void Data1_Reposition();
    void Data1_Error(const db::Error& error, bool& suppress);
    bool Data1_WriteFailed(const db::Error& error);
    void showStatusLine();
    void showMaturityAdvice();
    void showAmountAndTotals();
    void workOutTotals();
    QString storedNumber(const QLineEdit* box) const;

    // Editing.
    void cmdNew_Click();
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();
    void Data1_Validate();
    bool anyEntryFieldChanged() const;
    void entryFieldEdited();
    bool refusedAsReadOnly();
    bool showReplacedCellar();
    bool allEntryFieldsEmpty() const;
    void emptyEntryFields();
    void fillInNewBottle();
    void abandonNewBottle();
    void returnToRememberedBottle();
    void setLayout(Layout layout);
    void setBrowsingControlsEnabled(bool enabled);

    // Finding and ordering bottles.
    void cmdFind_Click();
    void cmdRefresh_Click();
    void cmdPrint_Click();
    void mnuView_Click();
    void mnuViewPref_Click();
    void mnuList_Click();
    bool orderViewBy(const QString& column, bool descending) override;
    void moveToEndOfView(bool last);
    void closeViewDialogs();
    void showViewDialog(QWidget* dialog);
    find::DialogContext viewDialogContext() const;

    // The summary and About windows, and help.
    void mnuSum_Click();
    void mnuCharts_Click();
    void mnuExport_Click();
    void mnuImport_Click();
    void mnuAbout_Click();
    void setHelpContexts();

    // Leaving.
    void cmdExit_Click();
    void askToLeave();
    void Timer1_Timer();
    void mnuDatabase_Click();
    bool opensFileMenu(QObject* watched, const QContextMenuEvent& event) const;
    void popUpFileMenu(const QPoint& globalPosition);

    // Field entry rules.
    bool numericKey(QLineEdit* box, QChar key, bool firstCharacterFree);
    bool binKey(QChar key);
    bool typeAheadKey(QChar key);
    void boxEntered(QObject* box);
    void boxLeft(QObject* box);
    void vintageLeft();
    void purchaseDateLeft();
    void valueLeft();

    void readDefaultView();
    void openView();
    void indexOlderCellar();
    void openCellarView();
    bool cellarIsOpen();
    bool cameFromProgramForm() const;

    AppContext context_;
    MainWindowHost* host_;
    db::DataControl Data1;
    Layout layout_ = Layout::Browsing;
    QString savedView_;
    std::optional<qint64> rememberedBottle_;
    bool closing_ = false;        // the window is leaving the bottle on show as it closes
    bool showingBottle_ = false;  // the display of a bottle runs; its changes are no edits
    bool readOnlyTold_ = false;   // the user has been told that edits cannot be kept
    bool openingView_ = false;    // the first view of the cellar is being read
    bool retryOpening_ = false;   // the user chose Retry for a cellar another program holds
    QString openingAdvice_;       // added to a data error of the first view: how to mend it

    // Entry fields and their caption panels.
    QComboBox* txtType = nullptr;
    QLineEdit* txtWinery = nullptr;
    QLineEdit* TxtVintage = nullptr;
    QLineEdit* txtAppelation = nullptr;
    QLineEdit* txtPOP = nullptr;
    QLineEdit* txtCost = nullptr;
    QLineEdit* txtValue = nullptr;
    QLineEdit* TxtInventory = nullptr;
    QLineEdit* txtPDate = nullptr;
    QLineEdit* txtLocation = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QLineEdit* txtRating = nullptr;
    QLineEdit* TxtMature = nullptr;
    LimitedTextEdit* txtBin = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;

    platform::SSFrame* SSFrame5 = nullptr;
    platform::SSFrame* SSFrame6 = nullptr;
    platform::SSFrame* SSFrame7 = nullptr;
    platform::SSPanel* lblAge = nullptr;
    platform::SSPanel* Label9 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label14 = nullptr;
    platform::SSCommand* SSCommand1 = nullptr;

    platform::SSCommand* cmdExit = nullptr;
    platform::SSCommand* cmdNew = nullptr;
    platform::SSCommand* cmdSave = nullptr;
    platform::SSCommand* cmdCancel = nullptr;
    platform::SSCommand* cmdBack = nullptr;
    platform::SSCommand* cmdForward = nullptr;
    platform::SSCommand* cmdFind = nullptr;
    platform::SSCommand* cmdRefresh = nullptr;
    platform::SSCommand* cmdPrint = nullptr;
    platform::SSCommand* cmdDelete = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuSort = nullptr;
    QMenu* mnuMaintenance = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuSummary = nullptr;
    QAction* mnuCharts = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuImport = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuView = nullptr;
    QAction* mnuViewPref = nullptr;
    QAction* mnuList = nullptr;
    QAction* mnuDatabase = nullptr;
    QAction* mnuHelpContents = nullptr;
    QAction* mnuSearchHelp = nullptr;
    QAction* mnuAbout = nullptr;
    QAction* mnuSpacer = nullptr;
    QAction* mnuCount = nullptr;

    QTimer Timer1;
    // The fourteen entry fields with their caption panels, in the table's order.
    std::vector<std::unique_ptr<WidgetField>> entryFields_;
    std::unique_ptr<LabelField> totalCostField_;
    std::unique_ptr<LabelField> totalValueField_;
    QHash<QObject*, platform::SSPanel*> captionOf_;
    QHash<QObject*, WidgetField*> fieldOf_;
    platform::CharacterKeyFilter* keyFilter_ = nullptr;
    platform::ProportionalResizer* resizer_ = nullptr;
    QPointer<QWindow> previousFocusWindow_;
    QPointer<find::FindDialog> frmFind;
    QPointer<find::SortDialog> frmSort;
    QPointer<QWidget> frmCharts;
    QPointer<browse::BottleListWindow> frmList;
    // Runs the reports of the report dialog; outlives every dialog that uses it.
    std::unique_ptr<reportengine::CellarReportEngine> reportEngine_;
};

}  // namespace vt::app
