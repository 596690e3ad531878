/*
 * Tests the main window's report button: it opens an application-modal report dialog whose preview
 * lists the cellar's wineries, and without a report file it shows a message and no preview. The
 * fixture copies every *.rpt file from the folder named by VINTROVE_PROGRAM_DIR into the test's
 * folder; only a test that calls copyReportFiles has them.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "platform/Threed.h"
#include "reportengine/ReportPreview.h"
#include "reports/ReportDialog.h"

namespace vt::test {
namespace {

class ReportsButtonTest : public MainWindowTest {
protected:
    void copyReportFiles() {
        // An unset variable gives an empty path, which QDir takes as the current directory.
        const QDir program(qEnvironmentVariable("VINTROVE_PROGRAM_DIR"));
        for (const QString& name : program.entryList({QStringLiteral("*.rpt")})) {
            ASSERT_TRUE(QFile::copy(program.filePath(name), folder.filePath(name)));
        }
    }
};

TEST_F(ReportsButtonTest, OpensTheReportDialogWhosePreviewShowsTheCellar) {
    makeCellar({{{"Winery", "Beaulieu"}, {"Year", "1995"}, {"Stock", 2}},
                {{"Winery", "Mondavi"}, {"Year", "1990"}, {"Stock", 1}}});
    copyReportFiles();
    openWindow();
    click("cmdPrint");
    // Exactly one sound: the button's own.
    EXPECT_EQ(sounds.played(), QStringList{folder.filePath("butpush.wav")});
    auto* dialog = window->findChild<reports::ReportDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);

    QTest::mouseClick(dialog->findChild<platform::SSCommand*>("SSCommand2"), Qt::LeftButton);
    // On failure the message shown is printed to explain why no preview came.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.lastText().toStdString();
    auto* preview = dialog->findChild<reportengine::ReportPreview*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    const QStringList lines = preview->document().pages.at(0).lineTexts();
    // The heading carries the chosen winery filter and a print date, so only its start is
    // compared.
    EXPECT_TRUE(lines[0].startsWith("Vintrove Report By  All Wineries  | Printed "));
    EXPECT_EQ(lines.filter("Winery: "), (QStringList{"Winery: Beaulieu", "Winery: Mondavi"}));
    // A window of the modal dialog: the user can work in it while the dialog is open.
    const QPointer<reportengine::ReportPreview> shown = preview;
    QTest::mouseClick(preview->findChild<QPushButton*>("close"), Qt::LeftButton);
    // Closing schedules deletion; this runs it now so the check below sees the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(dialog->isVisible());

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Any of three outcomes counts: the window deleted, no dialog left, or the dialog hidden.
    EXPECT_TRUE(window.isNull() || window->findChild<reports::ReportDialog*>() == nullptr ||
                !window->findChild<reports::ReportDialog*>()->isVisible());
}

// No report files are copied here, so winewinery.rpt is absent.
TEST_F(ReportsButtonTest, AMissingReportFileIsToldAndNothingIsShown) {
    makeCellar({{{"Winery", "Beaulieu"}}});
    openWindow();
    click("cmdPrint");
    auto* dialog = window->findChild<reports::ReportDialog*>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<platform::SSCommand*>("SSCommand2"), Qt::LeftButton);
    EXPECT_EQ(prompter.texts(),
              QStringList{"The report file winewinery.rpt is missing from the program folder. "
                          "Reinstall the program's report files."});
    EXPECT_EQ(dialog->findChild<reportengine::ReportPreview*>(), nullptr);
}

}  // namespace
}  // namespace vt::test
