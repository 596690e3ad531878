/*
 * Checks how readUntrustedPicture turns raw file bytes into a new picture record, or refuses them
 * with a message that says why. Each test builds its input in memory. It either encodes a painted
 * QImage with QImageWriter, or puts the bytes together by hand: a PNG whose header claims a size
 * with no pixels behind it, a JPEG with an Exif turn spliced in, or a WebP start. The tests then
 * read back the kept bytes, format, shown size and PNG thumbnail, or match the refusal's message.
 * The only state the helpers share is the bytes they hand on to one another.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include "details/PictureReader.h"
#include "support/Outcome.h"

namespace vt::test {
namespace {

using details::readUntrustedPicture;

// Turns the reader's result into a db::Status so ASSERT_SUCCEEDED can take it: a failure carries
// its error, and a success gives a default Status.
db::Status statusOf(const db::Result<data::NewPicture>& picture) {
    return picture.failed() ? db::Status(picture.error()) : db::Status();
}

QImage paintedImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::darkRed);
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // EXPECT_TRUE records a failed write but does not stop the test, so the caller may then get
    // empty or partial bytes and fail later on them.
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

quint32 crc32Of(const QByteArray& bytes) {
    // Bitwise CRC-32 in its reflected form, as PNG chunks carry it: the register starts at all
    // ones and is inverted at the end.
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only on those bits.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray& type, const QByteArray& data) {
    const QByteArray body = type + data;
    // The length field counts only the data, while the CRC covers the four type bytes plus the
    // data, so a chunk with empty data is 12 bytes long.
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32Of(body));
}

// A PNG whose header claims `width` by `height` pixels, with no pixels behind it.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) {
    const QByteArray header =
        bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x02\0\0\0", 5);
    // The IDAT chunk is empty, so the header alone gives the claimed size and any attempt to
    // decode the pixels has nothing to read.
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", {}) +
           pngChunk("IEND", {});
}

// The JPEG with an Exif segment after its start saying the camera was turned: the picture is
// shown turned a quarter to the right.
QByteArray withExifTurnedRight(const QByteArray& jpeg) {
    const QByteArray tiff = QByteArray("MM\0\x2a\0\0\0\x08", 8) + QByteArray("\0\x01", 2) +
                            QByteArray("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
                            QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    // The JPEG segment length counts its own two bytes as well as the payload, hence the + 2.
    qToBigEndian(quint16(payload.size() + 2), length.data());
    // The new segment goes in right after the first two bytes of the encoded JPEG, ahead of
    // everything the writer put there.
    return jpeg.left(2) + QByteArray("\xff\xe1") + length + payload + jpeg.mid(2);
}

TEST(PictureReaderTest, KeepsTheFilesOwnBytesWithItsSizeAndAThumbnail) {
    for (const char* format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = encoded(paintedImage(300, 200), format);
        const db::Result<data::NewPicture> picture = readUntrustedPicture(bytes);
        ASSERT_SUCCEEDED(statusOf(picture));
        // The file's own bytes are kept as given, not re-encoded, and the format is reported in
        // lower case, matching the writer's format name.
        EXPECT_EQ(picture->bytes, bytes);
        EXPECT_EQ(picture->format, QString::fromLatin1(format));
        EXPECT_EQ(QSize(picture->width, picture->height), QSize(300, 200));
        const QImage thumbnail = QImage::fromData(picture->thumbnail, "PNG");
        // The width is a fixed number and is not worked out from kThumbnailHeight, so a change to
        // that constant needs this expectation changed with it.
        EXPECT_EQ(thumbnail.height(), details::kThumbnailHeight);
        EXPECT_EQ(thumbnail.width(), 144);
    }
}

TEST(PictureReaderTest, GivesTheSizeAsShownWhenTheFileSaysItIsTurned) {
    const QByteArray bytes = withExifTurnedRight(encoded(paintedImage(40, 20), "jpeg"));
    const db::Result<data::NewPicture> picture = readUntrustedPicture(bytes);
    ASSERT_SUCCEEDED(statusOf(picture));
    // The file is 40 by 20 pixels as stored, and the Exif turn makes it 20 by 40 as shown. The
    // stored bytes still come back unchanged.
    EXPECT_EQ(QSize(picture->width, picture->height), QSize(20, 40));
    EXPECT_EQ(picture->bytes, bytes);
}

TEST(PictureReaderTest, RefusesWhatIsTooLargeCutShortOrNoPictureAndSaysWhy) {
    const QByteArray png = encoded(paintedImage(64, 64), "png");
    const QByteArray jpeg = encoded(paintedImage(64, 64), "jpeg");
    const QByteArray bmp = encoded(paintedImage(8, 8), "bmp");
    // 10000 × 5001 is 50,010,000 pixels, just over 50 megapixels, and kLargestPictureFile + 1 is
    // one byte over the file limit. The cut JPEGs lose either their second half or everything from
    // the first \xff\xda marker on. BMP is a picture Qt can read, yet it is refused as not a
    // picture.
    const struct {
        const char* what;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"over 20 MB", QByteArray(details::kLargestPictureFile + 1, '\0'), "larger than 20 MB"},
        {"over 50 megapixels", pngHeaderClaiming(10000, 5001), "larger than 50 megapixels"},
        {"a PNG cut short", png.left(png.size() - 20), "cannot be read"},
        {"a JPEG cut short", jpeg.left(jpeg.size() / 2), "cannot be read"},
        {"a JPEG without its pixels", jpeg.left(jpeg.indexOf("\xff\xda")), "cannot be read"},
        {"text", QByteArray("Beaulieu 1994, Cabernet Sauvignon\n"), "not a picture"},
        {"an empty file", QByteArray(), "not a picture"},
        {"another format", bmp, "not a picture"},
    };
    for (const auto& [what, bytes, says] : cases) {
        SCOPED_TRACE(what);
        const db::Result<data::NewPicture> picture = readUntrustedPicture(bytes);
        ASSERT_TRUE(picture.failed());
        // Only a part of the message is matched, so the surrounding wording can change without
        // failing the test.
        EXPECT_TRUE(picture.error().message.contains(says))
            << picture.error().message.toStdString();
    }
}

TEST(PictureReaderTest, SaysWhenWebPCannotBeReadHere) {
    // The check needs a Qt without a WebP plugin, so it is skipped wherever Qt lists webp among
    // the formats it reads.
    if (QImageReader::supportedImageFormats().contains("webp")) {
        GTEST_SKIP() << "Qt reads WebP on this computer";
    }
    const QByteArray webp = QByteArray("RIFF\x1a\0\0\0WEBPVP8L", 16) + QByteArray(14, '\0');
    const db::Result<data::NewPicture> picture = readUntrustedPicture(webp);
    ASSERT_TRUE(picture.failed());
    EXPECT_TRUE(picture.error().message.contains("no Qt image plugin that reads WebP"));
}

}  // namespace
}  // namespace vt::test
