#pragma once

#include <QDate>
#include <QDialog>
#include <QLocale>
#include <QString>

#include "db/Error.h"
#include "history/TakeOut.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace vt::platform {
class Prompter;
}

namespace vt::history {

// What the dialog needs to take bottles out of one bottle of the cellar.
struct DrinkContext {
    platform::Prompter* prompter = nullptr;
    QString cellarPath;
    qint64 bottleId = 0;
    QString wine;  // as the top of the dialog names it
    qint64 bottlesOnHand = 1;
    QDate today;
    QLocale locale = QLocale::c();
};

// "Drink a Bottle": the day, how many, why, the occasion, a tasting note and a rating for
// bottles of the wine on show. OK takes them out of the cellar; until then nothing is
// written and no transaction is open, so the user may take his time.
class DrinkDialog : public QDialog {
    Q_OBJECT

public:
    DrinkDialog(const DrinkContext& context, QWidget* parent = nullptr);

    // The bottles taken out by OK; 0 until OK succeeded.
    int bottlesTakenOut() const { return taken_; }

private:
    void build();
    void watchRatingKeys();
    void takeOutBottles();
    db::Result<TakeOutRequest> request() const;
    db::Result<std::optional<int>> typedRating() const;

    DrinkContext context_;
    int taken_ = 0;

    QDateEdit* dtpDate = nullptr;
    QSpinBox* spnBottles = nullptr;
    QComboBox* cboReason = nullptr;
    QLineEdit* txtOccasion = nullptr;
    QPlainTextEdit* txtNote = nullptr;
    QLineEdit* txtRating = nullptr;
};

}  // namespace vt::history
