/*
 * Implements the shared main-window fixture. It builds the cellar in the temporary folder, hands
 * the window a context of the fixture's own fakes, and opens and activates the window. It also
 * reads back what widgets show and what the file holds. Teardown closes the data control before
 * deleting the window, then checks that every scripted answer was used.
 */
#include "MainWindowFixture.h"

#include <QApplication>

#include "app/Program.h"
#include "app/SplashWindow.h"
#include "data/Cellar.h"
#include "db/Sqlite.h"
#include "platform/Threed.h"
#include "support/Outcome.h"

namespace vt::test {

void MainWindowTest::TearDown() {
    // A QPointer turns null when the window is deleted elsewhere, so a window already gone is
    // skipped.
    if (window) {
        window->dataControl().close();
        delete window.data();
    }
    // A leftover answer means a prompt the test expected never appeared.
    EXPECT_EQ(prompter.remainingAnswers(), 0) << "scripted answers left unused";
}

void MainWindowTest::makeCellar(const std::vector<Bottle>& bottles) {
    makeCellarWithBottles(folder.filePath(data::kDatabaseFile), bottles);
}

void MainWindowTest::writeSettings(const QByteArray& contents) {
    ASSERT_TRUE(folder.write(data::kSettingsFile, contents));
}

app::AppContext MainWindowTest::makeContext() {
    app::AppContext context;
    // The context points at this fixture's members and takes a copy of `locale`, so a test must
    // set the locale before `openWindow`.
    context.folder = data::ProgramFolder(folder.path());
    context.files = data::CellarFiles::resolve(folder.path());
    context.prompter = &prompter;
    context.sounds = &sounds;
    context.clock = &clock;
    context.help = &help;
    context.locale = locale;
    return context;
}

void MainWindowTest::openWindow() {
    const app::AppContext context = makeContext();
    window = new app::MainWindow(context, &host);
    // Set before `load`, so the cellar is opened in the chosen mode.
    window->dataControl().setReadOnly(readOnlyCellar);
    window->load();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

QList<bool> MainWindowTest::startNotingTheSplash(app::Program& program) {
    program.start();
    // A QPointer, so the check below reads false once the splash is deleted.
    QPointer<app::SplashWindow> splash = program.splashWindow();
    EXPECT_TRUE(splash && splash->isVisible());
    QList<bool> splashOverMessage;
    // Called for each message shown. The lambda holds these locals by reference, which is why it
    // is cleared before returning.
    prompter.onShown = [&](const QString&) {
        splashOverMessage << (splash && splash->isVisible());
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.mainWindow() != nullptr; }, 1000));
    prompter.onShown = nullptr;
    return splashOverMessage;
}

QString MainWindowTest::text(const char* name) const {
    // The name is looked up once, then the object is tried against each widget kind in turn.
    QObject* object = window->findChild<QObject*>(QString::fromLatin1(name));
    if (auto box = qobject_cast<QLineEdit*>(object)) return box->text();
    if (auto box = qobject_cast<QComboBox*>(object)) return box->currentText();
    if (auto box = qobject_cast<QPlainTextEdit*>(object)) return box->toPlainText();
    if (auto label = qobject_cast<QLabel*>(object)) return label->text();
    if (auto panel = qobject_cast<platform::SSPanel*>(object)) return panel->caption();
    if (auto action = qobject_cast<QAction*>(object)) return action->text();
    ADD_FAILURE() << "no text shown by " << name;
    return {};
}

void MainWindowTest::click(const char* name) {
    auto button = find<QAbstractButton>(name);
    // A disabled button ignores the click, so the test fails here rather than at a later check.
    ASSERT_TRUE(button->isEnabled()) << name << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

void MainWindowTest::focus(const char* name) {
    QWidget* box = widget(name);
    box->setFocus(Qt::OtherFocusReason);
    // Lets focus-in and focus-out handlers run before the next step, e.g. txtPDate rewriting
    // itself when left.
    QApplication::processEvents();
}

void MainWindowTest::typeInto(const char* name, const QString& keys) {
    focus(name);
    QTest::keyClicks(QApplication::focusWidget(), keys);
}

QVariant MainWindowTest::stored(const QString& sql) const {
    db::Database db;
    EXPECT_SUCCEEDED(
        db.open(folder.filePath(data::kDatabaseFile), db::Database::OpenMode::ExistingReadOnly));
    auto statement = db.prepare(sql);
    EXPECT_TRUE(statement.ok()) << sql.toStdString();
    if (!statement.ok()) return {};
    auto row = statement.value().step();
    // An empty QVariant, both when stepping fails and when no row comes back.
    if (!row.ok() || !*row) return {};
    return statement.value().value(0);
}

}  // namespace vt::test
