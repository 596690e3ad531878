/*
 * Builds the edit form for one history row, filled from the entry. On OK it reads the typed values
 * into an EntryChange and passes that to the save callback. A date the locale cannot read stops OK
 * before save is called. A refusal from save is told and the dialog stays open, and only a
 * successful save closes it through QDialog::accept.
 */
#include "history/HistoryEntryDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/LocaleDates.h"
#include "platform/Prompter.h"
#include "platform/Twips.h"

namespace vt::history {
namespace {

// Point size of the dialog's font, also used bold for the wine label.
constexpr qreal kPoints = 9.75;

QLineEdit* newLine(const QString& name, QWidget* parent) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    return line;
}

}  // namespace

HistoryEntryDialog::HistoryEntryDialog(const data::HistoryEntry& entry, const QLocale& locale,
                                       platform::Prompter& prompter, Save save, QWidget* parent)
    : QDialog(parent), locale_(locale), prompter_(prompter), save_(std::move(save)) {
    setObjectName(QStringLiteral("frmHistoryEntry"));
    setWindowTitle(QStringLiteral("Edit History Row"));
    setFont(platform::designFont(kPoints));
    buildDialog(entry);
}

void HistoryEntryDialog::buildDialog(const data::HistoryEntry& entry) {
    auto* wine = new QLabel(data::wineDescription(entry), this);
    wine->setObjectName(QStringLiteral("lblWine"));
    wine->setFont(platform::designFont(kPoints, true));

    txtDate = newLine(QStringLiteral("txtDate"), this);
    // Shown as the locale's short date, the form readLocaleDate reads back on OK.
    txtDate->setText(data::formatShortDate(entry.date, locale_));
    txtOccasion = newLine(QStringLiteral("txtOccasion"), this);
    txtOccasion->setText(entry.occasion);
    txtNote = new QPlainTextEdit(entry.note, this);
    txtNote->setObjectName(QStringLiteral("txtNote"));
    // Tab moves focus on instead of putting a tab into the note.
    txtNote->setTabChangesFocus(true);
    txtRating = newLine(QStringLiteral("txtRating"), this);
    // Digits only; a number outside the ratings' range is refused with the rule's words.
    txtRating->setValidator(new QIntValidator(0, 999, txtRating));
    // With 0 to 999 and three characters, only whole numbers reach toInt below; an empty box is
    // accepted too.
    txtRating->setMaxLength(3);
    if (entry.rating) txtRating->setText(QString::number(*entry.rating));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Date:"), txtDate);
    form->addRow(QStringLiteral("&Occasion:"), txtOccasion);
    form->addRow(QStringLiteral("&Note:"), txtNote);
    form->addRow(QStringLiteral("&Rating:"), txtRating);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &HistoryEntryDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HistoryEntryDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wine);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::optional<EntryChange> HistoryEntryDialog::typedChange() {
    const std::optional<QDate> date = data::readLocaleDate(txtDate->text(), locale_);
    if (!date) {
        // The typed text leads the message, and focus goes back to the date box for correction.
        prompter_.tell(txtDate->text() + data::kInvalidDateMessage);
        txtDate->setFocus();
        return std::nullopt;
    }
    EntryChange change;
    change.date = *date;
    change.occasion = txtOccasion->text();
    change.note = txtNote->toPlainText();
    // An empty box leaves the change's rating unset.
    if (!txtRating->text().isEmpty()) change.rating = txtRating->text().toInt();
    return change;
}

void HistoryEntryDialog::accept() {
    const std::optional<EntryChange> change = typedChange();
    if (!change) return;
    // The message is shown on its own, so save_ must word it for the user;
    // HistoryWindow::saveChange adds its own opening words for write failures.
    if (db::Status saved = save_(*change); saved.failed()) {
        prompter_.tell(saved.error().message);
        return;
    }
    QDialog::accept();
}

}  // namespace vt::history
