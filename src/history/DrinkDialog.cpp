/*
 * Builds the "Drink a Bottle" form and, on OK, turns what was typed into a take-out request for
 * takeOut. The constructor builds the widgets first, then puts a key filter on the rating box.
 * takeOutBottles gathers the request through request and typedRating, and it records the count and
 * accepts only when the take-out succeeds. A refused rating and a failed write are both told with
 * the same closing words, and the dialog stays open.
 */
#include "history/DrinkDialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/EntryRules.h"
#include "data/HistoryTable.h"
#include "platform/KeyFilter.h"
#include "platform/Prompter.h"

namespace vt::history {

namespace {

const QString kNothingTakenOut = QStringLiteral(
    "Nothing was taken out of the cellar. Correct what is wrong and press OK again, or press "
    "Cancel to leave the bottle as it is.");

// The rating box takes what the main window's Rating box takes.
constexpr int kRatingCharacters = 3;

// The locale's short date with the year in full, so that no century is ever guessed.
QString dateFormatOf(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // yy becomes yyyy only when the format has no yyyy, so "M/d/yy" becomes "M/d/yyyy", while
    // "dd.MM.yyyy" is left alone instead of turning into yyyyyyyy.
    if (!format.contains(QStringLiteral("yyyy"))) {
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    }
    return format;
}

// Sets the object name and hands the same widget back, so a widget can be made and named in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

DrinkDialog::DrinkDialog(const DrinkContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName(QStringLiteral("frmDrink"));
    setWindowTitle(QStringLiteral("Drink a Bottle"));
    build();
    watchRatingKeys();
}

void DrinkDialog::build() {
    auto* layout = new QVBoxLayout(this);
    auto* wine = named(new QLabel(context_.wine, this), "lblWine");
    wine->setTextFormat(Qt::PlainText);
    QFont bold = wine->font();
    bold.setBold(true);
    wine->setFont(bold);
    layout->addWidget(wine);

    auto* form = new QFormLayout;
    dtpDate = named(new QDateEdit(context_.today, this), "dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpDate->setLocale(context_.locale);
    dtpDate->setDisplayFormat(dateFormatOf(context_.locale));
    form->addRow(QStringLiteral("&Date:"), dtpDate);

    spnBottles = named(new QSpinBox(this), "spnBottles");
    // The count is capped at the largest int, since the spin box holds an int, and then raised to
    // at least 1. With 0 or fewer bottles on hand the box still ranges from 1 to 1.
    const qint64 most = std::min<qint64>(context_.bottlesOnHand, std::numeric_limits<int>::max());
    spnBottles->setRange(1, static_cast<int>(std::max<qint64>(most, 1)));
    spnBottles->setValue(1);
    form->addRow(QStringLiteral("&How many:"), spnBottles);

    cboReason = named(new QComboBox(this), "cboReason");
    for (const data::TakeOutReason reason : data::takeOutReasons()) {
        // Each item keeps its reason as data, which request casts back; the caption is only what
        // shows.
        cboReason->addItem(data::reasonCaption(reason), static_cast<int>(reason));
    }
    form->addRow(QStringLiteral("&Reason:"), cboReason);

    txtOccasion = named(new QLineEdit(this), "txtOccasion");
    form->addRow(QStringLiteral("&Occasion:"), txtOccasion);

    txtNote = named(new QPlainTextEdit(this), "txtNote");
    txtNote->setTabChangesFocus(true);
    txtNote->setMinimumWidth(320);
    form->addRow(QStringLiteral("&Tasting note:"), txtNote);

    txtRating = named(new QLineEdit(this), "txtRating");
    txtRating->setMaxLength(kRatingCharacters);
    // Wide enough for four digits plus a margin, one digit more than the box accepts.
    txtRating->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    form->addRow(QStringLiteral("R&ating (1-100):"), txtRating);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttons->button(QDialogButtonBox::Ok), "okButton");
    named(buttons->button(QDialogButtonBox::Cancel), "cancelButton");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DrinkDialog::takeOutBottles);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    spnBottles->setFocus();
}

// A key that would not leave a number in the box is dropped with the main window's words.
void DrinkDialog::watchRatingKeys() {
    auto* keys = new platform::CharacterKeyFilter(this);
    keys->watch(
        txtRating,
        [this](QChar key) {
            // Control characters other than backspace pass unchecked, so keys such as Enter and
            // Tab keep their usual handling.
            if (key.unicode() < 32 && key.unicode() != data::kBackspace) return true;
            if (data::numericKeyVerdict(txtRating->text(), key, data::NumericVariation::None,
                                        context_.locale) == data::KeyVerdict::Take) {
                return true;
            }
            context_.prompter->tell(QString(data::kNumericValueMessage));
            return false;
        },
        platform::CharacterKeyFilter::Pastes::AsTyped);
}

// An empty box gives no rating; a whole number goes to the take-out, which holds the range.
db::Result<std::optional<int>> DrinkDialog::typedRating() const {
    const QString typed = txtRating->text().trimmed();
    if (typed.isEmpty()) return std::optional<int>{};
    const std::optional<QString> stored = data::storedNumberText(typed, context_.locale);
    // Text the locale cannot read as a number becomes NaN and fails the finite test along with
    // infinities. "85.5" is finite but not whole and is refused, while "85" passes.
    const double number = stored ? stored->toDouble() : std::nan("");
    if (!std::isfinite(number) || number != std::floor(number)) {
        return db::Error{kRefused, ratingRangeMessage()};
    }
    return std::optional<int>{static_cast<int>(number)};
}

db::Result<TakeOutRequest> DrinkDialog::request() const {
    const db::Result<std::optional<int>> rating = typedRating();
    // A refused rating stops here, before any other field is read.
    if (!rating) return rating.error();
    TakeOutRequest wanted;
    wanted.date = dtpDate->date();
    wanted.bottles = spnBottles->value();
    wanted.reason = static_cast<data::TakeOutReason>(cboReason->currentData().toInt());
    wanted.occasion = txtOccasion->text();
    wanted.note = txtNote->toPlainText();
    wanted.rating = *rating;
    return wanted;
}

// The take-out opens its own connection for the moment of the write; whatever fails, the
// dialog stays with what was typed, for the user to mend or to cancel.
void DrinkDialog::takeOutBottles() {
    db::Result<TakeOutRequest> wanted = request();
    // takeOut is called only when the request was built; otherwise the request's error is carried
    // in the same result type, so one branch below handles both.
    db::Result<qint64> entry = wanted ? takeOut(context_.cellarPath, context_.bottleId, *wanted)
                                      : db::Result<qint64>(wanted.error());
    if (!entry) {
        context_.prompter->tell(entry.error().message + QStringLiteral("\n\n") + kNothingTakenOut);
        return;
    }
    // Set only on success, so bottlesTakenOut stays 0 after Cancel or a failed OK.
    taken_ = wanted->bottles;
    accept();
}

}  // namespace vt::history
