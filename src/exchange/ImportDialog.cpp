/*
 * Lets the user pick a file of bottles or of drinking history, see how it was read, and add it to
 * the cellar. openFile reads the file and decides which kind it is; a history file goes to
 * showHistoryFile, while a bottles file fills the preview, the column mapping, the encoding, the
 * date order and the decimal separator in turn. Every change to those choices calls checkRows
 * again, which checks without writing and fills the summary, the problems and the add button.
 * addBottles then writes with the same mapping and choices. The choices the user made
 * (encodingGiven_, decimalGiven_) last only while the same path is read again.
 */
#include "exchange/ImportDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/CountText.h"
#include "exchange/ColumnNames.h"
#include "exchange/ExchangeDialogRows.h"
#include "exchange/HistoryImport.h"
#include "exchange/WorkProgress.h"
#include "platform/FocusedWheel.h"
#include "platform/Prompter.h"

namespace vt::exchange {

namespace {

// The preview shows at most this many non-empty rows.
constexpr int kPreviewRows = 8;
// Each column has a box of its own in the mapping; a file of bottles has a few dozen.
constexpr qsizetype kMostColumnsMapped = 1000;
// Item 0 of every mapping box; item i+1 is mappingChoices()[i], and mappingChanged and showMapping
// both rely on that offset.
const QString kIgnored = QStringLiteral("(not imported)");
// The date-order box lists these in this order, so its index picks an order from this array.
constexpr DateOrder kDateOrders[] = {DateOrder::YearMonthDay, DateOrder::MonthDayYear,
                                     DateOrder::DayMonthYear};

QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& headers) {
    auto* table = new QTableWidget(0, int(headers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

QTableWidgetItem* cell(const QString& text) {
    QString shown = text;
    // Line breaks become blanks and the text is cut to 200 characters, so one long field cannot
    // stretch a row.
    shown.replace(u'\n', u' ').replace(u'\r', u' ');
    return new QTableWidgetItem(shown.left(200));
}

// What a column may go into, after "(not imported)": the fields, then the details.
const QStringList& mappingChoices() {
    // Built once, with the bottle fields before the details; mappingChanged tells the two kinds
    // apart with bottleFields().contains.
    static const QStringList choices = bottleFields() + importedDetails();
    return choices;
}

}  // namespace

ImportDialog::ImportDialog(db::Database& cellar, platform::Prompter& prompter, QWidget* parent,
                           PictureReader readPicture)
    : QDialog(parent), cellar_(cellar), prompter_(prompter), readPicture_(std::move(readPicture)) {
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(QStringLiteral("Import Bottles"));
    build();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::build() {
    auto* layout = new QVBoxLayout(this);
    const FileRow fileRow =
        addFileRow(this, layout, QStringLiteral("File of bottles (CSV or tab-separated):"));
    fileEdit_ = fileRow.path;
    // The event filter takes Enter in the path box before the dialog can treat it as a press of
    // the default button.
    fileEdit_->installEventFilter(this);
    formatLabel_ = new QLabel(this);
    formatLabel_->setObjectName(QStringLiteral("formatLabel"));
    layout->addWidget(formatLabel_);
    buildFileFormat(layout);

    layout->addWidget(new QLabel(QStringLiteral("The first rows of the file:"), this));
    previewTable_ = makeTable(this, "previewTable", {});
    previewTable_->setMinimumHeight(100);
    layout->addWidget(previewTable_);

    auto* middle = new QGridLayout;
    middle->addWidget(new QLabel(QStringLiteral("Where each column goes:"), this), 0, 0);
    mappingTable_ =
        makeTable(this, "mappingTable",
                  {QStringLiteral("Column of the file"), QStringLiteral("Field of the bottle")});
    mappingTable_->setMinimumHeight(130);
    mappingTable_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    middle->addWidget(mappingTable_, 1, 0, 3, 1);
    auto* dates = new QFormLayout;
    dateOrderBox_ = new QComboBox(this);
    dateOrderBox_->setObjectName(QStringLiteral("dateOrderBox"));
    for (DateOrder order : kDateOrders) dateOrderBox_->addItem(dateOrderName(order));
    // No order is chosen until a file is read; checkRows asks for one while the index stays -1.
    dateOrderBox_->setCurrentIndex(-1);
    dates->addRow(QStringLiteral("&Dates are written:"), dateOrderBox_);
    middle->addLayout(dates, 1, 1);
    dateOrderLabel_ = new QLabel(this);
    dateOrderLabel_->setObjectName(QStringLiteral("dateOrderLabel"));
    dateOrderLabel_->setWordWrap(true);
    middle->addWidget(dateOrderLabel_, 2, 1, Qt::AlignTop);
    columnsLabel_ = new QLabel(this);
    columnsLabel_->setObjectName(QStringLiteral("columnsLabel"));
    columnsLabel_->setWordWrap(true);
    layout->addLayout(middle);
    // Below the grid, not in it: the grid gives a wrapped label the height of one line, and
    // its second line would stand over the mapping.
    layout->addWidget(columnsLabel_);

    summaryLabel_ = new QLabel(this);
    summaryLabel_->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel_->setWordWrap(true);
    layout->addWidget(summaryLabel_);
    problemsTable_ = makeTable(this, "problemsTable",
                               {QStringLiteral("Row"), QStringLiteral("Column"),
                                QStringLiteral("Value"), QStringLiteral("What is wrong")});
    problemsTable_->setMinimumHeight(80);
    layout->addWidget(problemsTable_);
    // Left out by default: a file imported a second time by mistake must not double the
    // cellar. A box rather than a question, so nothing waits for the user during the work.
    addAgainBox_ = new QCheckBox(QStringLiteral("Add bottles already in the cellar aga&in"), this);
    addAgainBox_->setObjectName(QStringLiteral("addAgainBox"));
    layout->addWidget(addAgainBox_);

    addButton_ = addClosingButtons(this, layout, QStringLiteral("&Add Bottles"), "addButton",
                                   QStringLiteral("Add &Nothing"), "nothingButton");
    // Stays disabled until a check finds at least one row that can be added.
    addButton_->setEnabled(false);
    resize(760, 720);

    connect(fileRow.browse, &QPushButton::clicked, this, &ImportDialog::browse);
    connect(fileEdit_, &QLineEdit::editingFinished, this, [this] { readTypedPath(false); });
    connect(addButton_, &QPushButton::clicked, this, &ImportDialog::addBottles);
    // activated fires only on a user's choice, so the setCurrentIndex calls in showDateOrder do
    // not start a check again.
    connect(dateOrderBox_, &QComboBox::activated, this, [this] { checkRows(); });
    // Ticking the box only recounts the summary from the stored check; it does not read the file
    // again.
    connect(addAgainBox_, &QCheckBox::toggled, this, [this] { showSummary(); });
}

// The encoding and the decimal separator, each with a note of how it was found.
void ImportDialog::buildFileFormat(QLayout* layout) {
    auto* form = new QGridLayout;
    encodingBox_ = new QComboBox(this);
    encodingBox_->setObjectName(QStringLiteral("encodingBox"));
    auto* encodingCaption = new QLabel(QStringLiteral("&Encoding:"), this);
    encodingCaption->setBuddy(encodingBox_);
    encodingLabel_ = new QLabel(this);
    encodingLabel_->setObjectName(QStringLiteral("encodingLabel"));
    encodingLabel_->setWordWrap(true);
    decimalBox_ = new QComboBox(this);
    decimalBox_->setObjectName(QStringLiteral("decimalBox"));
    for (DecimalSeparator separator : {DecimalSeparator::Point, DecimalSeparator::Comma}) {
        decimalBox_->addItem(decimalSeparatorName(separator));
    }
    auto* decimalCaption = new QLabel(QStringLiteral("Decimal &separator:"), this);
    decimalCaption->setBuddy(decimalBox_);
    decimalLabel_ = new QLabel(this);
    decimalLabel_->setObjectName(QStringLiteral("decimalLabel"));
    decimalLabel_->setWordWrap(true);
    form->addWidget(encodingCaption, 0, 0);
    form->addWidget(encodingBox_, 0, 1);
    form->addWidget(encodingLabel_, 0, 2);
    form->addWidget(decimalCaption, 1, 0);
    form->addWidget(decimalBox_, 1, 1);
    form->addWidget(decimalLabel_, 1, 2);
    form->setColumnStretch(2, 1);
    // The form is added only when the layout passed in is a box layout, as build's is.
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) box->addLayout(form);
    // Both boxes use activated, so the code's own setCurrentIndex calls never trigger
    // encodingChosen or decimalChosen.
    connect(encodingBox_, &QComboBox::activated, this, &ImportDialog::encodingChosen);
    connect(decimalBox_, &QComboBox::activated, this, &ImportDialog::decimalChosen);
}

void ImportDialog::showEncoding() {
    encodingBox_->clear();
    const std::vector<TextEncoding> encodings = file_->possibleEncodings();
    for (TextEncoding encoding : encodings) {
        // Each item keeps its encoding as an int, which encodingChosen reads back and findData
        // uses to select the file's encoding.
        encodingBox_->addItem(encodingName(encoding), int(encoding));
    }
    encodingBox_->setCurrentIndex(encodingBox_->findData(int(file_->encoding())));
    const bool utf16 =
        file_->encoding() == TextEncoding::Utf16LE || file_->encoding() == TextEncoding::Utf16BE;
    QString note;
    // The user's choice is reported first; otherwise the note says how the encoding was detected.
    if (encodingGiven_) {
        note = QStringLiteral("As chosen.");
    } else if (utf16) {
        note = QStringLiteral("Found from the file's byte-order mark.");
    } else if (file_->validUtf8()) {
        note = QStringLiteral("The whole file reads as UTF-8.");
    } else if (file_->encoding() == TextEncoding::Windows1252) {
        note = QStringLiteral(
            "The file is not UTF-8 text: if the first rows read wrong, "
            "choose its encoding.");
    } else {
        note = QStringLiteral(
            "Some rows are not UTF-8 text: they are listed as problems. If "
            "they read right in another encoding, choose it.");
    }
    encodingLabel_->setText(note);
}

// The file is read anew in the encoding chosen; the columns are mapped anew from its header.
void ImportDialog::encodingChosen(int index) {
    if (!file_ || index < 0) return;
    const auto chosen = TextEncoding(encodingBox_->itemData(index).toInt());
    // Choosing the encoding already in use does nothing, so the file is not read again.
    if (chosen == file_->encoding()) return;
    const std::optional<TextEncoding> before = encodingGiven_;
    encodingGiven_ = chosen;
    // openFile keeps encodingGiven_ because the path is the same. If the reading fails, the old
    // choice is restored and the box shows it again.
    if (!openFile(triedPath_)) {
        encodingGiven_ = before;
        showEncoding();
    }
}

// The separator is found again whenever a file is opened or the columns are mapped anew,
// until the user chooses one.
bool ImportDialog::findDecimals() {
    // Once the user has chosen a separator, detection never overrides it.
    if (decimalGiven_) return true;
    const db::Result<DecimalFinding> finding = findDecimalSeparator(*file_, mapping_);
    if (!finding) {
        prompter_.tell(finding.error().message);
        return false;
    }
    mapping_.decimal = finding->separator;
    // Box index 1 is Comma and 0 is Point, in the order buildFileFormat added them.
    decimalBox_->setCurrentIndex(finding->separator == DecimalSeparator::Comma ? 1 : 0);
    decimalLabel_->setText(
        file_->separator() == u',' ? QStringLiteral("A comma-separated file has decimal points.")
        : finding->fromNumbers     ? QStringLiteral("Found from the numbers of the file.")
                                   : QStringLiteral("The numbers of the file read either way."));
    return true;
}

void ImportDialog::decimalChosen(int index) {
    decimalGiven_ = true;
    // Rows are checked again at once, since every amount may now read differently.
    mapping_.decimal = index == 1 ? DecimalSeparator::Comma : DecimalSeparator::Point;
    decimalLabel_->setText(QStringLiteral("As chosen."));
    checkRows();
}

void ImportDialog::browse() {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Import Bottles"), fileEdit_->text(),
                                     QStringLiteral("Bottles (*.csv *.tsv *.txt);;All files (*)"));
    // A cancelled file dialog returns an empty path and changes nothing.
    if (!path.isEmpty()) openFile(path);
}

// Enter in the path box reads the file there; it never presses the dialog's default button.
bool ImportDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fileEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            readTypedPath(true);
            // Returning true consumes the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The button box makes its first button the default as it shows; the mapping decides.
void ImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base, so it overrides the default the button box set while showing.
    updateDefaultButton();
}

// Enter reads the file again, as the user may have mended it meanwhile; leaving the box
// reads it only when its path changed.
void ImportDialog::readTypedPath(bool again) {
    const QString path = fileEdit_->text().trimmed();
    // Leaving the box with an unchanged path does nothing; Enter always reads again.
    if (path.isEmpty() || (!again && path == triedPath_)) return;
    // The dialog shows no other file than the one named in the box.
    if (!openFile(path)) forgetFile();
}

void ImportDialog::forgetFile() {
    file_.reset();
    history_.reset();
    // recognised_ is reset together with mapping_, since showColumns compares the two.
    mapping_ = recognised_ = ColumnMapping{};
    columnsWithData_.clear();
    for (QLabel* label : {formatLabel_, columnsLabel_, summaryLabel_, dateOrderLabel_}) {
        label->clear();
    }
    previewTable_->setRowCount(0);
    previewTable_->setColumnCount(0);
    mappingTable_->setRowCount(0);
    problemsTable_->setRowCount(0);
    goodRows_ = badRows_ = 0;
    addButton_->setEnabled(false);
    updateDefaultButton();
}

bool ImportDialog::openFile(const QString& path) {
    // Only a different path drops the user's encoding and separator; reading the same path again
    // keeps them.
    if (path != triedPath_) {  // another file is read afresh
        encodingGiven_.reset();
        decimalGiven_ = false;
    }
    // Set before reading, so encodingChosen and readTypedPath see the path even when the reading
    // fails.
    triedPath_ = path;
    db::Result<CsvFile> file = CsvFile::open(path, encodingGiven_);
    if (!file) {
        prompter_.tell(file.error().message);
        return false;
    }
    // Each column gets a combo box in the mapping, so a header wider than kMostColumnsMapped is
    // refused outright.
    if (file->header().size() > kMostColumnsMapped) {
        prompter_.tell(QStringLiteral("The file %1 has %2 columns: more than a file of bottles "
                                      "has, and more than the %3 this dialog maps. "
                                      "vintrove-cli import maps any number.")
                           .arg(file->name())
                           .arg(file->header().size())
                           .arg(kMostColumnsMapped));
        return false;
    }
    db::Result<QList<bool>> withData = columnsWithData(*file);
    if (!withData) {
        prompter_.tell(withData.error().message);
        return false;
    }
    file_ = std::move(file).value();
    columnsWithData_ = *withData;
    fileEdit_->setText(path);
    // mapping_ starts equal to recognised_; showColumns reports when the user has changed it.
    mapping_ = recognised_ = mappingFromHeader(file_->header(), HeaderReading::Auto);
    history_ = historyColumnsOf(file_->header());
    // A history file uses its own known columns, skipping the mapping, date-order and decimal
    // steps below.
    if (history_) {
        showHistoryFile();
        return true;
    }
    // These were disabled by a previously opened history file.
    dateOrderBox_->setEnabled(true);
    addAgainBox_->setEnabled(true);
    formatLabel_->setText(
        QStringLiteral("Separated by %1; %2; %3; %4.")
            .arg(separatorName(file_->separator()), encodingName(file_->encoding()),
                 file_->quoted() ? QStringLiteral("fields in double quotes where needed")
                                 : QStringLiteral("no quoted fields"),
                 headerKindName(headerKind(file_->header(), recognised_))));
    showPreview();
    showMapping();
    showColumns();
    showEncoding();
    // Dates and decimals are found only after the mapping is shown, since both read the columns it
    // maps. A failure returns false with the file still loaded; readTypedPath then forgets it,
    // while browse ignores the result.
    if (!findDates() || !findDecimals()) return false;
    checkRows();
    return true;
}

// The order is found again whenever another column becomes the purchase date.
bool ImportDialog::findDates() {
    const db::Result<DateOrderFinding> finding = findDateOrder(*file_, mapping_);
    if (!finding) {
        prompter_.tell(finding.error().message);
        return false;
    }
    showDateOrder(*finding);
    return true;
}

void ImportDialog::showPreview() {
    const QStringList& header = file_->header();
    // clear() also drops the old header labels, which are set again for this file's columns.
    previewTable_->clear();
    previewTable_->setColumnCount(int(header.size()));
    previewTable_->setHorizontalHeaderLabels(header);
    previewTable_->setRowCount(0);
    CsvFile::Reader rows = file_->rows();
    while (previewTable_->rowCount() < kPreviewRows) {
        db::Result<std::optional<CsvRecord>> record = rows.next();
        // A read error ends the preview quietly; checkRows reports it as a problem.
        if (!record || !record->has_value()) break;  // the check lists what is wrong
        if (record->value().fields.isEmpty()) continue;
        const int row = previewTable_->rowCount();
        previewTable_->insertRow(row);
        const QStringList& fields = record->value().fields;
        // Fields past the header's width are not shown, and a short row leaves its last cells
        // empty.
        for (int column = 0; column < std::min(int(fields.size()), int(header.size())); ++column) {
            previewTable_->setItem(row, column, cell(fields[column]));
        }
    }
}

void ImportDialog::showMapping() {
    const QStringList& header = file_->header();
    mappingTable_->setRowCount(int(header.size()));
    for (int column = 0; column < header.size(); ++column) {
        mappingTable_->setItem(column, 0, cell(header[column]));
        auto* choice = new QComboBox(mappingTable_);
        choice->setObjectName(QStringLiteral("mapping%1").arg(column));
        choice->addItem(kIgnored);
        for (const QString& field : mappingChoices()) choice->addItem(fieldCaption(field));
        // Example: a column mapped to the field at position 4 of mappingChoices selects item 5. An
        // empty or unknown name gives indexOf -1, which selects item 0, "(not imported)".
        const QString& field = mapping_.fieldOfColumn[column];
        choice->setCurrentIndex(
            int(mappingChoices().indexOf(field.isEmpty() ? mapping_.detailOfColumn.value(column)
                                                         : field)) +
            1);
        // Scrolling over the table moves a box's choice only when that box has focus.
        platform::wheelChangesOnlyWithFocus(choice);
        // Each box captures its own column index for mappingChanged.
        connect(choice, &QComboBox::activated, this,
                [this, column](int index) { mappingChanged(column, index); });
        mappingTable_->setCellWidget(column, 1, choice);
    }
}

void ImportDialog::showDateOrder(const DateOrderFinding& finding) {
    std::optional<DateOrder> order = finding.found();
    QString note = finding.anyDate ? QStringLiteral("Found from the dates of the file.")
                                   : QStringLiteral("No purchase dates are imported.");
    // fitting lists the orders every date of the file can be read in.
    const bool fitsService = std::find(finding.fitting.begin(), finding.fitting.end(),
                                       DateOrder::MonthDayYear) != finding.fitting.end();
    // Dates such as 03/04/2020 fit both month-first and day-first; for a file in the service's
    // columns, month/day/year is taken rather than asking the user.
    if (!order && mapping_.set == ColumnSet::Service && fitsService) {
        order = DateOrder::MonthDayYear;
        note = QStringLiteral("The cellar services write month/day/year.");
    } else if (!order) {
        note = QStringLiteral("The dates of the file read more than one way: choose their order.");
    }
    // The order's position in kDateOrders is the box index; with no order, -1 leaves the box
    // empty.
    dateOrderBox_->setCurrentIndex(
        order ? int(std::find(std::begin(kDateOrders), std::end(kDateOrders), *order) -
                    std::begin(kDateOrders))
              : -1);
    dateOrderLabel_->setText(note);
}

std::optional<DateOrder> ImportDialog::chosenDateOrder() const {
    const int index = dateOrderBox_->currentIndex();
    // -1 means the user has chosen no order yet.
    if (index < 0) return std::nullopt;
    return kDateOrders[index];
}

void ImportDialog::mappingChanged(int column, int choice) {
    const QString date = QStringLiteral("PDate");
    // Tested before the change, to learn whether this column was the purchase date.
    const bool datesMoved = mapping_.fieldOfColumn[column] == date;
    // Choice 0 is "(not imported)" and clears the column; any other choice names
    // mappingChoices()[choice - 1].
    const QString chosen = choice <= 0 ? QString() : mappingChoices()[choice - 1];
    const bool isField = bottleFields().contains(chosen);
    mapping_.fieldOfColumn[column] = isField ? chosen : QString();
    // detailOfColumn may be shorter than fieldOfColumn, so it is resized before being indexed.
    mapping_.detailOfColumn.resize(mapping_.fieldOfColumn.size());
    // A column goes to a field or to a detail, never both; the other slot is cleared.
    mapping_.detailOfColumn[column] = isField ? QString() : chosen;
    showColumns();
    // The date order is searched again only when this column was or has become the purchase date.
    if ((datesMoved || mapping_.fieldOfColumn[column] == date) && !findDates()) return;
    if (!decimalGiven_ && !findDecimals()) return;  // a number column may have come or gone
    checkRows();
}

void ImportDialog::showColumns() {
    // The last argument tells whether the fields are still as recognised from the header.
    columnsLabel_->setText(columnsLine(file_->header(), mapping_,
                                       mapping_.fieldOfColumn == recognised_.fieldOfColumn));
}

// Enter adds the bottles only once the mapping takes what names them, or every column
// that holds something: until then the user maps first.
void ImportDialog::updateDefaultButton() {
    // For a bottles file, Enter adds only when no column holding data is left unmapped; a history
    // file needs only an enabled button.
    const bool addByEnter = addButton_->isEnabled() && file_ &&
                            (history_ || !mappingLeavesDataBehind(mapping_, columnsWithData_));
    addButton_->setAutoDefault(addByEnter);
    addButton_->setDefault(addByEnter);
    if (addByEnter) return;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // Every other button loses its default state, except the focused one, which keeps what Qt
        // gave it.
        if (button != focusWidget()) button->setDefault(false);
    }
}

void ImportDialog::checkRows() {
    if (history_) {
        checkHistoryRows();
        return;
    }
    // Results are cleared first, so any early return leaves the add button disabled and no stale
    // count behind.
    goodRows_ = badRows_ = 0;
    checked_.reset();
    addButton_->setEnabled(false);
    problemsTable_->setRowCount(0);
    // The guard updates the default button on every return, the early ones included.
    const auto defaultFollows = qScopeGuard([this] { updateDefaultButton(); });
    if (!file_) return;
    if (const std::optional<QString> problem = mappingProblem(mapping_, file_->header())) {
        summaryLabel_->setText(*problem);
        return;
    }
    const std::optional<DateOrder> order = chosenDateOrder();
    if (!order) {
        summaryLabel_->setText(QStringLiteral("Choose the order in which the dates are written."));
        return;
    }
    // A total of 0 leaves the progress without an end, as the row count is not known before the
    // check.
    WorkProgress progress(this, QStringLiteral("Checking the rows..."), 0, progressDelay_);
    // Checks with adding again off; showSummary adds alreadyThere back when the box is ticked, so
    // the box needs no second check.
    const db::Result<ImportOutcome> outcome = checkBottles(
        cellar_, csvBottles(*file_, mapping_, readPicture_), *order, importChoices(mapping_, false),
        [&progress](qint64 done) { return progress.report(done); });
    if (!outcome) {
        summaryLabel_->setText(outcome.error().message);
        return;
    }
    showProblems(*outcome);
}

void ImportDialog::showProblems(const ImportOutcome& outcome) {
    checked_ = outcome;
    // The stored copy drops the problems, which live only in the table.
    checked_->problems.clear();
    showSummary();
    listProblems(outcome.problems);
}

void ImportDialog::listProblems(const std::vector<RowProblem>& problems) {
    problemsTable_->setRowCount(int(problems.size()));
    for (int row = 0; row < int(problems.size()); ++row) {
        const RowProblem& problem = problems[size_t(row)];
        problemsTable_->setItem(row, 0, cell(QString::number(problem.row)));
        problemsTable_->setItem(row, 1, cell(problem.column));
        problemsTable_->setItem(row, 2, cell(problem.value));
        problemsTable_->setItem(row, 3, cell(problem.what));
    }
    // The last column, what is wrong, keeps filling the table's width.
    for (int column = 0; column + 1 < problemsTable_->columnCount(); ++column) {
        problemsTable_->resizeColumnToContents(column);
    }
}

// The bottles already in the cellar count as addable only while the user asks for them.
void ImportDialog::showSummary() {
    if (!checked_) return;
    const bool addAgain = addAgainBox_->isChecked();
    // With 10 new bottles and 3 already in the cellar, the box ticked gives 13 and unticked gives
    // 10.
    goodRows_ = checked_->added + (addAgain ? checked_->alreadyThere : 0);
    badRows_ = checked_->rowsWithProblems;
    QString summary = QStringLiteral("%1 can be added; %2")
                          .arg(data::bottleCount(goodRows_), rowsWithProblemsText(badRows_));
    const QStringList notes = outcomeNotes(*checked_, addAgain);
    if (!notes.isEmpty()) summary += QStringLiteral(". ") + notes.join(u' ');
    summaryLabel_->setText(summary);
    addButton_->setText(badRows_ > 0 ? QStringLiteral("Add the &Good Rows Only")
                                     : QStringLiteral("&Add Bottles"));
    // file_ is checked because ticking the box can reach here after forgetFile has cleared the
    // file.
    addButton_->setEnabled(file_ && goodRows_ > 0);
}

void ImportDialog::addBottles() {
    if (history_) {
        addHistoryRows();
        return;
    }
    const std::optional<DateOrder> order = chosenDateOrder();
    // Needs a file, a date order and something to add; the button's state should already ensure
    // this.
    if (!file_ || !order || goodRows_ == 0) return;
    // The room is checked for the rows that will be added before any write, so a full cellar adds
    // nothing.
    if (db::Status room = checkRoomForRows(cellar_, goodRows_); room.failed()) {
        prompter_.tell(QStringLiteral("Nothing was added: ") + room.error().message);
        return;
    }
    // The progress counts the rows of the file, of which several may make one bottle.
    const qint64 rows = checked_ ? checked_->goodRows + badRows_ : goodRows_ + badRows_;
    WorkProgress progress(this, QStringLiteral("Adding the bottles..."), rows, progressDelay_);
    const db::Result<ImportOutcome> outcome =
        exchange::addBottles(cellar_, csvBottles(*file_, mapping_, readPicture_), *order,
                             BadRows::SkipThem, importChoices(mapping_, addAgainBox_->isChecked()),
                             [&progress](qint64 done) { return progress.report(done); });
    // The progress is closed before any message, whatever the outcome.
    progress.finish();
    if (!outcome) {
        // A cancelled import shows its own message; other failures are prefixed "Nothing was
        // added: ".
        prompter_.tell(outcome.error().code == kImportCancelled
                           ? outcome.error().message
                           : QStringLiteral("Nothing was added: ") + outcome.error().message);
        return;
    }
    added_ = outcome->added;
    QStringList told{QStringLiteral("%1 %2 added to the cellar.")
                         .arg(data::bottleCount(added_),
                              added_ == 1 ? QStringLiteral("was") : QStringLiteral("were"))};
    told << outcomeNotes(*outcome, addAgainBox_->isChecked());
    prompter_.tell(told.join(u' '));
    // The dialog closes only after a successful add.
    accept();
}

void ImportDialog::showHistoryFile() {
    formatLabel_->setText(QStringLiteral("Separated by %1; %2; %3.")
                              .arg(separatorName(file_->separator()),
                                   encodingName(file_->encoding()),
                                   *history_ == HistoryColumns::Service
                                       ? QStringLiteral("a cellar service's Consumed export")
                                       : QStringLiteral("Vintrove's drinking history")));
    showPreview();
    mappingTable_->setRowCount(0);
    columnsLabel_->setText(
        QStringLiteral("The columns of a drinking history are known: each row goes into the "
                       "history with the wine it names."));
    // History dates have a fixed order, so the box is cleared and disabled.
    dateOrderBox_->setCurrentIndex(-1);
    dateOrderBox_->setEnabled(false);
    dateOrderLabel_->setText(*history_ == HistoryColumns::Service
                                 ? QStringLiteral("The cellar services write month/day/year.")
                                 : QStringLiteral("Dates are written year-month-day."));
    // Add-again has no meaning for history, whose import skips rows already there by their key.
    addAgainBox_->setChecked(false);
    addAgainBox_->setEnabled(false);
    showEncoding();
    checkHistoryRows();
}

void ImportDialog::checkHistoryRows() {
    goodRows_ = badRows_ = 0;
    addButton_->setEnabled(false);
    problemsTable_->setRowCount(0);
    const auto defaultFollows = qScopeGuard([this] { updateDefaultButton(); });
    // Checks without writing; the count of rows that can be added enables the button.
    const db::Result<HistoryImportOutcome> outcome = checkHistory(cellar_, *file_);
    if (!outcome) {
        summaryLabel_->setText(outcome.error().message);
        return;
    }
    goodRows_ = outcome->added;
    badRows_ = outcome->rowsWithProblems;
    summaryLabel_->setText(historyPreviewText(*outcome));
    listProblems(outcome->problems);
    addButton_->setText(badRows_ > 0 ? QStringLiteral("Add the &Good Rows Only")
                                     : QStringLiteral("&Add to History"));
    addButton_->setEnabled(goodRows_ > 0);
}

void ImportDialog::addHistoryRows() {
    if (!file_ || goodRows_ == 0) return;
    // Bad rows are skipped; the count added and the rows left out are reported in the message.
    const db::Result<HistoryImportOutcome> outcome = addHistory(cellar_, *file_, BadRows::SkipThem);
    if (!outcome) {
        prompter_.tell(QStringLiteral("Nothing was added: ") + outcome.error().message);
        return;
    }
    historyAdded_ = outcome->added;
    prompter_.tell(historyAddedText(*outcome));
    accept();
}

}  // namespace vt::exchange
