#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTest>

#include "support/CellarWithBottles.h"

namespace vt::test {

// The summary and About windows on their own, over a plain window shown where the main
// window would stand: they are centred on it and close when it takes the focus.
class TransientWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.resize(600, 400);
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    QWidget owner;
};

// A bottle with the totals the main window stores for it: no total where the amount is
// missing.
inline Bottle summaryBottle(const char* winery, QVariant cost, QVariant value, QVariant stock) {
    const double bottles = stock.toDouble();
    Bottle made = {{"Winery", winery}, {"Cost", cost}, {"value", value}, {"Stock", stock}};
    if (!cost.isNull()) made["TotalCost"] = cost.toDouble() * bottles;
    if (!value.isNull()) made["TotalValue"] = value.toDouble() * bottles;
    return made;
}

// The four figures as the summary shows them, and the colour of the last.
inline QString summaryFigures(const QWidget& summary) {
    QStringList shown;
    for (const char* name : {"Label2", "Label3", "Label4", "Label5"}) {
        shown << summary.findChild<QLabel*>(name)->text();
    }
    const QLabel* net = summary.findChild<QLabel*>("Label5");
    const bool red = net->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    return shown.join(" | ") + (red ? " red" : "");
}

// Lets a closing window go as it would between two events of the user.
inline void settleClosingWindows() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace vt::test
