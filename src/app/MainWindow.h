#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/AppContext.h"
#include "app/BottleEditor.h"
#include "app/BoundWidgets.h"
#include "app/CellarOpening.h"
#include "app/EditingForm.h"
#include "db/DataControl.h"

class QAction;
class QComboBox;
class QContextMenuEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QWindow;

namespace vt::platform {
class ProportionalResizer;
class SSCommand;
class SSFrame;
class SSPanel;
}  // namespace vt::platform

namespace vt::app {

class MainWindowHost;
class OtherWindows;

// frmWine, the main window: one bottle of the cellar at a time, with the buttons and
// menus that browse, add, change and delete bottles. It builds the window and wires it:
// the editing runs in its BottleEditor, the other windows open through OtherWindows.
class MainWindow : public QMainWindow, private EditingForm {
    Q_OBJECT

public:
    using Layout = app::Layout;

    MainWindow(const AppContext& context, MainWindowHost* host, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence: binds help and the cellar, opens the view and shows its first
    // bottle.
    void load();
    // Runs each time the window becomes active from another window of the program.
    void activate();

    db::DataControl& dataControl() { return Data1; }
    Layout layout() const { return editor_.layout(); }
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
    void buildEmptyCellarNotice(const QString& notice);
    void buildMaturityPanel();
    void buildValueLine();
    void buildButtonBar();
    void buildMenus();
    void bindFields();
    void wireButtons();
    void wireMenus();
    platform::SSCommand* addButton(QWidget* frame, const QString& name, const QString& caption,
                                   const QString& toolTip, QRect geometry);
    void installEntryRules();

    // Browsing and the display of the current bottle.
    void Data1_Reposition();
    void Data1_Error(const db::Error& error, bool& suppress);
    bool Data1_WriteFailed(const db::Error& error);
    void Data1_Validate();
    void entryFieldEdited();
    void showStatusLine();
    void showMaturityAdvice();
    void showAmountAndTotals();
    void workOutTotals();
    QString storedNumber(const QLineEdit* box) const;

    // The form the editor works through.
    void showLayout(Layout layout) override;
    void focusFirstField() override;
    bool allFieldsEmpty() const override;
    bool anyFieldChanged() const override;
    void emptyFields() override;
    void forgetFieldChanges() override;
    void fillInNewBottle() override;
    void completeChangedBottle() override;
    void setBrowsingControlsEnabled(bool enabled);

    // Finding and ordering bottles.
    void cmdRefresh_Click();
    void mnuViewPref_Click();
    void mnuList_Click();
    void mnuImport_Click();
    void setHelpContexts();

    // Leaving.
    void askToLeave();
    void Timer1_Timer();
    void mnuDatabase_Click();
    bool opensFileMenu(QObject* watched, const QContextMenuEvent& event) const;
    void popUpFileMenu(const QPoint& globalPosition);

    void readDefaultView();
    bool cameFromProgramForm() const;

    AppContext context_;
    MainWindowHost* host_;
    db::DataControl Data1;
    BottleEditor editor_;
    CellarOpening opening_;
    QString savedView_;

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
    QMenu* mnuDrinking = nullptr;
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
    QAction* mnuDetails = nullptr;
    QAction* mnuDrink = nullptr;
    QAction* mnuHistory = nullptr;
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
    platform::ProportionalResizer* resizer_ = nullptr;
    QPointer<QWindow> previousFocusWindow_;
    std::unique_ptr<OtherWindows> otherWindows_;
};

}  // namespace vt::app
