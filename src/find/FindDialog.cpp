/*
 * Builds the Search For A Bottle dialog and runs its search on the main window's data control.
 * buildWindow lays out six boxes inside one frame, three of them with a comparison list. criteria
 * gathers their text, with the rating in the cellar's number form, and planSearch turns that into
 * a refusal, a new record source or no criterion. SSCommand1_Click then checks that the view may
 * change, switches or refreshes the record source, and tellCount reports the matches. The dialog
 * is deleted when it closes.
 */
#include "find/FindDialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "data/EntryRules.h"
#include "db/DataControl.h"
#include "find/ViewOrder.h"
#include "platform/KeyFilter.h"
#include "platform/Prompter.h"
#include "platform/Threed.h"
#include "platform/Twips.h"

namespace vt::find {

using platform::twipsRect;

namespace {

// The window is 4596 x 4836 twips over all; its border and caption bar take the rest.
constexpr int kClientWidth = 4500;
constexpr int kClientHeight = 4380;
constexpr int kLabelLeft = 150;
constexpr int kLabelWidth = 1410;
constexpr int kBoxLeft = 1620;
constexpr int kRowHeight = 315;
constexpr int kWideBoxWidth = 2730;
constexpr int kNumberBoxWidth = 600;
constexpr int kListLeft = 2280;
constexpr int kListWidth = 2070;
constexpr int kFirstRowTop = 1380;
constexpr int kRowStep = 420;
constexpr qreal kPoints = 9.75;

// Row 0 starts at 1380 twips and each row is 420 below the last: row 6, the buttons' row, starts
// at 3900.
constexpr int rowTop(int row) {
    return kFirstRowTop + row * kRowStep;
}

const QString kInstruction = QStringLiteral(
    "Please fill in your search criteria. You do not have to fill in each box, only those "
    "that apply. You may enter partial winery names or wine types, but the more complete the "
    "spelling, the more accurate your search will be.");

// Only a key press of Return or the keypad's Enter counts; every other event goes on to the usual
// filtering.
bool isEnter(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

// The spacing is kept as the user sees it: 12 gives " Your search has found  12  matches!".
QString matchesMessage(int count) {
    return QStringLiteral(" Your search has found  ") + QString::number(count) +
           QStringLiteral("  matches!");
}

FindDialog::FindDialog(db::DataControl& dataControl, const DialogContext& context, QWidget* owner)
    : QWidget(owner, kOnTopDialogFlags), Data1(dataControl), context_(context) {
    setObjectName(QStringLiteral("frmFind"));
    // The dialog owns itself: closing it deletes it, so no pointer to it may be used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Search For A Bottle"));
    setFont(platform::designFont(kPoints));
    setFixedSize(platform::twipsSize(kClientWidth, kClientHeight));
    buildWindow();
    centreOverOwner();
    Text1->setFocus();
}

// ---- Building the window --------------------------------------------------------------

void FindDialog::buildWindow() {
    SSFrame1 = new platform::SSFrame(QStringLiteral("  Find a bottle in your cellar"), this);
    SSFrame1->setObjectName(QStringLiteral("SSFrame1"));
    SSFrame1->setGeometry(twipsRect(0, 0, kClientWidth, kClientHeight));

    Label1 = new QLabel(kInstruction, SSFrame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setFont(platform::designFont(8.25));
    // Spans the frame less a 150-twip margin on each side: 4500 - 300 = 4200 twips wide.
    Label1->setGeometry(twipsRect(kLabelLeft, 300, kClientWidth - 2 * kLabelLeft, 1020));

    // Made in the order of the tab key: down the window, each list after its box.
    addLabel("Label2", "Winery", rowTop(0));
    Text1 = addBox("Text1", rowTop(0), kWideBoxWidth, 0);
    addLabel("Label3", "Type ", rowTop(1));
    Text2 = addBox("Text2", rowTop(1), kWideBoxWidth, 0);
    addLabel("Label4", "Cellar Location", rowTop(2));
    // A maxLength of 0 leaves the box without a limit. The location takes at most 20 characters,
    // the vintage and the maturity year 4, and the rating 3.
    Text7 = addBox("Text7", rowTop(2), kWideBoxWidth, 20);
    addLabel("Label5", "Vintage", rowTop(3));
    Text3 = addBox("Text3", rowTop(3), kNumberBoxWidth, 4);
    Combo3 = addComparisonList("Combo3", rowTop(3));
    addLabel("Label6", "Maturity Year", rowTop(4));
    Text8 = addBox("Text8", rowTop(4), kNumberBoxWidth, 4);
    Combo2 = addComparisonList("Combo2", rowTop(4));
    addLabel("Label7", "Rating", rowTop(5));
    Text4 = addBox("Text4", rowTop(5), kNumberBoxWidth, 3);
    Combo1 = addComparisonList("Combo1", rowTop(5));

    const int buttonTop = rowTop(6);
    SSCommand1 = new platform::SSCommand(QStringLiteral("Find"), SSFrame1);
    SSCommand1->setObjectName(QStringLiteral("SSCommand1"));
    // The two 1200-twip buttons stand 300 twips apart, from 900 to 2100 and from 2400 to 3600.
    SSCommand1->setGeometry(twipsRect(900, buttonTop, 1200, 375));
    SSCommand2 = new platform::SSCommand(QStringLiteral("Done"), SSFrame1);
    SSCommand2->setObjectName(QStringLiteral("SSCommand2"));
    SSCommand2->setGeometry(twipsRect(2400, buttonTop, 1200, 375));
    for (platform::SSCommand* button : {SSCommand1, SSCommand2}) {
        button->setFont(platform::designFont(8.25, true));
    }
    connect(SSCommand1, &QPushButton::clicked, this, &FindDialog::SSCommand1_Click);
    connect(SSCommand2, &QPushButton::clicked, this, &FindDialog::SSCommand2_Click);

    // Only these three boxes get Enter handling from eventFilter. Text4 is watched by the key
    // filter instead, which tests each typed or pasted character with ratingKey.
    for (QLineEdit* box : {Text1, Text2, Text3}) box->installEventFilter(this);
    keyFilter_ = new platform::CharacterKeyFilter(this);
    keyFilter_->watch(
        Text4, [this](QChar key) { return ratingKey(key); },
        platform::CharacterKeyFilter::Pastes::AsTyped);
}

QLabel* FindDialog::addLabel(const char* name, const char* caption, int top) {
    auto label = new QLabel(QString::fromLatin1(caption), SSFrame1);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(twipsRect(kLabelLeft, top, kLabelWidth, kRowHeight));
    return label;
}

QLineEdit* FindDialog::addBox(const char* name, int top, int width, int maxLength) {
    auto box = new QLineEdit(SSFrame1);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(twipsRect(kBoxLeft, top, width, kRowHeight));
    if (maxLength > 0) box->setMaxLength(maxLength);
    return box;
}

QComboBox* FindDialog::addComparisonList(const char* name, int top) {
    auto list = new QComboBox(SSFrame1);
    list->setObjectName(QString::fromLatin1(name));
    // The list's index is later read as a Comparison, so the phrases' order must match that type's
    // values; index 0 is the default.
    list->addItems(comparisonPhrases());
    list->setCurrentIndex(0);
    list->setFont(platform::designFont(8.25));
    list->setGeometry(twipsRect(kListLeft, top, kListWidth, kRowHeight));
    return list;
}

void FindDialog::centreOverOwner() {
    const QWidget* owner = parentWidget();
    // A dialog without an owner stays where the window system puts it.
    if (!owner) return;
    const QRect ownerFrame = owner->frameGeometry();
    move(ownerFrame.center() - QPoint(width() / 2, height() / 2));
}

// ---- The criteria ---------------------------------------------------------------------

SearchCriteria FindDialog::criteria() const {
    SearchCriteria criteria;
    for (int i = 0; i < kCriterionCount; ++i) {
        criteria.texts[std::size_t(i)] = boxOf(Criterion(i))->text();
    }
    // The rating is typed in the locale's form and goes into the query as the cellar's
    // number ("92,5" in Germany is 92.5); text that reads as no number is left for the
    // query table to refuse with its own message.
    QString& rating = criteria.texts[std::size_t(Criterion::Rating)];
    if (const auto stored = data::storedNumberText(rating, context_.locale)) rating = *stored;
    criteria.rating = Comparison(Combo1->currentIndex());
    criteria.mature = Comparison(Combo2->currentIndex());
    criteria.vintage = Comparison(Combo3->currentIndex());
    return criteria;
}

QLineEdit* FindDialog::boxOf(Criterion criterion) const {
    // The place of each box here is its Criterion's value; both criteria() and the focus after a
    // refusal go through this list.
    QLineEdit* const boxes[kCriterionCount] = {Text1, Text2, Text7, Text3, Text8, Text4};
    return boxes[int(criterion)];
}

// Enter walks winery, type, vintage and rating, passing over the other two boxes.
bool FindDialog::eventFilter(QObject* watched, QEvent* event) {
    // Returning true keeps Enter from any other handler, so from these boxes it only moves the
    // focus.
    if (!isEnter(event)) return QWidget::eventFilter(watched, event);
    if (watched == Text1) Text2->setFocus();
    if (watched == Text2) Text3->setFocus();
    if (watched == Text3) Text4->setFocus();
    return true;
}

bool FindDialog::ratingKey(QChar key) {
    // Enter and the other control keys are no part of a number: they pass untested.
    if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
    // The test sees the box's text before the key is added, read with the locale's separators.
    if (data::numericKeyVerdict(Text4->text(), key, data::NumericVariation::None,
                                context_.locale) == data::KeyVerdict::Take) {
        return true;
    }
    context_.prompter->tell(QString(data::kNumericValueMessage));
    return false;
}

// ---- Find and Done --------------------------------------------------------------------

void FindDialog::SSCommand1_Click() {
    using Outcome = SearchPlan::Outcome;
    const SearchPlan plan = planSearch(criteria());
    // A refused plan names the box at fault, and that box takes the focus after the message.
    if (plan.outcome == Outcome::Refused) {
        context_.prompter->tell(plan.message);
        boxOf(plan.box)->setFocus();
        return;
    }
    // When readyToChangeView returns false, the view is left as it is and nothing is searched.
    if (!readyToChangeView(Data1, *context_.prompter)) return;
    if (plan.outcome == Outcome::NewRecordSource) {
        if (!showSearchResult(plan.recordSource)) return;
    } else if (Data1.refresh().failed()) {
        return;  // the data control has reported why
    }
    // With no criterion the view has still been refreshed above; the user is only told and sent
    // back to the winery box, with no count.
    if (plan.outcome == Outcome::NoCriterion) {
        context_.prompter->tell(kNoCriterionMessage);
        Text1->setFocus();
        return;
    }
    tellCount();
}

// A search the cellar could not run (reported by the data control) leaves the view that
// was on show.
bool FindDialog::showSearchResult(const QString& recordSource) {
    const QString previous = Data1.recordSource();
    Data1.setRecordSource(recordSource);
    if (Data1.refresh().succeeded()) return true;
    // The earlier source is put back and read again; the outcome of that second refresh is not
    // checked.
    Data1.setRecordSource(previous);
    (void)Data1.refresh();
    return false;
}

void FindDialog::tellCount() {
    const int count = Data1.recordCount();
    if (count == 1) {
        context_.prompter->tell(kOneMatchMessage);
    } else if (count > 1) {
        context_.prompter->tell(matchesMessage(count));
    } else {
        context_.prompter->tell(kNoMatchMessage);
        // With no match the view becomes kNoMatchView, so the main window shows that view and not
        // an empty result.
        Data1.setRecordSource(kNoMatchView);
        (void)Data1.refresh();
        Text1->setFocus();
    }
}

void FindDialog::SSCommand2_Click() {
    // Closing also deletes the dialog, since it is set to delete on close.
    close();
}

}  // namespace vt::find
