/*
 * Tests the settings-file functions: readProfileString, writeProfileString and checkProfileFile.
 * Each test gets a fresh temporary folder from the fixture, whose helpers write and read the exact
 * bytes of Wine.ini and read one key with a "<default>" fallback, so a missing key is told apart
 * from an empty value. Parameterised read cases all run against the same kSettings text. Write
 * cases compare the whole file byte for byte after a single write, which pins down that every
 * other line and line end stays untouched. The last tests cover refused targets: missing or
 * read-only folders, pipes, device links, folders and files over the size limit.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ostream>

#include "platform/IniFile.h"
#include "support/AsOrdinaryUser.h"
#include "support/QtPrinters.h"

namespace vt::platform {
namespace {

class IniFileTest : public ::testing::Test {
protected:
    // Other names let one test put several files side by side in the same temporary folder.
    QString path(const QString& name = QStringLiteral("Wine.ini")) const {
        return dir_.filePath(name);
    }

    // The file is opened without QIODevice::Text, so the bytes land exactly as given and each test
    // controls its own CR and LF line ends; an ASSERT here only leaves this helper, not the
    // calling test.
    void writeRaw(const QByteArray& bytes) const {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as an empty array, the same as an empty file.
    QByteArray readRaw() const {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The "<default>" marker differs from any value in the fixtures, so a test can see whether the
    // key was found at all.
    QString read(const QString& section, const QString& key, int maxChars = 127) const {
        return readProfileString(path(), section, key, QStringLiteral("<default>"), maxChars);
    }

    // Removed with everything in it when the fixture is destroyed, so no test sees another's
    // files.
    QTemporaryDir dir_;
};

// ---- Reading ------------------------------------------------------------------------

const QByteArray kSettings =
    "; settings of the cellar\r\n"
    "[DefaultView]\r\n"
    "  YesNo =  True  \r\n"
    "Sort=SELECT * FROM cabernet WHERE Rating=90\r\n"
    "Empty=\r\n"
    "; Hidden=1\r\n"
    "junk without equals sign\r\n"
    "\r\n"
    " [ Other ] trailing text\r\n"
    "YesNo=False\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// Lets gtest name a failing case as "[section] key" instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << '[' << c.section << "] " << c.key;
}

class IniFileReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniFileReadTest, FindsValuesAsTheSettingsFileHoldsThem) {
    writeRaw(kSettings);
    EXPECT_EQ(read(GetParam().section, GetParam().key), QString::fromUtf8(GetParam().expected));
}

// The case for section Other shows that " [ Other ] trailing text" still opens section Other
// despite the blanks and trailing text, and the Hidden case shows that a line starting with ';'
// defines no key.
INSTANTIATE_TEST_SUITE_P(
    Keys, IniFileReadTest,
    ::testing::Values(ReadCase{"DefaultView", "YesNo", "True"},  // blanks trimmed
                      ReadCase{"DEFAULTVIEW", "yesno", "True"},  // case ignored
                      ReadCase{"defaultview", "SORT",            // after the first '='
                               "SELECT * FROM cabernet WHERE Rating=90"},
                      ReadCase{"DefaultView", "Empty", ""},            // empty, not missing
                      ReadCase{"DefaultView", "Hidden", "<default>"},  // a comment is no key
                      ReadCase{"DefaultView", "Missing", "<default>"},
                      ReadCase{"Other", "YesNo", "False"},  // keys belong to their section
                      ReadCase{"Missing", "YesNo", "<default>"}));

// A maxChars of 4 keeps "0123": the limit counts the characters returned.
TEST_F(IniFileTest, ReadsUnixLineEndsAndCutsLongValues) {
    writeRaw("[A]\nKey=0123456789\n");
    EXPECT_EQ(read("A", "Key"), "0123456789");
    EXPECT_EQ(read("A", "Key", 4), "0123");
}

// The text splits into the lines "[A]", "x=1", an empty line ended by "\r\n", and "y=2", so a lone
// CR ends a line just as "\r\n" does.
TEST_F(IniFileTest, ReadsLinesEndedByCarriageReturnsAlone) {
    writeRaw("[A]\rx=1\r\r\ny=2\r");
    EXPECT_EQ(read("A", "x"), "1");
    EXPECT_EQ(read("A", "y"), "2");
}

TEST_F(IniFileTest, OnePairOfQuotesAroundAValueIsDropped) {
    const std::pair<QByteArray, QString> cases[] = {
        {"\"SELECT * FROM cabernet ORDER BY Cost Desc\"",
         "SELECT * FROM cabernet ORDER BY Cost Desc"},
        {" 'True' ", "True"},
        {"\"\"", ""},
        {"\"\"x\"\"", "\"x\""},        // one pair only
        {"\"a\"b\"", "a\"b"},          // the outer pair
        {"\"", "\""},                  // a lone quote is no pair
        {"\"True'", "\"True'"},        // nor are two different quotes
        {"say \"hi\"", "say \"hi\""},  // quotes inside stay
    };
    // Each pass overwrites the file, and the stored bytes are printed with a failure to show which
    // case broke.
    for (const auto& [stored, expected] : cases) {
        writeRaw("[A]\r\nKey=" + stored + "\r\n");
        EXPECT_EQ(read("A", "Key"), expected) << stored.constData();
    }
}

// Nothing is written first, so Wine.ini does not exist here.
TEST_F(IniFileTest, MissingFileGivesTheDefault) {
    EXPECT_EQ(read("A", "Key"), "<default>");
}

// ---- Writing ------------------------------------------------------------------------

struct WriteCase {
    // Becomes part of the test's name through the lambda at the end of the instantiation, so it
    // may hold only letters, digits and underscores.
    const char* name;
    // Because empty means no file, these cases cannot start from an existing empty file.
    QByteArray before;  // empty: no file
    const char* section;
    const char* key;
    const char* value;
    QByteArray after;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class IniFileWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(IniFileWriteTest, ChangesOnlyTheKeyAndKeepsEveryOtherLine) {
    const WriteCase& c = GetParam();
    if (!c.before.isEmpty()) {
        writeRaw(c.before);
    }
    // ASSERT stops here on a failed write, so the file is not compared afterwards.
    ASSERT_TRUE(writeProfileString(path(), c.section, c.key, c.value));
    EXPECT_EQ(readRaw(), c.after);
}

// In the replace case "  YesNo =  True  " becomes "  YesNo =False": the blanks and spelling before
// '=' stay, and all of the old value, trailing blanks included, is replaced. In the last case
// "one\r\ntwo" becomes "one  two": the CR and the LF each turn into one blank.
INSTANTIATE_TEST_SUITE_P(
    Files, IniFileWriteTest,
    ::testing::Values(
        WriteCase{"NewFile", "", "DefaultView", "YesNo", "True", "[DefaultView]\r\nYesNo=True\r\n"},
        WriteCase{"ReplacesValueKeepingKeySpellingAndOtherLines", kSettings, "defaultview", "YESNO",
                  "False",
                  "; settings of the cellar\r\n[DefaultView]\r\n  YesNo =False\r\n"
                  "Sort=SELECT * FROM cabernet WHERE Rating=90\r\nEmpty=\r\n; Hidden=1\r\n"
                  "junk without equals sign\r\n\r\n [ Other ] trailing text\r\nYesNo=False\r\n"},
        WriteCase{"AppendsKeyBeforeTheBlankLineEndingItsSection",
                  "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "a", "Sort", "v",
                  "[A]\r\nx=1\r\nSort=v\r\n\r\n[B]\r\ny=2\r\n"},
        WriteCase{"AppendsKeyToTheLastSection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "B", "z", "3",
                  "[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n"},
        WriteCase{"AppendsMissingSectionAtTheEnd", "; only a comment\r\n[A]\r\nx=1\r\n", "B", "y",
                  "2", "; only a comment\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        WriteCase{"KeepsUnixLineEnds", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n[B]\ny=2\n"},
        WriteCase{"KeepsAMissingFinalLineEnd", "[A]\r\nx=1\r\ny=2", "A", "x", "9",
                  "[A]\r\nx=9\r\ny=2"},
        WriteCase{"EndsTheLastLineBeforeAppending", "[A]\r\nx=1", "A", "y", "2",
                  "[A]\r\nx=1\r\ny=2\r\n"},
        WriteCase{"KeepsMixedLineEnds", "[A]\r\nx=1\ny=2\r\n[B]\nz=3\n", "A", "x", "9",
                  "[A]\r\nx=9\ny=2\r\n[B]\nz=3\n"},
        WriteCase{"NewKeyTakesTheLineEndOfTheLineBeforeIt", "[A]\r\nx=1\n\r\n[B]\r\n", "A", "y",
                  "2", "[A]\r\nx=1\ny=2\n\r\n[B]\r\n"},
        WriteCase{"KeepsALoneCarriageReturnAtTheEnd", "[A]\r\nx=1\r\ny=2\r", "A", "x", "9",
                  "[A]\r\nx=9\r\ny=2\r"},
        WriteCase{"KeepsDoubledCarriageReturns", "[A]\r\r\nx=1\r\r\n; note\r\r\n", "A", "x", "9",
                  "[A]\r\r\nx=9\r\r\n; note\r\r\n"},
        WriteCase{"WritesEmptyValue", "[A]\r\nx=1\r\n", "A", "x", "", "[A]\r\nx=\r\n"},
        WriteCase{"LineBreaksInAValueBecomeBlanks", "", "A", "x", "one\r\ntwo",
                  "[A]\r\nx=one  two\r\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The written value holds '=' and quotes, and reads back unchanged because a value runs from the
// first '=' and inner quotes stay.
TEST_F(IniFileTest, ValueWithEqualsSignsAndLatin1LettersReadsBackAsWritten) {
    const QString sort = QStringLiteral("select * from cabernet where winery=\"Ch\u00e2teau\"");
    ASSERT_TRUE(writeProfileString(path(), "DefaultView", "Sort", sort));
    EXPECT_EQ(read("DefaultView", "Sort"), sort);
    // The letter â is stored as the single Latin-1 byte 0xE2, not as two UTF-8 bytes.
    EXPECT_TRUE(readRaw().contains("Ch\xe2teau"));  // one byte per letter: Latin-1
}

TEST_F(IniFileTest, ReplacingTheFileLeavesNoTemporaryFileBehind) {
    writeRaw(kSettings);
    ASSERT_TRUE(writeProfileString(path(), "DefaultView", "YesNo", "False"));
    ASSERT_TRUE(writeProfileString(path(), "New", "Key", "1"));
    // QDir::Hidden makes a leftover dot-named temporary file count too.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Wine.ini"});
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFailsAndMakesNothing) {
    const QString inMissingFolder = dir_.filePath("missing/Wine.ini");
    EXPECT_FALSE(writeProfileString(inMissingFolder, "A", "x", "1"));
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

TEST_F(IniFileTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    writeRaw(kSettings);
    ASSERT_TRUE(test::giveToOrdinaryUser(dir_.path()));
    // Read and search rights only; with no write right on the folder, no file in it can be
    // created, renamed or removed.
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadUser | QFileDevice::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), readOnly));
    // If the probe file can still be made, permission bits do not restrict this user, so the test
    // is skipped instead of failing.
    test::asOrdinaryUser([&] {
        QFile probe(dir_.filePath("probe"));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            GTEST_SKIP() << "permissions do not bind this user";
        }
        EXPECT_FALSE(writeProfileString(path(), "DefaultView", "YesNo", "False"));
    });
    // The write right comes back so the temporary folder and its file can be removed when the
    // fixture ends.
    QFile::setPermissions(dir_.path(), readOnly | QFileDevice::WriteOwner);
    // The failed write left the old file byte for byte as it was.
    EXPECT_EQ(readRaw(), kSettings);
}

}  // namespace
}  // namespace vt::platform

namespace vt::platform {
namespace {

// A settings file that is a pipe, a device or a huge file would block the program or
// fill its memory: it reads as missing and is not written over.
TEST_F(IniFileTest, ANameThatIsNoRegularFileOrIsHugeReadsAsMissingAndIsNotWritten) {
    // Opening a FIFO for reading waits for a writer, so a reader that opened it would hang the
    // test.
    ASSERT_EQ(mkfifo(path("pipe.ini").toLocal8Bit().constData(), 0600), 0);
    // The link points to a device that yields endless zero bytes.
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ini")));
    {
        QFile huge(path("huge.ini"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.write("[Backup]\nDrive=/media/stick\n"));
        // The file begins with the very key asked for, so only its 2 MiB size can make it read as
        // missing.
        ASSERT_TRUE(huge.resize(2 * 1024 * 1024));
    }
    for (const char* name : {"pipe.ini", "zero.ini", "huge.ini"}) {
        EXPECT_EQ(readProfileString(path(name), "Backup", "Drive", "none", 127), "none") << name;
        EXPECT_FALSE(writeProfileString(path(name), "Backup", "Drive", "/mnt")) << name;
    }
    // The refused writes left the link a link and the large file its full size.
    EXPECT_TRUE(QFileInfo(path("zero.ini")).isSymLink());
    EXPECT_EQ(QFileInfo(path("huge.ini")).size(), 2 * 1024 * 1024);
}

// largest.ini at 1024 * 1024 bytes is Usable while huge.ini at one byte more is TooLarge, which
// puts the limit at exactly 1 MiB inclusive. A dangling link and a folder both count as
// NotARegularFile.
TEST_F(IniFileTest, CheckSaysWhetherAndWhyTheFileCanBeUsed) {
    ASSERT_EQ(mkfifo(path("pipe.ini").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero.ini")));
    ASSERT_TRUE(QFile::link(path("gone.ini"), path("dangling.ini")));
    ASSERT_TRUE(QDir().mkdir(path("folder.ini")));
    {
        QFile huge(path("huge.ini"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(1024 * 1024 + 1));
        QFile largest(path("largest.ini"));
        ASSERT_TRUE(largest.open(QIODevice::WriteOnly));
        ASSERT_TRUE(largest.resize(1024 * 1024));
    }
    writeRaw("[Backup]\nDrive=/media/stick\n");
    const std::pair<const char*, ProfileFile> cases[] = {
        {"missing.ini", ProfileFile::Missing},
        {"Wine.ini", ProfileFile::Usable},
        {"largest.ini", ProfileFile::Usable},
        {"pipe.ini", ProfileFile::NotARegularFile},
        {"zero.ini", ProfileFile::NotARegularFile},
        {"dangling.ini", ProfileFile::NotARegularFile},
        {"folder.ini", ProfileFile::NotARegularFile},
        {"huge.ini", ProfileFile::TooLarge},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(checkProfileFile(path(name)), expected) << name;
    }
    ASSERT_TRUE(QFile::copy(path(), path("locked.ini")));
    // No permission bits are set at all, yet an owner with extra rights could still read it, so
    // the check below runs inside asOrdinaryUser.
    ASSERT_TRUE(QFile::setPermissions(path("locked.ini"), QFileDevice::Permissions()));
    ASSERT_TRUE(test::giveToOrdinaryUser(dir_.path()));
    test::asOrdinaryUser(
        [&] { EXPECT_EQ(checkProfileFile(path("locked.ini")), ProfileFile::Unreadable); });
}

}  // namespace
}  // namespace vt::platform
