/*
 * Exports the cellar to a CSV file chosen in a dialog: either its bottles, from the current view
 * or the whole cellar, or its drinking history, each with Vintrove's or the cellar service's
 * columns. The constructor calls build(), which lays out the rows and wires Browse, Export and the
 * history choice to their slots. exportBottles() checks the path, asks before replacing a file the
 * user did not pick through Browse, then hands the work to exportBottlesToFile() behind a progress
 * bar, or to exportHistory(). Every outcome is told through the prompter, and the dialog closes
 * only after a successful export.
 */
#include "exchange/ExportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/CountText.h"
#include "exchange/CsvExport.h"
#include "exchange/ExchangeDialogRows.h"
#include "exchange/HistoryCsv.h"
#include "exchange/WorkProgress.h"
#include "platform/Prompter.h"

namespace vt::exchange {

namespace {

// Needs a group that already has a layout, since the button is added through group->layout();
// build() sets each group's layout before adding its choices.
QRadioButton* addChoice(QGroupBox* group, const char* name, const QString& caption) {
    auto* button = new QRadioButton(caption, group);
    button->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(button);
    return button;
}

// The default file names. whatChosen() swaps one for the other only while the box still shows the
// name of the other choice.
const QString kBottlesFile = QStringLiteral("Cellar.csv");
const QString kHistoryFile = QStringLiteral("History.csv");
const QString kServiceBottleColumns =
    QStringLiteral("Cellar-&service columns (Producer, Varietal, Vintage, ...)");
const QString kServiceHistoryColumns =
    QStringLiteral("Cellar-&service columns (Consumed, ConsumptionNote, Vintage, ...)");

}  // namespace

ExportDialog::ExportDialog(db::Database& cellar, QString currentView, platform::Prompter& prompter,
                           QWidget* parent)
    : QDialog(parent), cellar_(cellar), currentView_(std::move(currentView)), prompter_(prompter) {
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export Bottles"));
    build();
}

void ExportDialog::build() {
    auto* layout = new QVBoxLayout(this);
    const FileRow fileRow = addFileRow(this, layout, QStringLiteral("Save the bottles to:"));
    fileEdit_ = fileRow.path;
    fileEdit_->setText(QDir::home().filePath(kBottlesFile));
    fileEdit_->setMinimumWidth(420);

    auto* what = new QGroupBox(QStringLiteral("Export"), this);
    what->setLayout(new QVBoxLayout);
    bottlesButton_ = addChoice(what, "bottlesButton", QStringLiteral("The cellar's b&ottles"));
    historyButton_ = addChoice(what, "historyButton",
                               QStringLiteral("The drinking &history (every bottle taken out)"));
    bottlesButton_->setChecked(true);
    layout->addWidget(what);

    auto* bottles = bottlesGroup_ = new QGroupBox(QStringLiteral("Bottles"), this);
    bottles->setLayout(new QVBoxLayout);
    viewButton_ = addChoice(bottles, "viewButton",
                            QStringLiteral("The bottles of the current &view, in its order"));
    wholeButton_ = addChoice(bottles, "wholeButton", QStringLiteral("The &whole cellar"));
    viewButton_->setChecked(true);
    layout->addWidget(bottles);

    auto* columns = new QGroupBox(QStringLiteral("Columns"), this);
    columns->setLayout(new QVBoxLayout);
    vintroveButton_ = addChoice(columns, "vintroveButton",
                                QStringLiteral("V&introve's columns (read back by this program)"));
    serviceButton_ = addChoice(columns, "serviceButton", kServiceBottleColumns);
    vintroveButton_->setChecked(true);
    layout->addWidget(columns);

    picturesBox_ = new QCheckBox(
        QStringLiteral("With the front label &pictures, as files in a folder beside the file"),
        this);
    picturesBox_->setObjectName(QStringLiteral("picturesBox"));
    layout->addWidget(picturesBox_);

    exportButton_ = addClosingButtons(this, layout, QStringLiteral("&Export"), "exportButton",
                                      QStringLiteral("Cancel"), "cancelButton");
    exportButton_->setDefault(true);

    connect(fileRow.browse, &QPushButton::clicked, this, &ExportDialog::browse);
    connect(exportButton_, &QPushButton::clicked, this, &ExportDialog::exportBottles);
    // One signal covers both radio buttons: toggled fires when the history button is unchecked as
    // well as when it is checked.
    connect(historyButton_, &QRadioButton::toggled, this, &ExportDialog::whatChosen);
}

// The history has no view to follow, and the service names its columns otherwise; the file
// offered by default follows what is exported while the user has not named another.
void ExportDialog::whatChosen() {
    const bool history = historyButton_->isChecked();
    bottlesGroup_->setEnabled(!history);
    picturesBox_->setEnabled(!history);
    serviceButton_->setText(history ? kServiceHistoryColumns : kServiceBottleColumns);
    const QFileInfo offered(fileEdit_->text());
    // For example, a box showing /home/u/Cellar.csv becomes /home/u/History.csv when the history
    // is chosen and goes back when bottles are chosen again; a box showing /home/u/wines.csv is
    // left alone.
    const QString before = history ? kBottlesFile : kHistoryFile;
    if (offered.fileName() == before) {
        fileEdit_->setText(offered.dir().filePath(history ? kHistoryFile : kBottlesFile));
    }
}

void ExportDialog::browse() {
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Export Bottles"), fileEdit_->text(),
                                     QStringLiteral("CSV files (*.csv);;All files (*)"));
    // A cancelled file dialog returns an empty path, which leaves the box and browsedPath_
    // unchanged.
    if (path.isEmpty()) return;
    fileEdit_->setText(path);
    // Remembers the path the save dialog confirmed, so that mayWrite() does not ask again about
    // replacing it; the save dialog asks about replacing an existing file itself by default.
    browsedPath_ = path;
}

// A file that is there already is replaced only when the user says so.
bool ExportDialog::mayWrite(const QString& path) {
    // An edit to the box after browsing gives a different path, which is asked about again if the
    // file exists.
    if (path == browsedPath_ || !QFileInfo::exists(path)) return true;
    return prompter_.ask(QStringLiteral("%1 already exists. Do you want to replace it?").arg(path),
                         platform::Buttons::YesNoDefaultNo,
                         platform::Icon::Question) == platform::Answer::Yes;
}

void ExportDialog::exportBottles() {
    // Surrounding blanks are trimmed, so a box holding only blanks counts as empty.
    const QString path = fileEdit_->text().trimmed();
    if (path.isEmpty()) {
        prompter_.tell(QStringLiteral("Choose the file to save the bottles to."));
        return;
    }
    if (!mayWrite(path)) return;
    if (historyButton_->isChecked()) {
        exportHistory(path);
        return;
    }
    // The whole cellar is requested with an empty view name; the request's last field says whether
    // the pictures go out too.
    const ExportRequest request{
        viewButton_->isChecked() ? currentView_ : QString(),
        serviceButton_->isChecked() ? ColumnSet::Service : ColumnSet::Vintrove,
        picturesBox_->isChecked()};
    // The callback passes each count of bottles done to the progress bar and returns its answer to
    // the export.
    WorkProgress progress(this, QStringLiteral("Exporting bottles..."), 0, progressDelay_);
    const db::Result<qint64> written = exportBottlesToFile(
        cellar_, request, path, [&progress](qint64 done) { return progress.report(done); });
    // The progress bar is finished before any message, so it is not left open behind the prompter.
    progress.finish();
    // On failure the dialog stays open, so the user may change the path or the choices and try
    // again.
    if (!written) {
        prompter_.tell(written.error().message);
        return;
    }
    // "was" only for exactly one bottle; zero and every other count take "were".
    prompter_.tell(QStringLiteral("%1 %2 exported to %3.")
                       .arg(data::bottleCount(*written),
                            *written == 1 ? QStringLiteral("was") : QStringLiteral("were"), path));
    accept();
}

// A history is a few thousand rows at most: written at once, without a progress bar.
void ExportDialog::exportHistory(const QString& path) {
    // The history is written with the service's columns when that choice is checked, Vintrove's
    // otherwise.
    const db::Result<qint64> written = exportHistoryToFile(
        cellar_, {},
        serviceButton_->isChecked() ? HistoryColumns::Service : HistoryColumns::Vintrove, path);
    if (!written) {
        prompter_.tell(written.error().message);
        return;
    }
    // The count of rows is worded by data::countOf() with its singular and plural, and the verb
    // follows the same rule as for bottles.
    prompter_.tell(QStringLiteral("%1 of the drinking history %2 exported to %3.")
                       .arg(data::countOf(*written, QStringLiteral("row"), QStringLiteral("rows")),
                            *written == 1 ? QStringLiteral("was") : QStringLiteral("were"), path));
    accept();
}

}  // namespace vt::exchange
