/*
 * Test helpers that drive the bottle list the way a user does: keys and clicks go through QTest to
 * real widgets, and pending events are processed before any check reads the result. Each accessor
 * finds its widget by object name under the main window on every call. Because of that, list()
 * returns null whenever the list is not open, and table(), cell() and countLine() assume that it
 * is. openList() waits for the view's total to finish before it returns.
 */
#include "BottleListFixture.h"

#include <QApplication>
#include <QLabel>

#include "browse/BottleListTesting.h"
#include "browse/ViewTotal.h"

namespace vt::test {

browse::BottleListWindow* BottleListTest::openList() {
    keyInMainWindow(Qt::Key_L, Qt::ControlModifier);
    browse::BottleListWindow* opened = list();
    EXPECT_NE(opened, nullptr);
    // The EXPECT above records the failure; returning here keeps the next lines from dereferencing
    // a null list.
    if (!opened) return nullptr;
    EXPECT_TRUE(opened->isVisible());
    waitForTotal();
    return opened;
}

browse::BottleListWindow* BottleListTest::list() const {
    return window ? window->findChild<browse::BottleListWindow*>(QStringLiteral("frmList"))
                  : nullptr;
}

QTableView* BottleListTest::table() const {
    return list()->findChild<QTableView*>(QStringLiteral("lstBottles"));
}

QString BottleListTest::cell(int row, int column) const {
    return table()->model()->index(row, column).data().toString();
}

QStringList BottleListTest::column(int column) const {
    QStringList texts;
    for (int row = 0; row < table()->model()->rowCount(); ++row) texts << cell(row, column);
    return texts;
}

int BottleListTest::currentRow() const {
    return listCurrentRow(*table());
}

QString BottleListTest::countLine() const {
    return list()->findChild<QLabel*>(QStringLiteral("lblCount"))->text();
}

void BottleListTest::waitForTotal() const {
    auto total = list()->findChild<browse::ViewTotal*>();
    ASSERT_NE(total, nullptr);
    // The macro keeps processing events while it polls, so work driven by the event loop can
    // finish; the limit is 20000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(!total->isWorking(), 20000);
}

void BottleListTest::clickRow(int row) {
    // Scrolling first gives the row a rectangle inside the viewport; for an off-screen row the
    // click would land outside the viewport.
    table()->scrollTo(table()->model()->index(row, 0));
    const QRect place = table()->visualRect(table()->model()->index(row, 0));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QApplication::processEvents();
}

void BottleListTest::keyInList(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(table(), key, modifiers);
    QApplication::processEvents();
}

void BottleListTest::typeInMainWindow(const char* name, const QString& keys) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    typeInto(name, keys);
}

void BottleListTest::keyInMainWindow(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    // The key goes to the focused widget, as a real key press would, and to the window itself when
    // nothing has focus.
    QTest::keyClick(
        QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(window),
        key, modifiers);
    QApplication::processEvents();
}

void BottleListTest::clickHeader(int section) {
    QHeaderView* header = table()->horizontalHeader();
    // The x coordinate of the section's middle, in header viewport coordinates, so the click hits
    // that section even when the header is scrolled.
    const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(middle, header->height() / 2));
    QApplication::processEvents();
}

}  // namespace vt::test
