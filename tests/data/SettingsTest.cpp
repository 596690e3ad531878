/*
 * Tests the INI routines and the Settings accessors against a real file in a fresh temporary
 * folder. Each test either writes raw bytes the writers would never produce, or writes through
 * Settings, and then checks what the readers return. Every key carries its own section and name,
 * and the number keys also carry their own bounds.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/Settings.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // The file does not exist until a test writes it. dir_ is removed with the fixture, so every
    // test starts with no file.
    QString ini() const { return dir_.filePath("Wine.ini"); }

    // Writes the bytes verbatim, replacing any earlier content, so tests control CRLF line ends,
    // NULs and hand-edited values. ASSERT_TRUE here returns only from this helper, not from the
    // test.
    void writeRaw(const QByteArray& bytes) const {
        QFile file(ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
};

// The settings file's own rules are tested with it (platform/IniFile); here what the
// two routines add: "" for whatever is missing, the 127-character buffer, the NUL.
TEST_F(SettingsTest, MissingFileSectionOrKeyReadsAsEmpty) {
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "");
    writeRaw("[DefaultView]\r\nSort=SELECT * FROM cabernet ORDER BY Winery Asc\r\n");
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "");
    EXPECT_EQ(ReadIniValue(ini(), "Backup", "Drive"), "");
}

TEST_F(SettingsTest, ValuesAreCutAt127Characters) {
    struct Case {
        int length;
        int expected;
    };
    for (const Case c : {Case{126, 126}, Case{127, 127}, Case{128, 127}, Case{300, 127}}) {
        // The length's own digits lead the value, so each case writes different text. For example,
        // 128 gives "128" followed by 128 x's; 128 characters are written and the first 127 are
        // expected back.
        const QString value = QString::number(c.length) + QString(c.length, QLatin1Char('x'));
        WriteIniValue(ini(), "DefaultView", "Sort", value.left(c.length));
        EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "Sort"), value.left(c.expected))
            << "value of " << c.length << " characters";
    }
}

TEST_F(SettingsTest, ValueEndsAtANulCharacter) {
    // The explicit length of 16 keeps the embedded NUL and the bytes after it; without it,
    // QByteArray would stop at the NUL.
    writeRaw(QByteArray("[A]\r\nKey=ab\0cd\r\n", 16));
    EXPECT_EQ(ReadIniValue(ini(), "A", "Key"), "ab");
}

// A hand-edited number falls back as a missing one does, at each key's own bounds.
TEST_F(SettingsTest, NumbersOutsideTheirRangeOrNotNumbersReadAsNothing) {
    struct Case {
        NumberKey key;
        const char* text;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {keys::kListLeft, "-40", -40},
        {keys::kListLeft, "", std::nullopt},
        {keys::kListLeft, "12px", std::nullopt},
        {keys::kListLeft, "1.5", std::nullopt},
        {keys::kListLeft, "99999999999", std::nullopt},
        {keys::kListWidth, "99", std::nullopt},
        {keys::kListWidth, "100", 100},
        {keys::kListHeight, "99", std::nullopt},
        {keys::kListHeight, "100", 100},
        {keys::kChartsWidth, "519", std::nullopt},
        {keys::kChartsWidth, "520", 520},
        {keys::kChartsWidth, "20000", 20000},
        {keys::kChartsWidth, "20001", std::nullopt},
        {keys::kChartsHeight, "359", std::nullopt},
        {keys::kChartsHeight, "360", 360},
        {keys::kChartsHeight, "20001", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromUtf16(c.key.key) + "=" + c.text;
        const QString section = "[" + QString::fromUtf16(c.key.section) + "]";
        // Each case overwrites the whole file, so only that one key is present.
        writeRaw((section + "\r\n" + entry + "\r\n").toLatin1());
        // A fresh Settings per case reads the file as it now stands.
        EXPECT_EQ(Settings(ini()).number(c.key), c.expected)
            << section.toStdString() << entry.toStdString();
    }
    // With no file at all, the number reads as nullopt, just as a value out of range does.
    QFile::remove(ini());
    EXPECT_EQ(Settings(ini()).number(keys::kChartsWidth), std::nullopt);
}

TEST_F(SettingsTest, ColumnWidthsKeepTheirCountAndDropWhatIsNoWidth) {
    writeRaw("[BottleList]\r\nColumns=250, 80,0,2000,1999,x\r\n");
    // 0 and 2000 fall outside the accepted widths and "x" is no number. Each still keeps its
    // place, so the list stays at six entries.
    const QList<std::optional<int>> expected = {250,          80,   std::nullopt,
                                                std::nullopt, 1999, std::nullopt};
    EXPECT_EQ(Settings(ini()).numbers(keys::kListColumns), expected);
    QFile::remove(ini());
    // A missing file still yields one entry rather than an empty list.
    EXPECT_EQ(Settings(ini()).numbers(keys::kListColumns).size(), 1);
}

// Only "True" sets a flag: a hand-edited "true" or "1" leaves it unset.
TEST_F(SettingsTest, OnlyTrueSetsAFlag) {
    // One Settings serves every rewrite below, so the later true result shows that flag reads the
    // file on each call.
    const Settings settings(ini());
    EXPECT_FALSE(settings.flag(keys::kShowSavedView));
    for (const char* text : {"true", "1", "Yes", ""}) {
        writeRaw(QByteArray("[DefaultView]\r\nYesNo=") + text + "\r\n");
        EXPECT_FALSE(settings.flag(keys::kShowSavedView)) << text;
    }
    writeRaw("[DefaultView]\r\nYesNo=True\r\n");
    EXPECT_TRUE(settings.flag(keys::kShowSavedView));
}

// What each kind writes is the text the file has always held.
TEST_F(SettingsTest, EachKindWritesItsTextAndReadsItBack) {
    const Settings settings(ini());
    ASSERT_TRUE(settings.setFlag(keys::kListOpen, false));
    ASSERT_TRUE(settings.setNumber(keys::kListLeft, -8));
    ASSERT_TRUE(settings.setNumbers(keys::kListColumns, {250, 80, 1}));
    ASSERT_TRUE(settings.setText(keys::kBackupDrive, "/media/stick"));
    EXPECT_FALSE(settings.flag(keys::kListOpen));
    EXPECT_EQ(settings.number(keys::kListLeft), -8);
    EXPECT_EQ(settings.numbers(keys::kListColumns), (QList<std::optional<int>>{250, 80, 1}));
    EXPECT_EQ(settings.text(keys::kBackupDrive), "/media/stick");
    QFile file(ini());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Both section headers must appear, and the column list is written without the spaces a hand
    // edit may hold.
    for (const char* line : {"Open=False", "Left=-8", "Columns=250,80,1", "Drive=/media/stick",
                             "[BottleList]", "[Backup]"}) {
        EXPECT_TRUE(written.contains(line)) << line << " in " << written.toStdString();
    }
}

}  // namespace
}  // namespace vt::data
