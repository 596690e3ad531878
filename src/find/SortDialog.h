#pragma once

#include <QWidget>
#include <initializer_list>
#include <optional>
#include <vector>

#include "find/DialogContext.h"
#include "find/ViewOrder.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace vt::db {
class DataControl;
}
namespace vt::platform {
class SSCommand;
}

namespace vt::find {

// frmSort, "Vintrove Additional View Options": orders the whole cellar by up to three
// columns, shows that order at once and keeps it as the saved view. Modeless and on top,
// beside the main window; released when closed, so it always opens afresh.
class SortDialog : public QWidget {
    Q_OBJECT

public:
    SortDialog(db::DataControl& Data1, const DialogContext& context, QWidget* owner);

private:
    // One sort level: its list and its pair of direction options, a group of their own.
    struct Level {
        QComboBox* list = nullptr;
        QRadioButton* ascending = nullptr;
        QRadioButton* descending = nullptr;
        QButtonGroup* directions = nullptr;
    };

    void buildWindow();
    Level addLevel(QWidget* parent, const QStringList& columns, int listNumber, int optionNumber,
                   int top);
    QCheckBox* addCheck(const char* name, const char* caption, int top);
    void placeBesideOwner();

    void Check1_Click();
    void Check2_Click();
    void SSCommand1_Click();
    void SSCommand2_Click();
    static void enableLevel(const Level& level, bool enabled);
    static void clearOptions(const Level& level, std::initializer_list<QRadioButton*> options);
    std::optional<std::vector<SortLevel>> chosenLevels() const;

    db::DataControl& Data1;
    DialogContext context_;

    QLabel* Label1 = nullptr;
    QWidget* Frame1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    Level first_;
    Level second_;
    Level third_;
    platform::SSCommand* SSCommand1 = nullptr;
    platform::SSCommand* SSCommand2 = nullptr;
};

}  // namespace vt::find
