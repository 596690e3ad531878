#pragma once

#include <QDialog>

#include "db/Sqlite.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vt::platform {
class Prompter;
}

namespace vt::exchange {

// "Export Bottles": where to save, what (the bottles, or the drinking history), which
// bottles (the current view in its order, or the whole cellar) and in which columns
// (Vintrove's or the cellar services'), with the front label pictures as files or without.
class ExportDialog : public QDialog {
    Q_OBJECT

public:
    ExportDialog(db::Database& cellar, QString currentView, platform::Prompter& prompter,
                 QWidget* parent = nullptr);

    // How long work runs before its progress bar shows; tests set 0.
    void setProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }

private:
    void build();
    void browse();
    void exportBottles();
    void exportHistory(const QString& path);
    // The choices that mean something for what is exported.
    void whatChosen();
    bool mayWrite(const QString& path);

    db::Database& cellar_;
    QString currentView_;
    platform::Prompter& prompter_;
    int progressDelay_ = 1000;
    QString browsedPath_;  // the file dialog has already asked about replacing it

    QLineEdit* fileEdit_ = nullptr;
    QRadioButton* bottlesButton_ = nullptr;
    QRadioButton* historyButton_ = nullptr;
    QGroupBox* bottlesGroup_ = nullptr;
    QRadioButton* viewButton_ = nullptr;
    QRadioButton* wholeButton_ = nullptr;
    QRadioButton* vintroveButton_ = nullptr;
    QRadioButton* serviceButton_ = nullptr;
    QCheckBox* picturesBox_ = nullptr;
    QPushButton* exportButton_ = nullptr;
};

}  // namespace vt::exchange
