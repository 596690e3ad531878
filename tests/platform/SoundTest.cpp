/*
 * Checks two things about sound. First, EffectSoundPlayer must play nothing for a missing file, a
 * file that is not sound, a FIFO or an empty path. Second, the wave files in the program folder
 * must be plain 16-bit mono PCM, with a 44-byte header that agrees with itself and with the file
 * size, and a sound that is audible, unclipped and ends near silence. The small readers take
 * little-endian header fields and samples straight from the file bytes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSoundEffect>
#include <QtEndian>
#include <cstdlib>

#include "platform/EffectSoundPlayer.h"
#include "support/TempFolder.h"

namespace vt::platform {
namespace {

TEST(EffectSoundPlayerTest, MissingOrForeignFilesPlayNothing) {
    test::TempFolder folder;
    ASSERT_TRUE(folder.write("notes.wav", "not a sound at all"));
    // A FIFO under a sound's name would hold the window that plays it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath("pipe.wav")).constData(), 0600), 0);
    EffectSoundPlayer player;
    player.play(folder.filePath("missing.wav"));
    player.play(folder.filePath("notes.wav"));
    player.play(folder.filePath("pipe.wav"));
    player.play(QString());
    // The four calls pass only if no QSoundEffect is left among the application object's children.
    EXPECT_TRUE(qApp->findChildren<QSoundEffect*>().isEmpty());
}

quint32 read32(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
quint16 read16(const QByteArray& bytes, int at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}
// Assumes the samples start right after a 44-byte header, as the test checks, so frame 3 is read
// from bytes 50 and 51. There is no bounds check, so frame must stay below the frame count.
qint16 sample(const QByteArray& bytes, int frame) {
    return qFromLittleEndian<qint16>(bytes.constData() + 44 + 2 * frame);
}

// The sounds the build lays into the program folder: wave files whose header agrees with
// itself and with the file, as a player checks it, and whose sound can be heard without
// clipping or a click at its end.
TEST(ProgramSoundsTest, AreWaveFilesAPlayerTakes) {
    const QString programDir = qEnvironmentVariable("VINTROVE_PROGRAM_DIR");
    ASSERT_FALSE(programDir.isEmpty()) << "VINTROVE_PROGRAM_DIR is not set";
    for (const char* name : {"open.wav", "butpush.wav"}) {
        SCOPED_TRACE(name);
        QFile file(QDir(programDir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "build the target `sounds` first";
        const QByteArray bytes = file.readAll();
        ASSERT_GT(bytes.size(), 44);
        EXPECT_EQ(bytes.left(4), "RIFF");
        // The RIFF size counts everything after its own 8 bytes, so a 1000-byte file holds 992.
        EXPECT_EQ(read32(bytes, 4), quint32(bytes.size() - 8));
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        // A 16-byte format chunk has no extension, which is what puts the data tag at 36 and the
        // samples at 44.
        EXPECT_EQ(read32(bytes, 16), 16u) << "a plain PCM format chunk";
        EXPECT_EQ(read16(bytes, 20), 1) << "PCM";
        const quint16 channels = read16(bytes, 22);
        const quint32 rate = read32(bytes, 24);
        const quint16 bits = read16(bytes, 34);
        ASSERT_EQ(bits, 16) << "the samples below are read as 16 bits";
        ASSERT_EQ(channels, 1) << "the samples below are read as one channel";
        EXPECT_EQ(read16(bytes, 32), channels * bits / 8) << "block align";
        EXPECT_EQ(read32(bytes, 28), rate * channels * bits / 8) << "byte rate";
        EXPECT_EQ(bytes.mid(36, 4), "data");
        // Together with the RIFF size above, this leaves no room for chunks after the samples.
        EXPECT_EQ(read32(bytes, 40), quint32(bytes.size() - 44));
        const int frames = (int(bytes.size()) - 44) / 2;
        // At 44100 Hz the bound is 882 frames, just over 20 ms.
        EXPECT_GT(frames, int(rate) / 50) << "long enough to be heard";

        int peak = 0;
        for (int frame = 0; frame < frames; ++frame) {
            peak = std::max(peak, std::abs(int(sample(bytes, frame))));
        }
        EXPECT_GT(peak, 8000) << "audible";
        // 32767 is the 16-bit maximum, so a full-scale sample of either sign fails here.
        EXPECT_LT(peak, 32767) << "not clipped";
        EXPECT_LT(std::abs(int(sample(bytes, frames - 1))), 100) << "ends on silence";
    }
}

}  // namespace
}  // namespace vt::platform
