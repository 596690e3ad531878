#pragma once

#include <QByteArray>
#include <QImage>

#include "data/BottleDetails.h"
#include "db/Error.h"

// Pictures come from files and the clipboard of anyone's making, so they are decoded by Qt's
// image reader alone, with its allocation bounded and their size checked from the header
// before a pixel is decoded.
namespace vt::details {

inline constexpr qint64 kLargestPictureFile = 20LL * 1024 * 1024;
inline constexpr qint64 kLargestPicturePixels = 50'000'000;
inline constexpr int kThumbnailHeight = 96;

// The picture `bytes` make, ready to store: the bytes as given, never re-encoded, their
// format, their width and height as shown (turned as the file's orientation says) and a small
// PNG thumbnail. A file too large, of another format or that does not decode is refused with
// a message that says why. The kind is left for the caller to choose.
db::Result<data::NewPicture> readUntrustedPicture(const QByteArray& bytes);

// The bytes of a picture file named by the user: only a regular file is read (a FIFO or a
// device is refused, never waited on), and at most one byte past the largest accepted, so
// that the reader refuses a larger one by its size without the whole of it in memory.
db::Result<QByteArray> readPictureFile(const QString& path);

// The picture as shown, by the same limits: for a stored picture, which another program may
// have written. `format`, when given, receives "jpeg", "png" or "webp".
db::Result<QImage> decodePicture(const QByteArray& bytes, QByteArray* format = nullptr);

}  // namespace vt::details
