#include "reports/OpenReportDialog.h"

#include <QPointer>

#include "db/DataControl.h"

namespace vt::reports {

ReportDialog* openReportDialog(db::DataControl& cellarView, const ReportContext& context,
                               QWidget* mainWindow) {
    // A failed save of the bottle has been told by the view's own handlers; the reports
    // read the stored cellar, so the dialog opens all the same.
    if (const std::optional<qint64> bookmark = cellarView.bookmark()) {
        (void)cellarView.setBookmark(*bookmark);
    }
    closeReportDialogs(mainWindow);
    auto dialog = new ReportDialog(context, mainWindow);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

void closeReportDialogs(QWidget* mainWindow) {
    if (!mainWindow) return;
    for (const QPointer<ReportDialog> dialog : mainWindow->findChildren<ReportDialog*>()) {
        if (dialog) dialog->close();
    }
}

}  // namespace vt::reports
