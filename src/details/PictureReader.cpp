/*
 * Turns picture bytes into a stored picture or a shown image under fixed limits. decodePicture is
 * the one gate: it refuses input above the byte limit, bounds the Qt reader's allocation, accepts
 * only JPEG, PNG or WebP judged by content, checks the pixel count from the header and the file's
 * end, and only then decodes. readUntrustedPicture pairs the untouched bytes with their format,
 * oriented size and a PNG thumbnail. readPictureFile supplies bytes that decodePicture can refuse
 * by size alone. Every refusal is a db::Error with code 0 whose message tells the user why.
 */
#include "details/PictureReader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/FileOps.h"

namespace vt::details {
namespace {

// Room for the largest picture accepted, decoded at four bytes a pixel, and no more.
constexpr int kAllocationLimitMb = int(kLargestPicturePixels * 4 / (1024 * 1024)) + 16;
// A thumbnail is 96 pixels high and at most 288 wide, so a picture of 3000 by 500 becomes 288 by
// 48, and one of 1000 by 2000 becomes 48 by 96.
constexpr int kWidestThumbnail = 3 * kThumbnailHeight;

// Every refusal in this file has code 0; only its message says why.
db::Error refusal(const QString& why) {
    return db::Error{0, why};
}

// Recognised from the container header alone, before Qt is asked, so that a missing plugin can get
// its own message.
bool looksLikeWebP(const QByteArray& bytes) {
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

// A file cut short still decodes in part with some readers, which fill the rest with grey;
// each accepted format says where it ends, so a cut is found before decoding.
bool endsWhole(const QByteArray& bytes, const QByteArray& format) {
    if (format == "jpeg") {
        // Scan data never holds FF D9 (an FF there is followed by 00 or a restart marker), so
        // a whole file has its end marker after its last scan's start.
        const qsizetype lastScan = bytes.lastIndexOf("\xff\xda");
        // A file with no scan start at all counts as cut short.
        return lastScan >= 0 && bytes.indexOf("\xff\xd9", lastScan) > lastScan;
    }
    // Whole when the empty IEND chunk's zero length and type appear anywhere in the bytes.
    if (format == "png") return bytes.contains(QByteArray("\0\0\0\0IEND", 8));
    if (format == "webp") {
        // The four bytes after the RIFF tag are read little-endian as the size of everything after
        // the first eight bytes. The file is whole when that size plus 8 fits in what was given,
        // and trailing bytes past it are allowed.
        const auto* size = reinterpret_cast<const uchar*>(bytes.constData() + 4);
        const quint32 riffSize = size[0] | size[1] << 8 | size[2] << 16 | quint32(size[3]) << 24;
        return qint64(riffSize) + 8 <= bytes.size();
    }
    // Formats other than these three never count as whole, though acceptedFormat has already
    // refused them.
    return false;
}

db::Result<QByteArray> acceptedFormat(const QByteArray& bytes, QImageReader& reader) {
    // Tested first, so that a WebP file with no plugin to read it gets a message naming the plugin
    // rather than the general refusal.
    if (looksLikeWebP(bytes) && !QImageReader::supportedImageFormats().contains("webp")) {
        return refusal(QStringLiteral(
            "The picture is a WebP file, and this computer has no Qt image plugin that reads "
            "WebP. Install the plugin (on Debian, qt6-image-formats-plugins) or give the "
            "picture as JPEG or PNG."));
    }
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "webp") {
        return refusal(QStringLiteral(
            "The file is not a picture that can be kept: give a JPEG, PNG or WebP file."));
    }
    return format;
}

db::Status checkSize(QImageReader& reader) {
    const QSize size = reader.size();
    // Only the header is read here. A reader that cannot tell the size refuses the picture.
    if (!size.isValid() || size.isEmpty()) {
        return refusal(QStringLiteral("The picture cannot be read: its size is not given."));
    }
    // Multiplied in 64 bits so the product cannot overflow. 8000 by 6000 is 48 million pixels and
    // passes; 8000 by 7000 is 56 million and is refused.
    if (qint64(size.width()) * size.height() > kLargestPicturePixels) {
        return refusal(QStringLiteral("The picture is larger than 50 megapixels (%1 by %2 "
                                      "pixels) and is not kept. Give a smaller copy of it.")
                           .arg(size.width())
                           .arg(size.height()));
    }
    return {};
}

QByteArray thumbnailOf(const QImage& image) {
    const QImage small = image.scaled(QSize(kWidestThumbnail, kThumbnailHeight),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    return png;
}

}  // namespace

db::Result<QImage> decodePicture(const QByteArray& bytes, QByteArray* format) {
    // Refused by byte count before any decoding. A file of exactly 20 MB passes this test, and one
    // byte more is refused.
    if (bytes.size() > kLargestPictureFile) {
        return refusal(QStringLiteral(
            "The picture is larger than 20 MB and is not kept. Give a smaller copy of it."));
    }
    // The limit is a static setting for every QImageReader in the process. Here it is 206 MB: 50
    // million pixels at four bytes each is about 190 MB, plus 16.
    QImageReader::setAllocationLimit(kAllocationLimitMb);
    QByteArray data = bytes;  // the reader's device needs a buffer of its own
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The content, not a file name, decides the format. Auto-transform applies the orientation the
    // file records, so the width and height come out as shown.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // The order matters: format, then header size, then the end check, and only then the full
    // read, so that no pixel is decoded for a refused file.
    const db::Result<QByteArray> accepted = acceptedFormat(bytes, reader);
    if (accepted.failed()) return accepted.error();
    if (const db::Status sized = checkSize(reader); sized.failed()) return sized.error();
    if (!endsWhole(bytes, *accepted)) {
        return refusal(QStringLiteral("The picture cannot be read: the file is cut short."));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return refusal(QStringLiteral("The picture cannot be read: %1.").arg(reader.errorString()));
    }
    // Written only on success, so a refusal leaves the caller's variable as it was.
    if (format) *format = *accepted;
    return image;
}

db::Result<data::NewPicture> readUntrustedPicture(const QByteArray& bytes) {
    QByteArray format;
    const db::Result<QImage> image = decodePicture(bytes, &format);
    if (image.failed()) return image.error();
    data::NewPicture picture;
    picture.bytes = bytes;
    picture.format = QString::fromLatin1(format);
    picture.width = image->width();
    picture.height = image->height();
    // Only the size and the thumbnail come from the decoded image; the stored bytes are the
    // caller's own.
    picture.thumbnail = thumbnailOf(*image);
    return picture;
}

db::Result<QByteArray> readPictureFile(const QString& path) {
    QFile file;
    // A non-empty status means the path was refused, for example as not a regular file. Its
    // message is passed on with code 0.
    if (const platform::FileStatus status = platform::openRegularFile(file, path)) {
        return db::Error{0, status->message};
    }
    // At most one byte past the limit is read, so a larger file arrives as 20 MB plus one byte and
    // decodePicture refuses it by size.
    return file.read(kLargestPictureFile + 1);
}

}  // namespace vt::details
