#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "app/CommandLine.h"
#include "support/QtPrinters.h"

namespace vt::app {
namespace {

using Action = CommandLine::Action;

struct LineCase {
    const char* name;
    QStringList arguments;  // "DIR" stands for an existing folder, "FILE" for a file
    Action action;
    const char* problem;  // a text the message holds; empty when none
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<LineCase> {
protected:
    QStringList arguments() const {
        QStringList arguments = GetParam().arguments;
        arguments.replaceInStrings(QStringLiteral("DIR"), dir_.path());
        arguments.replaceInStrings(QStringLiteral("FILE"), dir_.filePath("Wine.mdb"));
        return arguments;
    }

    void SetUp() override {
        QFile file(dir_.filePath("Wine.mdb"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
};

TEST_P(CommandLineTest, ReadsWhatIsAsked) {
    const CommandLine line = readCommandLine(arguments());
    EXPECT_EQ(line.action, GetParam().action) << line.problem.toStdString();
    EXPECT_TRUE(line.problem.contains(QString::fromUtf8(GetParam().problem)))
        << line.problem.toStdString();
}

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
    QDir::setCurrent(before);
    EXPECT_EQ(line.action, Action::Start);
    EXPECT_EQ(line.folder, QDir(dir.path()).filePath("cellar"));
}

}  // namespace
}  // namespace vt::app
