#pragma once

#include <QDialog>
#include <optional>

#include "db/Sqlite.h"
#include "exchange/CsvImport.h"
#include "exchange/HistoryCsv.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vt::platform {
class Prompter;
}

namespace vt::exchange {

// "Import Bottles": a CSV or tab-separated file, a preview of its first rows, the field
// each of its columns goes into (found from the header, changeable), the order of its
// dates, and the rows with problems; then the good rows only, or nothing, go into the
// cellar in one transaction. A file that holds a drinking history (a cellar service's
// Consumed export) is recognised by its columns and goes into the history instead, leaving
// the bottles on hand as they are.
class ImportDialog : public QDialog {
    Q_OBJECT

public:
    // Pictures named by a file are read by `readPicture`; without one, each row that names a
    // picture has a problem that says so.
    ImportDialog(db::Database& cellar, platform::Prompter& prompter, QWidget* parent = nullptr,
                 PictureReader readPicture = {});
    ~ImportDialog() override;

    // Reads the file as "Browse..." does once the user has chosen it. False when it
    // cannot be used (the user has been told why).
    bool openFile(const QString& path);
    // How long work runs before its progress bar shows; tests set 0.
    void setProgressDelay(int milliseconds) { progressDelay_ = milliseconds; }
    qint64 bottlesAdded() const { return added_; }
    // The rows the last import added to the drinking history.
    qint64 historyRowsAdded() const { return historyAdded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildFileFormat(QLayout* layout);
    void browse();
    void readTypedPath(bool again);
    void forgetFile();
    void showColumns();
    void updateDefaultButton();
    void showPreview();
    void showMapping();
    bool findDates();
    void showDateOrder(const DateOrderFinding& finding);
    void mappingChanged(int column, int choice);
    void checkRows();
    void showProblems(const ImportOutcome& outcome);
    void listProblems(const std::vector<RowProblem>& problems);
    // A file of history: its columns are known, so the mapping and the dates take no part.
    void showHistoryFile();
    void checkHistoryRows();
    void addHistoryRows();
    void showSummary();
    void addBottles();
    std::optional<DateOrder> chosenDateOrder() const;
    // The encoding and the decimal separator the file is read with, found and changeable.
    void showEncoding();
    void encodingChosen(int index);
    bool findDecimals();
    void decimalChosen(int index);

    db::Database& cellar_;
    platform::Prompter& prompter_;
    PictureReader readPicture_;
    int progressDelay_ = 1000;
    std::optional<CsvFile> file_;
    ColumnMapping mapping_;
    ColumnMapping recognised_;  // the mapping the header gave
    QList<bool> columnsWithData_;
    QString triedPath_;  // the path last read, so that Enter and leaving the box read it once
    std::optional<TextEncoding> encodingGiven_;  // by the user; else found
    bool decimalGiven_ = false;                  // the decimal separator chosen by the user
    qint64 goodRows_ = 0;
    qint64 badRows_ = 0;
    qint64 added_ = 0;
    qint64 historyAdded_ = 0;
    std::optional<HistoryColumns> history_;  // the columns of a file of drinking history
    std::optional<ImportOutcome> checked_;   // the last check's counts, for the summary

    QLineEdit* fileEdit_ = nullptr;
    QLabel* formatLabel_ = nullptr;
    QTableWidget* previewTable_ = nullptr;
    QTableWidget* mappingTable_ = nullptr;
    QComboBox* dateOrderBox_ = nullptr;
    QComboBox* encodingBox_ = nullptr;
    QLabel* encodingLabel_ = nullptr;
    QComboBox* decimalBox_ = nullptr;
    QLabel* decimalLabel_ = nullptr;
    QLabel* dateOrderLabel_ = nullptr;
    QLabel* columnsLabel_ = nullptr;
    QLabel* summaryLabel_ = nullptr;
    QTableWidget* problemsTable_ = nullptr;
    QCheckBox* addAgainBox_ = nullptr;
    QPushButton* addButton_ = nullptr;
};

}  // namespace vt::exchange
