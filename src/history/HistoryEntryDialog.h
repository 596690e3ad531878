#pragma once

#include <QDialog>
#include <QLocale>
#include <functional>

#include "data/HistoryTable.h"
#include "db/Error.h"
#include "history/TakeOut.h"

class QLineEdit;
class QPlainTextEdit;

namespace vt::platform {
class Prompter;
}

namespace vt::history {

// "Edit History Row": the day, the occasion, the note and the rating of one row of the
// drinking history. OK hands the change to `save`; while it refuses, the dialog says why
// and stays open with what was typed.
class HistoryEntryDialog : public QDialog {
    Q_OBJECT

public:
    using Save = std::function<db::Status(const EntryChange& change)>;

    HistoryEntryDialog(const data::HistoryEntry& entry, const QLocale& locale,
                       platform::Prompter& prompter, Save save, QWidget* parent);

    void accept() override;

private:
    void buildDialog(const data::HistoryEntry& entry);
    std::optional<EntryChange> typedChange();

    QLocale locale_;
    platform::Prompter& prompter_;
    Save save_;
    QLineEdit* txtDate = nullptr;
    QLineEdit* txtOccasion = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QLineEdit* txtRating = nullptr;
};

}  // namespace vt::history
