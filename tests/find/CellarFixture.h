#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "data/Cellar.h"
#include "db/DataControl.h"
#include "find/DialogContext.h"
#include "support/CellarWithBottles.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::test {

// Seven bottles to search: wineries that share a prefix in both cases, one with quotes in
// its name, vintages, maturity years, ratings and bins that the query table's rows pick
// apart.
const std::vector<Bottle>& sevenBottles();

// A cellar in a temporary program folder, shown through a data control as the main window
// shows it, with an owner window for the dialogs and scripted message boxes.
class CellarTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    find::DialogContext context();
    // The wineries of the view, in its order; the current bottle stays the first.
    QStringList wineries();
    // The wineries a record source selects, in its order.
    QStringList wineriesOf(const QString& recordSource);
    QString settingsFile() const;
    // The named control of a dialog.
    template <typename T>
    static T* childOf(const QWidget* dialog, const char* name) {
        T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    db::DataControl Data1{data::cellarCatalog()};
    db::TextField winery{QStringLiteral("Winery")};
    QStringList errors;
    std::unique_ptr<QWidget> owner;
};

}  // namespace vt::test
