/*
 * Builds the "Print Reports" window in code from design-pixel geometry, then wires it so that
 * entering a report's box selects that report, choosing a report points the first sort level at
 * its field, and number boxes are screened key by key. The constructor must run the builders
 * before the wiring, the entry rules and load, since each later step reaches controls the builders
 * made. Focus events from the watched boxes drive selection on entry and the year and rating
 * checks on leaving. The Then By boxes enable or clear the sort levels below them in a cascade.
 * Preview gathers the controls into a ReportRequest and passes it, with the context's folder and
 * engine, to previewReport, whose outcome may bring a message and a refocused box.
 */
#include "reports/ReportDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "assets/Pictures.h"
#include "data/EntryRules.h"
#include "platform/Backdrop.h"
#include "platform/KeyFilter.h"
#include "platform/Prompter.h"
#include "platform/Threed.h"
#include "platform/Twips.h"
#include "reportengine/ReportEngine.h"
#include "reports/StandardReports.h"
#include "reports/WholeNumber.h"

namespace vt::reports {
namespace {

constexpr qreal kDialogPoints = 8.4;
constexpr int kDialogWidth = 640;  // design pixels at 96 dpi
constexpr int kDialogHeight = 456;
constexpr int kRowHeight = 22;
// Equal to QLineEdit's own default maximum length, so a box given it has no tighter limit than an
// untouched box.
constexpr int kNoLengthLimit = 32767;
// Character code of Return as the key filter hands it over; enterKey and vintageKey compare each
// key against it.
constexpr char16_t kEnter = 13;

// Geometry in design pixels, 15 twips each, scaled for the screen like every window.
QRect at(int x, int y, int width, int height) {
    // 1440 twips to the inch over 96 dots gives 15 a pixel: the dialog's at(0, 0, 640, 456)
    // becomes 9600 by 6840 twips before twipsRect scales it.
    return platform::twipsRect(x * 15, y * 15, width * 15, height * 15);
}

// Focus that goes to a message box or a pop-up, or leaves the program, is not a move from
// one control to another: the control neither leaves nor enters.
bool isWindowFocusChange(const QEvent* event) {
    // The cast holds only because eventFilter calls this for FocusIn and FocusOut events alone.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

// An exclusive group refuses to uncheck its checked button; clearing a sort level must
// leave neither direction selected.
void clearChoice(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) button->setChecked(false);
    // Exclusivity comes back afterwards, so once the user picks a direction, the other is again
    // unchecked by it.
    group->setExclusive(true);
}

}  // namespace

// Building comes first because wiring, the entry rules and load all reach the controls it creates;
// load sets the starting choices last. WA_DeleteOnClose makes the dialog free itself once closed.
ReportDialog::ReportDialog(const ReportContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmPrint"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    wireControls();
    installEntryRules();
    load();
}

// ---- Building the window --------------------------------------------------------------

void ReportDialog::buildWindow() {
    setWindowTitle(QStringLiteral("Print Reports"));
    // A fixed single border: no minimise or maximise buttons, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(platform::designFont(kDialogPoints));
    setFixedSize(at(0, 0, kDialogWidth, kDialogHeight).size());
    // Every control is made a child of this backdrop, which fills the dialog, so the picture lies
    // beneath them all.
    auto background = new platform::Backdrop(assets::reportsPicturePath(), this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(rect());
    // The general reports must be built first: they create reportOptions_, which every later
    // addOption joins.
    buildGeneralReports(background);
    buildSpecificReports(background);
    buildCustomReport(background);
    buildDrunkInYearReport(background);
    buildSortOptions(background);
    buildButtons(background);
}

QLabel* ReportDialog::addLabel(QWidget* area, const char* name, const QString& caption,
                               QRect geometry, bool heading) {
    auto label = new QLabel(caption, area);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    if (heading) label->setFont(platform::designFont(kDialogPoints, true));
    return label;
}

QRadioButton* ReportDialog::addOption(QWidget* area, const char* name, const QString& caption,
                                      ReportOption option, QRect geometry) {
    auto button = new QRadioButton(caption, area);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // The button's id in the group is its ReportOption value, which is how idClicked and checkedId
    // turn back into a report; optionButtons_ keeps the same mapping the other way for
    // selectReport.
    reportOptions_->addButton(button, int(option));
    optionButtons_[std::size_t(option)] = button;
    return button;
}

QLineEdit* ReportDialog::addBox(QWidget* area, const char* name, int maxLength, QRect geometry) {
    auto box = new QLineEdit(area);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    // The limit set here is permanent for the report boxes; customFieldChanged later resets the
    // custom boxes' limits to fit their field.
    box->setMaxLength(maxLength);
    return box;
}

// A drop-down list that takes no typing.
QComboBox* ReportDialog::addList(QWidget* area, const char* name, const QStringList& entries,
                                 QRect geometry) {
    auto list = new QComboBox(area);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(false);
    for (int position = 0; position < entries.size(); ++position) {
        // Positions in the list match positions in the given entries, which reportOptionClicked
        // and customFieldChanged rely on when they set or read an index of a reportFields() list.
        list->addItem(entries.at(position), position);
    }
    list->setGeometry(geometry);
    return list;
}

void ReportDialog::buildGeneralReports(QWidget* area) {
    // Exclusive, so checking one report unchecks the one before; until load selects one, checkedId
    // is -1.
    reportOptions_ = new QButtonGroup(this);
    reportOptions_->setExclusive(true);
    Label4 = addLabel(area, "Label4", QStringLiteral("General Reports"), at(12, 10, 220, 18), true);
    Label1 =
        addLabel(area, "Label1", QStringLiteral("Report is first sorted by:"), at(24, 29, 220, 16));
    struct GeneralOption {
        const char* name;
        QString caption;
        ReportOption report;
        QRect geometry;
    };
    const GeneralOption options[] = {
        {"Option14", QStringLiteral("All Wineries"), ReportOption::AllWineries,
         at(24, 47, 150, 20)},
        {"Option15", QStringLiteral("All Types of Wine"), ReportOption::AllTypesOfWine,
         at(24, 67, 150, 20)},
        {"Option18", QStringLiteral("All Cellar Locations"), ReportOption::AllCellarLocations,
         at(24, 87, 150, 20)},
        {"Option16", QStringLiteral("All Vintages"), ReportOption::AllVintages,
         at(178, 47, 176, 20)},
        {"Option17", QStringLiteral("All Ratings"), ReportOption::AllRatings, at(178, 67, 176, 20)},
        {"Option20", QStringLiteral("All bottles maturing this year"),
         ReportOption::AllMaturingThisYear, at(178, 87, 176, 20)},
    };
    for (const GeneralOption& option : options) {
        addOption(area, option.name, option.caption, option.report, option.geometry);
    }
}

void ReportDialog::buildSpecificReports(QWidget* area) {
    Label3 =
        addLabel(area, "Label3", QStringLiteral("Specific Reports"), at(12, 116, 220, 18), true);
    Label7 = addLabel(area, "Label7", QStringLiteral("Report is first sorted by:"),
                      at(24, 135, 220, 16));
    // One row a report, 26 pixels apart: the texts have a wide box, the numbers a list of
    // comparisons and a narrow box.
    struct SpecificRow {
        const char* option;
        QString caption;
        ReportOption report;
        QLineEdit** box;
        const char* boxName;
        int maxLength;
        QComboBox** list = nullptr;
        const char* listName = nullptr;
    };
    const SpecificRow rows[] = {
        {"Option10", QStringLiteral("Winery"), ReportOption::Winery, &Text2, "Text2",
         kNoLengthLimit},
        {"Option9", QStringLiteral("Type of Wine"), ReportOption::TypeOfWine, &Text1, "Text1",
         kNoLengthLimit},
        {"Option13", QStringLiteral("Cellar Location"), ReportOption::CellarLocation, &Text6,
         "Text6", 20},
        {"Option11", QStringLiteral("Vintage"), ReportOption::Vintage, &Text3, "Text3", 4, &Combo11,
         "Combo11"},
        {"Option12", QStringLiteral("Rating"), ReportOption::Rating, &Text4, "Text4", 3, &Combo10,
         "Combo10"},
        {"Option21", QStringLiteral("Maturity date"), ReportOption::MaturityDate, &Text9, "Text9",
         4, &Combo12, "Combo12"},
    };
    // Rows start at 155 and step by 26: 155, 181, 207, 233, 259 and 285 for the maturity row. A
    // wide box spans 138 to 354, and a list plus narrow box end at the same edge, 298 + 56.
    int top = 155;
    for (const SpecificRow& row : rows) {
        addOption(area, row.option, row.caption, row.report, at(24, top, 112, kRowHeight));
        if (row.list == nullptr) {
            *row.box = addBox(area, row.boxName, row.maxLength, at(138, top, 216, kRowHeight));
        } else {
            *row.list =
                addList(area, row.listName, comparisonPhrases(), at(138, top, 156, kRowHeight));
            *row.box = addBox(area, row.boxName, row.maxLength, at(298, top, 56, kRowHeight));
        }
        top += 26;
    }
}

void ReportDialog::buildCustomReport(QWidget* area) {
    addOption(area, "Option19", QStringLiteral("Create Custom Report by:"), ReportOption::Custom,
              at(24, 316, 240, 20));
    Combo5 = addList(area, "Combo5", reportFields(), at(36, 340, 80, kRowHeight));
    // The operator lists start empty; customFieldChanged fills them once load has picked each
    // field.
    Combo8 = addList(area, "Combo8", {}, at(120, 340, 156, kRowHeight));
    Text7 = addBox(area, "Text7", kNoLengthLimit, at(280, 340, 74, kRowHeight));
    Combo6 = addList(area, "Combo6", {QStringLiteral("And"), QStringLiteral("Or")},
                     at(36, 366, 64, kRowHeight));
    Combo7 = addList(area, "Combo7", reportFields(), at(36, 392, 80, kRowHeight));
    Combo9 = addList(area, "Combo9", {}, at(120, 392, 156, kRowHeight));
    Text8 = addBox(area, "Text8", kNoLengthLimit, at(280, 392, 74, kRowHeight));
}

// Below the reports of the bottles, the one of the drinking history, which asks for a year.
void ReportDialog::buildDrunkInYearReport(QWidget* area) {
    addOption(area, "Option22", QStringLiteral("Bottles Drunk in a Year"),
              ReportOption::DrunkInYear, at(24, 424, 170, kRowHeight));
    // Four characters, the length yearLeft accepts as a whole year.
    Text10 = addBox(area, "Text10", 4, at(198, 424, 56, kRowHeight));
}

ReportDialog::SortLevelControls ReportDialog::addSortLevel(QWidget* area, int level,
                                                           QRect geometry) {
    auto frame = new platform::SSFrame(area);
    // Level 0 builds Frame1, Combo1, Label6 and Option1 and Option2; level 3 builds Frame4,
    // Check13, Combo4, Label10 and Option7 and Option8.
    frame->setObjectName(QStringLiteral("Frame%1").arg(level + 1));
    frame->setGeometry(geometry);
    frame->setFaceColor(QColor());  // the picture shows through
    sortFrames_[std::size_t(level)] = frame;

    // The designer's names: level 1 has no check box; levels 2 to 4 number on from 11.
    static const char* const checks[] = {nullptr, "Check11", "Check12", "Check13"};
    static const char* const inLabels[] = {"Label6", "Label8", "Label9", "Label10"};
    SortLevelControls controls;
    // Level 0 leaves thenBy null, which request() checks for and wireControls avoids by starting
    // its loop at level 1.
    if (checks[level]) {
        controls.thenBy = new QCheckBox(QStringLiteral("Then By"), frame);
        controls.thenBy->setObjectName(QString::fromLatin1(checks[level]));
        controls.thenBy->setGeometry(at(10, 10, 72, 20));
    }
    const QByteArray listName = QByteArray("Combo") + QByteArray::number(level + 1);
    controls.field =
        addList(frame, listName.constData(), reportFields(), at(86, 9, 104, kRowHeight));
    controls.in = addLabel(frame, inLabels[level], QStringLiteral("In"), at(198, 10, 40, 20));
    controls.ascending = new QRadioButton(QStringLiteral("Ascending Order"), frame);
    controls.ascending->setObjectName(QStringLiteral("Option%1").arg(2 * level + 1));
    controls.ascending->setGeometry(at(10, 38, 122, 20));
    controls.descending = new QRadioButton(QStringLiteral("Descending Order"), frame);
    controls.descending->setObjectName(QStringLiteral("Option%1").arg(2 * level + 2));
    controls.descending->setGeometry(at(134, 38, 122, 20));
    // Each level's two directions get a group of their own, so they exclude each other but neither
    // the report options nor other levels; a QButtonGroup is exclusive by default.
    controls.directions = new QButtonGroup(frame);
    controls.directions->addButton(controls.ascending);
    controls.directions->addButton(controls.descending);
    return controls;
}

void ReportDialog::buildSortOptions(QWidget* area) {
    Label5 =
        addLabel(area, "Label5", QStringLiteral("Bottle Sort Options"), at(368, 10, 260, 18), true);
    // Frames lie 70 pixels apart, at 32, 102, 172 and 242, each 66 high.
    for (int level = 0; level < 4; ++level) {
        sortLevels_[std::size_t(level)] =
            addSortLevel(area, level, at(368, 32 + 70 * level, 260, 66));
    }
    // Level 1 is always in use; below it only the first "Then By" can be checked at first.
    for (int level = 1; level < 4; ++level) clearSortLevel(level);
    // thenByChanged enables these in turn as the level above them is checked.
    sortLevels_[2].thenBy->setEnabled(false);
    sortLevels_[3].thenBy->setEnabled(false);
}

void ReportDialog::buildButtons(QWidget* area) {
    SSCommand2 = new platform::SSCommand(QStringLiteral("Preview Report"), area);
    SSCommand2->setObjectName(QStringLiteral("SSCommand2"));
    SSCommand2->setGeometry(at(368, 320, 124, 40));
    SSCommand1 = new platform::SSCommand(QStringLiteral("Done"), area);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setGeometry(at(504, 320, 124, 40));
    for (platform::SSCommand* button : {SSCommand2, SSCommand1}) {
        button->setFont(platform::designFont(kDialogPoints, true));
        button->setHoverHighlight(true);
        // Enter moves between boxes here; it never presses a button by itself.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void ReportDialog::wireControls() {
    // idClicked fires only on a user's click, not on setChecked, so selectReport calls
    // reportOptionClicked itself.
    connect(reportOptions_, &QButtonGroup::idClicked, this,
            [this](int id) { reportOptionClicked(ReportOption(id)); });
    // activated fires only when the user picks an entry, so setCurrentIndex in load does not
    // refill the operator lists; load calls customFieldChanged directly instead.
    connect(Combo5, &QComboBox::activated, this,
            [this] { customFieldChanged(Combo5, Combo8, Text7); });
    connect(Combo7, &QComboBox::activated, this,
            [this] { customFieldChanged(Combo7, Combo9, Text8); });
    for (int level = 1; level < 4; ++level) {
        // toggled fires for programmatic changes too, which lets thenByChanged's unchecking of the
        // next box cascade down the levels.
        connect(sortLevels_[std::size_t(level)].thenBy, &QCheckBox::toggled, this,
                [this, level](bool checked) { thenByChanged(level, checked); });
    }
    connect(SSCommand2, &QPushButton::clicked, this, &ReportDialog::SSCommand2_Click);
    connect(SSCommand1, &QPushButton::clicked, this, &QDialog::close);
}

void ReportDialog::installEntryRules() {
    using Pastes = platform::CharacterKeyFilter::Pastes;
    keyFilter_ = new platform::CharacterKeyFilter(this);
    // Each rule returns whether the key may go into the box; enterKey returns false for every
    // Enter and so keeps it out.
    keyFilter_->watch(Text1, [this](QChar key) { return enterKey(Text1, key); });
    keyFilter_->watch(Text2, [this](QChar key) { return enterKey(Text2, key); });
    keyFilter_->watch(
        Text3, [this](QChar key) { return vintageKey(key); }, Pastes::AsTyped);
    keyFilter_->watch(
        Text4, [this](QChar key) { return numericKey(Text4, key); }, Pastes::AsTyped);
    keyFilter_->watch(
        Text9, [this](QChar key) { return numericKey(Text9, key); }, Pastes::AsTyped);
    keyFilter_->watch(
        Text10, [this](QChar key) { return numericKey(Text10, key); }, Pastes::AsTyped);
    // The custom rules read the field list at each key, so a box switches between free text and
    // numbers as soon as its field does.
    keyFilter_->watch(
        Text7, [this](QChar key) { return customValueKey(Combo5, Text7, key); }, Pastes::AsTyped);
    keyFilter_->watch(
        Text8, [this](QChar key) { return customValueKey(Combo7, Text8, key); }, Pastes::AsTyped);
    // Text dragged in would pass by the key rules of the number boxes.
    for (QLineEdit* box : {Text3, Text4, Text9, Text7, Text8, Text10}) box->setAcceptDrops(false);
    // Only these controls report focus to eventFilter: focus on the comparison lists, the operator
    // lists, Combo6 or the sort controls selects no report.
    for (QWidget* control : std::initializer_list<QWidget*>{
             Text1, Text2, Text3, Text4, Text6, Text7, Text8, Text9, Text10, Combo5, Combo7}) {
        control->installEventFilter(this);
    }
}

// The loading order: the first report, the pointer, the first entry of each list, then
// the first level's direction.
void ReportDialog::load() {
    // No report is checked yet, so selectReport goes on to reportOptionClicked, which puts level 1
    // on Winery and moves no focus.
    selectReport(ReportOption::AllWineries);
    setCursor(Qt::ArrowCursor);
    for (QComboBox* list :
         {sortLevels_[0].field, Combo5, Combo6, Combo7, Combo10, Combo11, Combo12}) {
        list->setCurrentIndex(0);
    }
    // Setting the index above emitted no activated, so the operator lists and value limits for
    // Winery, the first field, are set here: only Like, and no length limit.
    customFieldChanged(Combo5, Combo8, Text7);
    customFieldChanged(Combo7, Combo9, Text8);
    sortLevels_[0].ascending->setChecked(true);
    // The focus starts on the chosen report, so that no box selects another at once.
    optionButtons_[std::size_t(ReportOption::AllWineries)]->setFocus(Qt::OtherFocusReason);
}

// ---- The report options ---------------------------------------------------------------

std::optional<ReportOption> ReportDialog::selectedReport() const {
    // checkedId is -1 when no button of the group is checked, which gives an empty optional.
    const int id = reportOptions_->checkedId();
    if (id < 0) return std::nullopt;
    return ReportOption(id);
}

// Choosing a report puts the first sort level on its field; five of the single-field
// reports, and the bottles drunk in a year, take the focus into their box.
void ReportDialog::reportOptionClicked(ReportOption option) {
    // The numbers are positions in reportFields(): Vintage maps to 2, Year. MaturityDate, Custom
    // and DrunkInYear have no entry and leave level 1's field as it is.
    static const std::pair<ReportOption, int> firstSortFields[] = {
        {ReportOption::AllWineries, 0},         {ReportOption::Winery, 0},
        {ReportOption::AllTypesOfWine, 1},      {ReportOption::TypeOfWine, 1},
        {ReportOption::AllVintages, 2},         {ReportOption::Vintage, 2},
        {ReportOption::AllRatings, 3},          {ReportOption::Rating, 3},
        {ReportOption::AllCellarLocations, 4},  {ReportOption::CellarLocation, 4},
        {ReportOption::AllMaturingThisYear, 5},
    };
    for (const auto& [report, field] : firstSortFields) {
        if (report == option) sortLevels_[0].field->setCurrentIndex(field);
    }
    // Moving the focus into the box raises FocusIn, which selectReport answers at once because the
    // report is already checked.
    const std::pair<ReportOption, QLineEdit*> focusBoxes[] = {
        {ReportOption::Winery, Text2},         {ReportOption::TypeOfWine, Text1},
        {ReportOption::Vintage, Text3},        {ReportOption::Rating, Text4},
        {ReportOption::CellarLocation, Text6}, {ReportOption::DrunkInYear, Text10},
    };
    for (const auto& [report, box] : focusBoxes) {
        if (report == option) box->setFocus(Qt::OtherFocusReason);
    }
}

// Selecting a report from the program acts as a click when it changes the selection.
void ReportDialog::selectReport(ReportOption option) {
    QRadioButton* button = optionButtons_[std::size_t(option)];
    // Returning on an already checked button breaks the loop between a box taking focus and
    // reportOptionClicked giving focus to that same box.
    if (button->isChecked()) return;
    button->setChecked(true);
    reportOptionClicked(option);
}

void ReportDialog::boxEntered(QObject* box) {
    // Both custom boxes and both custom field lists select Custom; entering Text9 selects
    // MaturityDate, which then moves no focus.
    const std::pair<QObject*, ReportOption> reportOfBox[] = {
        {Text2, ReportOption::Winery},         {Text1, ReportOption::TypeOfWine},
        {Text6, ReportOption::CellarLocation}, {Text3, ReportOption::Vintage},
        {Text4, ReportOption::Rating},         {Text9, ReportOption::MaturityDate},
        {Text7, ReportOption::Custom},         {Text8, ReportOption::Custom},
        {Combo5, ReportOption::Custom},        {Combo7, ReportOption::Custom},
        {Text10, ReportOption::DrunkInYear},
    };
    for (const auto& [control, report] : reportOfBox) {
        if (control == box) selectReport(report);
    }
}

void ReportDialog::boxLeft(QObject* box) {
    // Only the two year boxes and the rating are checked on leaving; every other box keeps
    // whatever it holds.
    if (box == Text3) yearLeft(Text3);
    if (box == Text10) yearLeft(Text10);
    if (box == Text4) ratingLeft();
}

bool ReportDialog::eventFilter(QObject* watched, QEvent* event) {
    // Window-level focus changes are dropped, so a message box opened while a box is being left
    // does not count as leaving or entering it again.
    if (event->type() == QEvent::FocusIn && !isWindowFocusChange(event)) boxEntered(watched);
    if (event->type() == QEvent::FocusOut && !isWindowFocusChange(event)) boxLeft(watched);
    // The base result is passed on, so the watched control still receives each focus event.
    return QDialog::eventFilter(watched, event);
}

// ---- Typing and leaving the boxes -----------------------------------------------------

// Enter moves on from the type of wine to the winery, the vintage and the rating.
bool ReportDialog::enterKey(QLineEdit* box, QChar key) {
    // Every other key passes; Enter is always kept out of the box, even where no next box follows.
    if (key != kEnter) return true;
    const std::pair<QLineEdit*, QLineEdit*> chain[] = {
        {Text1, Text2}, {Text2, Text3}, {Text3, Text4}};
    for (const auto& [from, to] : chain) {
        if (from == box) to->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

bool ReportDialog::numericKey(QLineEdit* box, QChar key) {
    // Enter, Tab and the other control keys are no part of a number: they pass untested.
    if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
    // The verdict judges the key against the box's current text under the context's locale;
    // anything but Take shows the numeric message and keeps the key out.
    if (data::numericKeyVerdict(box->text(), key, data::NumericVariation::None, context_.locale) ==
        data::KeyVerdict::Take) {
        return true;
    }
    context_.prompter->tell(QString(data::kNumericValueMessage));
    return false;
}

// The vintage takes its first character untested; a key refused later empties the box.
bool ReportDialog::vintageKey(QChar key) {
    // Enter is handled before the control-key pass, so from the vintage it moves on to the rating
    // box.
    if (key == kEnter) return enterKey(Text3, key);
    if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
    const auto verdict = data::numericKeyVerdict(
        Text3->text(), key, data::NumericVariation::FirstCharacterFree, context_.locale);
    if (verdict == data::KeyVerdict::Take) return true;
    context_.prompter->tell(QString(data::kNumericValueMessage));
    Text3->clear();
    Text3->setFocus(Qt::OtherFocusReason);
    return false;
}

// A custom value is a number only while its field is Year, Rating or Mature.
bool ReportDialog::customValueKey(const QComboBox* field, QLineEdit* box, QChar key) {
    // Text fields take any key, Enter included.
    if (!isNumberField(field->currentIndex())) return true;
    return numericKey(box, key);
}

// The vintage and the year of the bottles drunk are whole years or nothing.
void ReportDialog::yearLeft(QLineEdit* box) {
    const QString year = box->text();
    // A partial year such as 199 has three characters and is refused with a message and the focus
    // sent back; an empty box or 1998 leave quietly.
    if (year.isEmpty() || year.size() == 4) return;
    context_.prompter->tell(QString::fromUtf16(kIncompleteYear));
    box->setFocus(Qt::OtherFocusReason);
}

void ReportDialog::ratingLeft() {
    if (Text4->text().isEmpty()) return;
    // When the helper yields no text, the rating stays as typed and no message is shown.
    if (const std::optional<QString> whole = wholeNumberText(Text4->text(), context_.locale)) {
        Text4->setText(*whole);
    }
}

// A new field for a custom criterion: its value is emptied and its operators are those
// the field can be compared by.
void ReportDialog::customFieldChanged(const QComboBox* field, QComboBox* operators,
                                      QLineEdit* value) {
    // The old value is cleared before the new limit is set, so no text is cut short by it.
    value->clear();
    operators->clear();
    const int position = field->currentIndex();
    if (isNumberField(position)) {
        // Year at position 2 gets all six phrases and a limit of 4; Winery at 0 gets only Like and
        // no limit.
        operators->addItems(comparisonPhrases());
    } else {
        operators->addItem(QString::fromUtf16(kLikePhrase));
    }
    operators->setCurrentIndex(0);
    const int maxLength = position == kYearField     ? 4
                          : position == kRatingField ? 3
                          : position == kMatureField ? 20
                                                     : kNoLengthLimit;
    value->setMaxLength(maxLength);
}

// ---- The "Then By" cascade ------------------------------------------------------------

void ReportDialog::thenByChanged(int level, bool checked) {
    SortLevelControls& controls = sortLevels_[std::size_t(level)];
    if (checked) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 controls.field, controls.in, controls.ascending, controls.descending}) {
            control->setEnabled(true);
        }
        // A newly checked level starts on the first field, Winery, in ascending order.
        controls.field->setCurrentIndex(0);
        controls.ascending->setChecked(true);
        // Only now can the next level's box be checked; the last level has none.
        if (level + 1 < 4) sortLevels_[std::size_t(level + 1)].thenBy->setEnabled(true);
        return;
    }
    clearSortLevel(level);
    // The levels below go with it: unchecking the next box clears them in turn.
    if (level + 1 < 4) {
        QCheckBox* next = sortLevels_[std::size_t(level + 1)].thenBy;
        // Unchecking a box that is already unchecked emits no toggled, so the cascade stops at the
        // first level that was off.
        next->setChecked(false);
        next->setEnabled(false);
    }
}

void ReportDialog::clearSortLevel(int level) {
    SortLevelControls& controls = sortLevels_[std::size_t(level)];
    // Index -1 leaves the list blank, which request() reads as an empty field.
    controls.field->setCurrentIndex(-1);
    clearChoice(controls.directions);
    for (QWidget* control : std::initializer_list<QWidget*>{
             controls.field, controls.in, controls.ascending, controls.descending}) {
        control->setEnabled(false);
    }
}

// ---- Preview and closing --------------------------------------------------------------

ReportRequest ReportDialog::request() const {
    ReportRequest request;
    // Empty when no report is checked.
    request.option = selectedReport();
    request.winery = Text2->text();
    request.typeOfWine = Text1->text();
    request.cellarLocation = Text6->text();
    request.vintage = Text3->text();
    request.vintagePhrase = Combo11->currentText();
    request.rating = Text4->text();
    request.ratingPhrase = Combo10->currentText();
    request.maturity = Text9->text();
    request.maturityPhrase = Combo12->currentText();
    request.first = {Combo5->currentText(), Combo8->currentText(), Text7->text()};
    request.joiningWord = Combo6->currentText();
    request.second = {Combo7->currentText(), Combo9->currentText(), Text8->text()};
    request.drunkYear = Text10->text();
    for (std::size_t level = 0; level < sortLevels_.size(); ++level) {
        const SortLevelControls& controls = sortLevels_[level];
        SortLevel& sort = request.sort[level];
        // Level 1 has no box and so never reads as Then By.
        sort.thenBy = controls.thenBy && controls.thenBy->isChecked();
        sort.field = controls.field->currentText();
        // A cleared level has neither direction checked and leaves direction empty.
        if (controls.ascending->isChecked()) sort.direction = SortDirection::Ascending;
        if (controls.descending->isChecked()) sort.direction = SortDirection::Descending;
    }
    return request;
}

void ReportDialog::SSCommand2_Click() {
    // context_.engine is dereferenced here, so the context must supply one before a preview is
    // asked for.
    showPreviewOutcome(previewReport(request(), context_.folder, *context_.engine, this));
}

void ReportDialog::showPreviewOutcome(const PreviewOutcome& outcome) {
    // An empty message covers both a started preview and a sort state that orders nothing: neither
    // needs telling.
    if (outcome.message.isEmpty()) return;
    context_.prompter->tell(outcome.message);
    // The focus moves after the message, to the box the message is about.
    if (outcome.focus == FocusAfter::FirstCustomValue) Text7->setFocus(Qt::OtherFocusReason);
    if (outcome.focus == FocusAfter::SecondCustomValue) Text8->setFocus(Qt::OtherFocusReason);
    if (outcome.focus == FocusAfter::DrunkYear) Text10->setFocus(Qt::OtherFocusReason);
}

// Done, the close box and Escape all end here: nothing of this run stays in the engine.
void ReportDialog::done(int result) {
    // Undoes the arrow cursor set by load.
    unsetCursor();
    context_.engine->discardRun();
    // With WA_DeleteOnClose set in the constructor, the dialog is freed once it closes.
    QDialog::done(result);
}

}  // namespace vt::reports
