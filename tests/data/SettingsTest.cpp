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

}  // namespace
}  // namespace vt::data
