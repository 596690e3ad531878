// A picture from outside, as the details window and vintrove-cli take it: any bytes either
// are refused with a message or give the file's own bytes back with a size within the limits
// and a thumbnail that decodes.

#include <QGuiApplication>
#include <QImage>

#include "FuzzSupport.h"
#include "details/PictureReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    // The image plugins are found through the application.
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);

    const QByteArray bytes = fuzz::bytesOf(data, size);
    const db::Result<data::NewPicture> picture = details::readUntrustedPicture(bytes);
    if (picture.failed()) {
        if (picture.error().message.isEmpty()) fuzz::finding("a refusal without a reason", {});
        return 0;
    }
    if (picture->bytes != bytes) fuzz::finding("the bytes kept differ from the file's", {});
    const qint64 pixels = qint64(picture->width) * picture->height;
    if (pixels <= 0 || pixels > details::kLargestPicturePixels) {
        fuzz::finding("a picture accepted with a size out of bounds",
                      QStringLiteral("%1 by %2").arg(picture->width).arg(picture->height));
    }
    if (QImage::fromData(picture->thumbnail, "PNG").isNull()) {
        fuzz::finding("a thumbnail that does not decode", picture->format);
    }
    return 0;
}
