/*
 * Tests CharacterKeyFilter, which routes every character entering a watched line edit through a
 * handler, and pasteAction. DigitsBox is the shared subject: the handler accepts digits and
 * character 8, and counts every refusal. Text arrives by typed keys, Ctrl+V pastes, drops,
 * input-method commits and middle-button selection pastes. Every route is expected to insert the
 * characters before the first refused one and drop the rest.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

#include "platform/KeyFilter.h"
#include "support/WidgetEvents.h"

namespace vt::platform {
namespace {

// Digits only, and every refusal counted, as a window's handler would show a message.
struct DigitsBox {
    DigitsBox() {
        filter.watch(
            &box,
            [this](QChar key) {
                // Character 8 is the one Backspace sends; without it the Backspace in the first
                // test would be refused.
                if (key.isDigit() || key.unicode() == 8) return true;
                ++refused;
                return false;
            },
            CharacterKeyFilter::Pastes::AsTyped);
    }
    // The box is declared first, so it is destroyed after the filter that watches it.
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
    // "3x45" shows "123": pasting stops at x and also drops 4 and 5. "3\n4" shows "1234" with no
    // refusal, so the line break is skipped without reaching the handler.
    const std::pair<const char*, const char*> cases[] = {
        {"345", "12345"}, {"3x45", "123"}, {"3\n4", "1234"}, {"x", "12"}};
    for (const auto& [clipboard, shown] : cases) {
        DigitsBox digits;
        digits.box.setText("12");
        QApplication::clipboard()->setText(QString::fromLatin1(clipboard));
        QTest::keyClick(&digits.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(digits.box.text(), shown) << clipboard;
        // Exactly one refusal is expected when the clipboard holds an x, and none otherwise.
        EXPECT_EQ(digits.refused, QString(clipboard).contains('x') ? 1 : 0) << clipboard;
    }
}

// Text that comes in without a key: dropped, committed by an input method, or pasted
// from the selection with the middle button.
void dropText(QLineEdit& box, const QString& text, QPoint at) {
    EXPECT_EQ(test::sendTextDrop(&box, text, at), Qt::CopyAction)
        << "the box it came from keeps it";
    // The dropped text is inserted only when later events are processed, so they are handled
    // before the box is checked.
    QCoreApplication::processEvents();  // typed once the drag is over
}

void commitText(QLineEdit& box, const QString& text) {
    QInputMethodEvent input;
    input.setCommitString(text);
    QApplication::sendEvent(&box, &input);
}

TEST(KeyFilterTest, DroppedTextIsTypedWhereItFalls) {
    struct Case {
        const char* dropped;
        bool atFront;
        const char* shown;
        int refused;
    };
    const Case cases[] = {
        {"345", false, "12345", 0}, {"abc", false, "12", 1}, {"3x4", false, "123", 1},
        {"9", true, "912", 0},      {"a", true, "12", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped);
        DigitsBox digits;
        digits.box.resize(200, 30);
        digits.box.setText("12");
        const int y = digits.box.height() / 2;
        // x = 190 drops after "12", and x = 0 drops before it, giving "912" for a dropped "9".
        dropText(digits.box, c.dropped, c.atFront ? QPoint(0, y) : QPoint(190, y));
        EXPECT_EQ(digits.box.text(), c.shown);
        EXPECT_EQ(digits.refused, c.refused);
    }
}

TEST(KeyFilterTest, InputMethodTextIsTyped) {
    DigitsBox digits;
    // "4x5" leaves "4": as with a paste, the 5 after the refused x is dropped, and a later commit
    // of "56" is added in full.
    commitText(digits.box, "4x5");
    EXPECT_EQ(digits.box.text(), "4");
    EXPECT_EQ(digits.refused, 1);
    commitText(digits.box, "56");
    EXPECT_EQ(digits.box.text(), "456");
}

TEST(KeyFilterTest, MiddleButtonPasteOfTheSelectionIsTyped) {
    // Only some desktops, X11 for one, keep a separate selection.
    if (!QApplication::clipboard()->supportsSelection()) {
        GTEST_SKIP() << "this desktop has no selection to paste";
    }
    DigitsBox digits;
    digits.box.resize(200, 30);
    digits.box.show();
    QApplication::clipboard()->setText("3x4", QClipboard::Selection);
    QTest::mouseClick(&digits.box, Qt::MiddleButton, {}, QPoint(190, 15));
    EXPECT_EQ(digits.box.text(), "3");
    EXPECT_EQ(digits.refused, 1);
}

TEST(KeyFilterTest, FindsThePasteEntryOfABoxMenu) {
    QLineEdit box;
    // The standard context menu belongs to the caller, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    EXPECT_NE(pasteAction(*menu), nullptr);
}

}  // namespace
}  // namespace vt::platform
