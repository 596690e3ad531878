/*
 * Shows the "additional view options" window, where the user picks up to three sort levels for the
 * main window's view. Each level pairs a column list with its own Ascending/Descending pair. The
 * first level is always used; the "Then By" checks switch the second and third levels on and off.
 * "&Sort" turns the chosen levels into a view query, sets it on the data control, saves it in the
 * settings file and refreshes. "&Done" closes the window, and because it deletes on close, each
 * opening starts fresh.
 */
#include "find/SortDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "data/Settings.h"
#include "db/DataControl.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

namespace vt::find {

using platform::twipsRect;

namespace {

// The window is 3780 x 3552 twips over all; its border and caption bar take the rest.
constexpr int kClientWidth = 3690;
constexpr int kClientHeight = 3150;
// The view options stand this far right of the main window's left edge.
constexpr int kBesideOwner = 5500;
constexpr int kListWidth = 1560;
constexpr int kRowHeight = 315;
constexpr int kOptionHeight = 255;
// The point size of the dialog's design font; Label1 uses the same size in bold.
constexpr qreal kPoints = 9.75;

}  // namespace

SortDialog::SortDialog(db::DataControl& dataControl, const DialogContext& context, QWidget* owner)
    : QWidget(owner, kOnTopDialogFlags), Data1(dataControl), context_(context) {
    setObjectName(QStringLiteral("frmSort"));
    // Done only calls close(), and this attribute makes that close delete the window too.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vintrove Additional View Options"));
    setFont(platform::designFont(kPoints));
    setFixedSize(platform::twipsSize(kClientWidth, kClientHeight));
    buildWindow();
    placeBesideOwner();
}

// ---- Building the window --------------------------------------------------------------

void SortDialog::buildWindow() {
    Label1 = new QLabel(QStringLiteral("View Your Cellar by:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(platform::designFont(kPoints, true));
    Label1->setGeometry(twipsRect(120, 45, 3450, 285));

    auto frame = new QGroupBox(QStringLiteral("Sort Cellar First by : "), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twipsRect(120, 300, 3450, 840));
    Frame1 = frame;
    // The first level lives inside Frame1, so its coordinates are relative to the group box. That
    // is why addLevel gives it the smaller left edge.
    first_ = addLevel(Frame1, firstLevelColumns(), 1, 1, 390);
    first_.ascending->setChecked(true);

    Check1 = addCheck("Check1", "Then By:", 1200);
    // The list and option numbers run Combo1..3 with Option1/2, 3/4 and 5/6, so every control
    // keeps a distinct object name.
    second_ = addLevel(this, laterLevelColumns(), 2, 3, 1530);
    Check2 = addCheck("Check2", "Then By :", 1980);
    third_ = addLevel(this, laterLevelColumns(), 3, 5, 2310);
    // The later levels start disabled with neither option set; they wake only when their checks
    // are clicked.
    enableLevel(second_, false);
    enableLevel(third_, false);
    connect(Check1, &QCheckBox::clicked, this, &SortDialog::Check1_Click);
    connect(Check2, &QCheckBox::clicked, this, &SortDialog::Check2_Click);

    SSCommand1 = new platform::SSCommand(QStringLiteral("&Sort"), this);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    SSCommand1->setGeometry(twipsRect(480, 2760, 1200, 345));
    SSCommand2 = new platform::SSCommand(QStringLiteral("&Done"), this);
    SSCommand2->setObjectName(QStringLiteral("SSCommand2"));
    SSCommand2->setGeometry(twipsRect(2010, 2760, 1200, 345));
    for (platform::SSCommand* button : {SSCommand1, SSCommand2}) {
        button->setFont(platform::designFont(8.25, true));
    }
    connect(SSCommand1, &QPushButton::clicked, this, &SortDialog::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &SortDialog::SSCommand2_Click);
}

// The list at the left, its two options stacked to its right in a frame of their own.
SortDialog::Level SortDialog::addLevel(QWidget* parent, const QStringList& columns, int listNumber,
                                       int optionNumber, int top) {
    // 240 on the dialog lines up with 120 inside Frame1, whose own left edge is at 120.
    const int left = parent == this ? 240 : 120;
    Level level;
    level.list = new QComboBox(parent);
    level.list->setObjectName(QStringLiteral("Combo%1").arg(listNumber));
    level.list->addItems(columns);
    level.list->setCurrentIndex(0);
    level.list->setGeometry(twipsRect(left, top, kListWidth, kRowHeight));

    auto pair = new QWidget(parent);
    pair->setObjectName(QStringLiteral("Frame%1").arg(listNumber + 1));
    // The pair starts 90 twips above the list and is two option rows tall (510 twips), so the
    // options stand level with the list.
    pair->setGeometry(twipsRect(left + kListWidth + 150, top - 90, 1440, 2 * kOptionHeight));
    level.ascending = new QRadioButton(QStringLiteral("Ascending"), pair);
    level.ascending->setObjectName(QStringLiteral("Option%1").arg(optionNumber));
    level.ascending->setGeometry(twipsRect(0, 0, 1440, kOptionHeight));
    level.descending = new QRadioButton(QStringLiteral("Descending"), pair);
    level.descending->setObjectName(QStringLiteral("Option%1").arg(optionNumber + 1));
    level.descending->setGeometry(twipsRect(0, kOptionHeight, 1440, kOptionHeight));
    // The group is parented to the pair widget, so each level's two options exclude each other but
    // not the other levels' options.
    level.directions = new QButtonGroup(pair);
    level.directions->addButton(level.ascending);
    level.directions->addButton(level.descending);
    return level;
}

QCheckBox* SortDialog::addCheck(const char* name, const char* caption, int top) {
    auto check = new QCheckBox(QString::fromLatin1(caption), this);
    check->setObjectName(QString::fromLatin1(name));
    check->setGeometry(twipsRect(120, top, 1500, 285));
    return check;
}

void SortDialog::placeBesideOwner() {
    const QWidget* owner = parentWidget();
    // Without an owner the window stays wherever Qt placed it.
    if (!owner) return;
    const QRect ownerFrame = owner->frameGeometry();
    // Only the left edge is offset; the top matches the owner's frame top.
    move(ownerFrame.left() + platform::twipsToPixels(kBesideOwner), ownerFrame.top());
}

// ---- The levels -----------------------------------------------------------------------

void SortDialog::enableLevel(const Level& level, bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(level.list), static_cast<QWidget*>(level.ascending),
          static_cast<QWidget*>(level.descending)}) {
        control->setEnabled(enabled);
    }
}

// An exclusive group keeps one option on; it lets go only while it is not exclusive.
void SortDialog::clearOptions(const Level& level, std::initializer_list<QRadioButton*> options) {
    level.directions->setExclusive(false);
    for (QRadioButton* option : options) option->setChecked(false);
    level.directions->setExclusive(true);
}

void SortDialog::Check1_Click() {
    const bool checked = Check1->isChecked();
    enableLevel(second_, checked);
    if (checked) {
        // Re-checking always returns the level to Ascending, whatever it showed before.
        second_.ascending->setChecked(true);
    } else {
        // Both options are cleared, so a disabled second level shows no direction at all.
        clearOptions(second_, {second_.ascending, second_.descending});
    }
}

// Unchecking the third level clears its "Ascending" alone, as it always has.
void SortDialog::Check2_Click() {
    const bool checked = Check2->isChecked();
    enableLevel(third_, checked);
    if (checked) {
        third_.ascending->setChecked(true);
        return;
    }
    // If Descending was on, it stays on while the level is disabled. chosenLevels ignores the
    // level anyway until Check2 is checked again.
    clearOptions(third_, {third_.ascending});
}

// The levels "&Sort" applies; nothing when the third level is checked without the second.
std::optional<std::vector<SortLevel>> SortDialog::chosenLevels() const {
    // Check2 does not follow Check1, so the third level can be checked alone. Sort then does
    // nothing at all.
    if (Check2->isChecked() && !Check1->isChecked()) return std::nullopt;
    std::vector<SortLevel> levels;
    const auto add = [&levels](const Level& level) {
        // The direction is read from Descending alone, so a level with neither option on sorts
        // ascending.
        levels.push_back({level.list->currentText(), level.descending->isChecked()});
    };
    add(first_);
    if (Check1->isChecked()) add(second_);
    if (Check2->isChecked()) add(third_);
    return levels;
}

// ---- Sort and Done --------------------------------------------------------------------

void SortDialog::SSCommand1_Click() {
    const std::optional<std::vector<SortLevel>> levels = chosenLevels();
    if (!levels) return;
    // When this returns false, the view, the saved setting and the data control stay as they were.
    if (!readyToChangeView(Data1, *context_.prompter)) return;
    const QString view = viewQuery(*levels);
    Data1.setRecordSource(view);
    // The same text that was set on the data control is written under the saved-view key in the
    // context's settings file.
    data::Settings(context_.settingsFile).setText(data::keys::kSavedView, view);
    (void)Data1.refresh();
}

void SortDialog::SSCommand2_Click() {
    close();
}

}  // namespace vt::find
