#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <map>

#include "app/MainWindow.h"
#include "app/MainWindowHost.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"
#include "support/CellarWithBottles.h"
#include "support/QtPrinters.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedPrompter.h"
#include "support/TempFolder.h"

namespace vt::app {
class Program;
}

namespace vt::test {

// Records what the main window asks of the program around it.
class RecordingHost : public app::MainWindowHost {
public:
    void showSplash() override { ++splashShown; }
    void releaseSplash() override { ++splashReleased; }
    void closeMaintenanceWindow() override { ++maintenanceClosed; }
    void openMaintenanceWindow() override { ++maintenanceOpened; }
    void closeOtherWindows() override { ++othersClosed; }

    int splashShown = 0;
    int splashReleased = 0;
    int maintenanceClosed = 0;
    int maintenanceOpened = 0;
    int othersClosed = 0;
};

// The real main window on a cellar in a temporary program folder, with scripted message
// boxes, a recording sound player, the year pinned to 2025 and a United States locale.
class MainWindowTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Creates the cellar with these bottles (column -> value; missing columns are NULL).
    void makeCellar(const std::vector<Bottle>& bottles);
    void writeSettings(const QByteArray& contents);
    // What the windows get: this fixture's folder, prompter, sounds, clock, help and locale.
    app::AppContext makeContext();
    // Makes the window and runs its load sequence; the window is active afterwards. With
    // readOnlyCellar set, the window's data control opens the cellar as a file it may
    // only read (the tests run as a user whom the system lets write any file).
    void openWindow();
    // Starts the program as the user does and waits for its main window; says for each
    // message shown on the way whether the splash window stood over it.
    QList<bool> startNotingTheSplash(app::Program& program);

    template <typename T>
    T* find(const char* name) const {
        T* widget = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QAction* action(const char* name) const { return find<QAction>(name); }
    QWidget* widget(const char* name) const { return find<QWidget>(name); }
    QString text(const char* name) const;  // what a box or label shows
    void click(const char* name);
    void typeInto(const char* name, const QString& keys);
    void focus(const char* name);
    // The value of one SQL query on the cellar file, read by a connection of its own.
    QVariant stored(const QString& sql) const;
    qint64 bottleCount() const {
        return stored(QStringLiteral("SELECT count(*) FROM cabernet")).toLongLong();
    }

    TempFolder folder;
    ScriptedPrompter prompter;
    RecordingSoundPlayer sounds;
    platform::FixedClock clock{QDate(2025, 6, 1)};
    platform::BasicHelpEngine help;
    RecordingHost host;
    QLocale locale{QLocale::English, QLocale::UnitedStates};
    QPointer<app::MainWindow> window;
    bool readOnlyCellar = false;
};

}  // namespace vt::test
