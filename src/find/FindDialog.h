#pragma once

#include <QWidget>

#include "find/DialogContext.h"
#include "find/QueryTable.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vt::db {
class DataControl;
}
namespace vt::platform {
class CharacterKeyFilter;
class SSCommand;
class SSFrame;
}  // namespace vt::platform

namespace vt::find {

// frmFind, "Search For A Bottle": up to six criteria narrow the main window's view to the
// bottles that meet them. Modeless and on top, so the user browses the result in the main
// window while it stays open; it is released when closed, so it always opens empty.
class FindDialog : public QWidget {
    Q_OBJECT

public:
    FindDialog(db::DataControl& Data1, const DialogContext& context, QWidget* owner);

    // The criteria as the boxes and lists hold them now.
    SearchCriteria criteria() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QLabel* addLabel(const char* name, const char* caption, int top);
    QLineEdit* addBox(const char* name, int top, int width, int maxLength);
    QComboBox* addComparisonList(const char* name, int top);
    void centreOverOwner();

    void SSCommand1_Click();
    void SSCommand2_Click();
    bool showSearchResult(const QString& recordSource);
    void tellCount();
    bool ratingKey(QChar key);
    QLineEdit* boxOf(Criterion criterion) const;

    db::DataControl& Data1;
    DialogContext context_;

    platform::SSFrame* SSFrame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;   // winery
    QLineEdit* Text2 = nullptr;   // type
    QLineEdit* Text7 = nullptr;   // cellar location
    QLineEdit* Text3 = nullptr;   // vintage
    QLineEdit* Text8 = nullptr;   // maturity year
    QLineEdit* Text4 = nullptr;   // rating
    QComboBox* Combo3 = nullptr;  // vintage comparison
    QComboBox* Combo2 = nullptr;  // maturity comparison
    QComboBox* Combo1 = nullptr;  // rating comparison
    platform::SSCommand* SSCommand1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
    platform::CharacterKeyFilter* keyFilter_ = nullptr;
};

// The messages of a search.
inline const QString kNoCriterionMessage =
    QStringLiteral(" You have not entered any search parameters");
inline const QString kOneMatchMessage = QStringLiteral(" You have found 1 match to your search ");
inline const QString kNoMatchMessage = QStringLiteral(
    "There were no matches with the criteria you selected.  Please change your criteria and try "
    "again. ");
// The whole cellar that a search without a match falls back to.
inline const QString kNoMatchView = QStringLiteral("SELECT * FROM cabernet ORDER BY Winery");
// " Your search has found  12  matches!"
QString matchesMessage(int count);

}  // namespace vt::find
