/*
 * Drives readCommandLine with a table of argument lists and checks the chosen action and any
 * refusal message, then checks which folder a named folder turns into. Each parameterized case
 * runs in a fresh temporary folder holding an empty Wine.mdb. The DIR and FILE placeholders in its
 * arguments are replaced by that folder and that file before the call. The two plain tests change
 * the working directory around the call and put it back, since a relative folder is resolved
 * against it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ostream>

#include "app/CommandLine.h"
#include "data/ProgramFolder.h"
#include "support/QtPrinters.h"

namespace vt::app {
namespace {

using Action = CommandLine::Action;

// One row of the table: name labels the generated test, and problem is a substring the refusal
// message must contain.
struct LineCase {
    const char* name;
    QStringList arguments;  // "DIR" stands for an existing folder, "FILE" for a file
    Action action;
    const char* problem;  // a text the message holds; empty when none
};

// Lets gtest print a failing case by its name alone rather than as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    // replaceInStrings replaces substrings, so "DIR/none" becomes the temporary path followed by
    // /none, a folder that does not exist.
    QStringList arguments() const {
        QStringList arguments = GetParam().arguments;
        arguments.replaceInStrings(QStringLiteral("DIR"), dir_.path());
        arguments.replaceInStrings(QStringLiteral("FILE"), dir_.filePath("Wine.mdb"));
        return arguments;
    }

    // Creates the empty file that FILE names; FileForAFolder needs it to exist as a regular file.
    void SetUp() override {
        QFile file(dir_.filePath("Wine.mdb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
};

TEST_P(CommandLineTest, ReadsWhatIsAsked) {
    const CommandLine line = readCommandLine(arguments());
    // With an empty problem the check always passes, since QString::contains returns true for an
    // empty string.
    EXPECT_EQ(line.action, GetParam().action) << line.problem.toStdString();
    EXPECT_TRUE(line.problem.contains(QString::fromUtf8(GetParam().problem)))
        << line.problem.toStdString();
}

// The last argument names each generated test after its case's name field.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"Nothing", {}, Action::Start, ""}, LineCase{"Help", {"--help"}, Action::Help, ""},
        LineCase{"ShortHelp", {"-h"}, Action::Help, ""},
        LineCase{"HelpAfterAFolder", {"DIR", "--help"}, Action::Help, ""},
        LineCase{"Version", {"--version"}, Action::Version, ""},
        LineCase{"UnknownOption", {"--colour"}, Action::Refuse, "unknown option --colour"},
        LineCase{"UnknownShortOption", {"-x"}, Action::Refuse, "unknown option -x"},
        LineCase{"QtOptionWithItsValue", {"-platform", "offscreen"}, Action::Start, ""},
        LineCase{"QtOptionWithEquals", {"-style=Fusion", "DIR"}, Action::Start, ""},
        LineCase{"QtFlag", {"-reverse"}, Action::Start, ""},
        LineCase{"QtOptionWithoutItsValue", {"-platform"}, Action::Refuse, "-platform needs"},
        LineCase{"Folder", {"DIR"}, Action::Start, ""},
        LineCase{"MissingFolder", {"DIR/none"}, Action::Refuse, "none does not exist"},
        LineCase{
            "FileForAFolder", {"FILE"}, Action::Refuse, "Wine.mdb is a regular file, not a folder"},
        LineCase{"DeviceForAFolder",
                 {"/dev/null"},
                 Action::Refuse,
                 "/dev/null is a device, not a folder"},
        LineCase{"TwoFolders", {"DIR", "DIR"}, Action::Refuse, "at most one FOLDER"},
        LineCase{"FolderAfterTheEndOfOptions", {"--", "DIR"}, Action::Start, ""}),
    [](const ::testing::TestParamInfo<LineCase>& testCase) { return testCase.param.name; });

TEST(CommandLineFolderTest, FolderNamedRelativelyBecomesAbsolute) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("cellar"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const CommandLine line = readCommandLine({"cellar"});
    // Put back before the expectations run, so later tests do not start inside the temporary
    // folder.
    QDir::setCurrent(before);
    EXPECT_EQ(line.action, Action::Start);
    EXPECT_EQ(line.folder, QDir(dir.path()).filePath("cellar"));
}

// The window takes FOLDER exactly as given: a folder whose name begins or ends with a blank
// or a line break is that folder, never the one of the trimmed name beside it; one that
// begins with a dash comes after "--".
TEST(CommandLineFolderTest, OddlyNamedFolderIsTheOneOpened) {
    // Each case pairs the folder to create with the arguments that name it; "-x" is given after
    // "--" so it is not read as an option.
    const struct {
        QString folder;
        QStringList arguments;
    } cases[] = {{"A ", {"A "}},   {" A", {" A"}},       {"A\n", {"A\n"}},
                 {"\tA", {"\tA"}}, {"-x", {"--", "-x"}}, {"  ", {"  "}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(c.folder));
        QFile exact(QDir(dir.path()).filePath(c.folder + "/Wine.mdb"));
        ASSERT_TRUE(exact.open(QIODevice::WriteOnly));
        // When trimming changes the name and leaves something, a decoy folder with the trimmed
        // name also gets a Wine.mdb, so opening the wrong folder shows up in the file comparison.
        // "  " trims to empty and gets no decoy.
        if (!c.folder.trimmed().isEmpty() && c.folder.trimmed() != c.folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.folder.trimmed()));
            QFile decoy(QDir(dir.path()).filePath(c.folder.trimmed() + "/Wine.mdb"));
            ASSERT_TRUE(decoy.open(QIODevice::WriteOnly));
        }
        const QString before = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        const CommandLine line = readCommandLine(c.arguments);
        QDir::setCurrent(before);
        ASSERT_EQ(line.action, Action::Start) << line.problem.toStdString();
        data::LayoutInputs inputs;
        inputs.executableFolder = dir.path();
        inputs.chosenFolder = line.folder;
        // Passes the read folder through the same layout step the program uses, with the temporary
        // folder as the executable folder.
        const data::ProgramFolder folder = data::ProgramFolder::fromLayout(inputs);
        // Canonical paths are compared because this Wine.mdb exists. The Wine.ini check compares
        // absolute paths instead, since canonicalFilePath is empty for a file that does not exist.
        EXPECT_EQ(QFileInfo(folder.file("Wine.mdb")).canonicalFilePath(),
                  QFileInfo(exact).canonicalFilePath());
        EXPECT_EQ(QFileInfo(folder.file("Wine.ini")).absoluteFilePath(),
                  QFileInfo(QDir(dir.path()).filePath(c.folder + "/Wine.ini")).absoluteFilePath());
    }
}

}  // namespace
}  // namespace vt::app
