#pragma once

#include <QLocale>
#include <array>

#include "db/BoundField.h"
#include "db/DataControl.h"
#include "extras/TransientWindow.h"

class QLabel;

namespace vt::platform {
class Prompter;
}

namespace vt::extras {

// What the summary needs besides the main window's data control.
struct SummaryContext {
    platform::Prompter* prompter = nullptr;
    QLocale locale = QLocale::c();  // the separators of the amounts, as in the main window
};

// frmSummary, "Cellar Summary": the bottles in the cellar, the total investment, the
// current value and the net appreciation, read from the cellar's three stored queries on
// a connection of its own that only reads. It changes nothing but what leaving the main
// window's bottle stores.
class SummaryWindow : public TransientWindow {
    Q_OBJECT

public:
    SummaryWindow(db::DataControl& cellar, const SummaryContext& context, QWidget* mainWindow);

    // Stores the main window's bottle by moving its data control to the first and last
    // bottle and back, then reads the figures. False when the bottle could not be left or
    // the figures could not be read; the user has been told.
    bool load();

private:
    void buildWindow();
    QLabel* addCaption(const QString& name, const QString& text, int top);
    QLabel* addValueField(const QString& name, int top);
    bool storeMainWindowBottle();
    bool readTotals();
    void showFigures();

    db::DataControl& cellar_;
    SummaryContext context_;
    // Data1 to Data3 read TotalStock, totalcost and TotalValue, in that order.
    std::array<db::DataControl, 3> totals_;
    std::array<db::TextField, 3> totalFields_;
    QLabel* Label1 = nullptr;  // the caption "Total Investment"
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
};

// The menu entry File > Cellar Summary: the summary of the cellar that the main window's
// data control shows, loaded and ready to show; nothing, after the notice that the cellar
// is empty or after a failure the user has been told of.
SummaryWindow* loadCellarSummary(db::DataControl& cellar, const SummaryContext& context,
                                 QWidget* mainWindow);

}  // namespace vt::extras
