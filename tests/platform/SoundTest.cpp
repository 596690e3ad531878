#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QtEndian>
#include <cstdlib>

#include "platform/SoundPlayer.h"
#include "support/TempFolder.h"

namespace vt::platform {
namespace {

TEST(EffectSoundPlayerTest, MissingOrForeignFilesPlayNothing) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("notes.wav", "not a sound at all"));
    EffectSoundPlayer player;
    player.play(folder.filePath("missing.wav"));
    player.play(folder.filePath("notes.wav"));
    player.play(QString());
    EXPECT_TRUE(qApp->findChildren<QSoundEffect*>().isEmpty());
}

// The sounds the build lays into the program folder.
struct SoundFile {
    const char* name;
    int frames;
};

quint32 read32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 read16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
qint16 sample(const QByteArray& bytes, int frame) {
    return qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * frame);
}

TEST(ProgramSoundsTest, AreMonoPcmWaveFilesOfTheirLength) {
    const QString programDir = qEnvironmentVariable("VINTROVE_PROGRAM_DIR");
    ASSERT_FALSE(programDir.isEmpty()) << "VINTROVE_PROGRAM_DIR is not set";
    const SoundFile sounds[] = {{"open.wav", 17640}, {"butpush.wav", 1323}};
    for (const SoundFile& sound : sounds) {
        SCOPED_TRACE(sound.name);
        QFile file(QDir(programDir).filePath(sound.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "build the target `sounds` first";
        const QByteArray bytes = file.readAll();
        ASSERT_EQ(bytes.size(), 44 + 2 * sound.frames);
        EXPECT_EQ(bytes.left(4), "RIFF");
        EXPECT_EQ(read32(bytes, 4), quint32(bytes.size() - 8));
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(read16(bytes, 20), 1) << "PCM";
        EXPECT_EQ(read16(bytes, 22), 1) << "mono";
        EXPECT_EQ(read32(bytes, 24), 22050u);
        EXPECT_EQ(read16(bytes, 34), 16) << "bits a sample";
        EXPECT_EQ(bytes.mid(36, 4), "data");
        EXPECT_EQ(read32(bytes, 40), quint32(2 * sound.frames));

        int peak = 0;
        for (int frame = 0; frame < sound.frames; ++frame) {
            peak = std::max(peak, std::abs(int(sample(bytes, frame))));
        }
        EXPECT_GT(peak, 8000) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
        EXPECT_LT(std::abs(int(sample(bytes, sound.frames - 1))), 100) << "ends on silence";
    }
}

}  // namespace
}  // namespace vt::platform
