#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

#include "platform/KeyFilter.h"

namespace vt::platform {
namespace {

// Digits only, and every refusal counted, as a window's handler would show a message.
struct DigitsBox {
    DigitsBox() {
        filter.watch(
            &box,
            [this](QChar key) {
                if (key.isDigit() || key.unicode() == 8) return true;
                ++refused;
                return false;
            },
            CharacterKeyFilter::Pastes::AsTyped);
    }
    QLineEdit box;
    CharacterKeyFilter filter;
    int refused = 0;
};

TEST(KeyFilterTest, TypedKeysGoThroughTheHandler) {
    DigitsBox digits;
    QTest::keyClicks(&digits.box, "1a2");
    QTest::keyClick(&digits.box, Qt::Key_Backspace);
    EXPECT_EQ(digits.box.text(), "1");
    EXPECT_EQ(digits.refused, 1);
}

TEST(KeyFilterTest, PastesAreTypedAndEndAtTheFirstRefusedCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"345", "12345"}, {"3x45", "123"}, {"3\n4", "1234"}, {"x", "12"}};
    for (const auto& [clipboard, shown] : cases) {
        DigitsBox digits;
        digits.box.setText("12");
        QApplication::clipboard()->setText(QString::fromLatin1(clipboard));
        QTest::keyClick(&digits.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(digits.box.text(), shown) << clipboard;
        EXPECT_EQ(digits.refused, QString(clipboard).contains('x') ? 1 : 0) << clipboard;
    }
}

TEST(KeyFilterTest, FindsThePasteEntryOfABoxMenu) {
    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    EXPECT_NE(pasteAction(*menu), nullptr);
}

}  // namespace
}  // namespace vt::platform
