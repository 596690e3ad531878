#include <QComboBox>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "app/BoundWidgets.h"
#include "data/BottleFields.h"
#include "data/EntryRules.h"
#include "platform/Threed.h"

namespace vt::test {
namespace {

using FieldTableTest = MainWindowTest;

QStringList panelCaptions(const QWidget* frame) {
    QStringList captions;
    for (const auto* panel : frame->findChildren<platform::SSPanel*>()) {
        captions << panel->caption();
    }
    return captions;
}

// Each typed field has its box in the main window, the table's caption in front of it and
// the table's length limit; a box the table gives no limit takes what a box takes.
TEST_F(FieldTableTest, TheMainWindowsBoxesFollowTheFieldTable) {
    makeCellar({});
    openWindow();
    constexpr int kUnlimited = 32767;
    for (const data::BottleField& field : data::bottleFieldTable()) {
        if (!field.isTyped()) continue;
        const QString column = field.column;
        SCOPED_TRACE(column.toStdString());
        const auto* box = window->findChild<QWidget*>(QString(field.entryBox));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(panelCaptions(box->parentWidget()).contains(QString(field.caption)));
        const int limit = field.maxLength > 0 ? field.maxLength : kUnlimited;
        if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
            EXPECT_EQ(line->maxLength(), limit);
        } else if (const auto* lines = qobject_cast<const app::LimitedTextEdit*>(box)) {
            EXPECT_EQ(lines->maxLength(), limit);
        } else {
            EXPECT_TRUE(qobject_cast<const QComboBox*>(box) || field.kind == data::FieldKind::Memo);
        }
    }
}

// The boxes that take numeric keys only are those of the fields whose rule is numeric.
TEST_F(FieldTableTest, TheNumericBoxesAreThoseOfTheNumericRules) {
    makeCellar({});
    openWindow();
    click("cmdNew");
    for (const data::BottleField& field : data::bottleFieldTable()) {
        const QByteArray name = QString(field.entryBox).toLatin1();
        if (!qobject_cast<QLineEdit*>(window->findChild<QWidget*>(name))) continue;
        SCOPED_TRACE(name.toStdString());
        edit(name)->clear();
        prompter.clear();
        typeInto(name, "1x");
        const bool numeric = data::numericKeysOf(field.rule).has_value();
        EXPECT_EQ(prompter.texts(),
                  QStringList(numeric ? 1 : 0, QString(data::kNumericValueMessage)));
        edit(name)->clear();
    }
    click("cmdCancel");
}

}  // namespace
}  // namespace vt::test
