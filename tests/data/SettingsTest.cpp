#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/Settings.h"
#include "support/QtPrinters.h"

namespace vt::data {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    QString ini() const { return dir_.filePath("Wine.ini"); }

    void writeRaw(const QByteArray& bytes) const {
        QFile file(ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir_;
};

TEST_F(SettingsTest, MissingFileSectionOrKeyReadsAsEmpty) {
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "");
    writeRaw("[DefaultView]\r\nSort=SELECT * FROM cabernet ORDER BY Winery Asc\r\n");
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "");
    EXPECT_EQ(ReadIniValue(ini(), "Backup", "Drive"), "");
}

TEST_F(SettingsTest, EmptyValueReadsAsEmpty) {
    writeRaw("[DefaultView]\r\nYesNo=\r\n");
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "");
}

TEST_F(SettingsTest, FirstWriteCreatesTheFileAndLaterWritesReplaceTheValue) {
    ASSERT_FALSE(QFile::exists(ini()));
    WriteIniValue(ini(), "DefaultView", "YesNo", "True");
    EXPECT_TRUE(QFile::exists(ini()));
    WriteIniValue(ini(), "DefaultView", "Sort", "SELECT * FROM cabernet ORDER BY Cost Desc");
    WriteIniValue(ini(), "DefaultView", "YesNo", "False");

    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "YesNo"), "False");
    EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "Sort"),
              "SELECT * FROM cabernet ORDER BY Cost Desc");
}

TEST_F(SettingsTest, ValuesAreCutAt127Characters) {
    struct Case {
        int length;
        int expected;
    };
    for (const Case c : {Case{126, 126}, Case{127, 127}, Case{128, 127}, Case{300, 127}}) {
        const QString value = QString::number(c.length) + QString(c.length, QLatin1Char('x'));
        WriteIniValue(ini(), "DefaultView", "Sort", value.left(c.length));
        EXPECT_EQ(ReadIniValue(ini(), "DefaultView", "Sort"), value.left(c.expected))
            << "value of " << c.length << " characters";
    }
}

TEST_F(SettingsTest, ValueEndsAtANulCharacter) {
    writeRaw(QByteArray("[A]\r\nKey=ab\0cd\r\n", 16));
    EXPECT_EQ(ReadIniValue(ini(), "A", "Key"), "ab");
}

TEST_F(SettingsTest, CheckedWriteReportsAFolderThatDoesNotExist) {
    const QString elsewhere = dir_.filePath("gone/Wine.ini");
    EXPECT_FALSE(WriteIniValueChecked(elsewhere, "DefaultView", "YesNo", "True"));
    EXPECT_TRUE(WriteIniValueChecked(ini(), "DefaultView", "YesNo", "True"));
}

}  // namespace
}  // namespace vt::data
