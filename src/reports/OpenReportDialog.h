#pragma once

#include "reports/ReportDialog.h"

class QWidget;

namespace vt::db {
class DataControl;
}

namespace vt::reports {

// What the main window's "Reports" button does after its click sound: the cellar view
// moves onto the bottle it is on, which runs the change check on that bottle; a report
// dialog still open closes; a new one opens, modal over the main window, and is returned.
// The dialog releases itself when it closes.
ReportDialog* openReportDialog(db::DataControl& cellarView, const ReportContext& context,
                               QWidget* mainWindow);

// Closes every report dialog open over the main window, as the main window does when it
// closes itself.
void closeReportDialogs(QWidget* mainWindow);

}  // namespace vt::reports
