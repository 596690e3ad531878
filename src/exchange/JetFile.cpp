/*
 * Tells a Jet 3, Jet 4 or ACE file apart from anything else by reading the first 24 bytes: a
 * four-byte magic, a 15-byte engine name at offset 4, and a version byte at 0x14.
 */
#include "exchange/JetFile.h"

#include <QFile>

#include "platform/FileOps.h"

namespace vt::exchange {
namespace {

constexpr int kVersionAt = 0x14;
const QByteArray kMagic("\x00\x01\x00\x00", 4);
const QByteArray kJetName("Standard Jet DB", 15);
const QByteArray kAceName("Standard ACE DB", 15);

}  // namespace

JetSignature jetSignatureOf(const QString& path) {
    QFile file;
    if (platform::openRegularFile(file, path)) return JetSignature::None;
    const QByteArray head = file.read(kVersionAt + 4);
    // A file shorter than the header, or one with other opening bytes, is not a Jet file.
    if (head.size() < kVersionAt + 4 || !head.startsWith(kMagic)) return JetSignature::None;
    const QByteArray name = head.mid(4, 15);
    if (name == kAceName) return JetSignature::Ace;
    if (name != kJetName) return JetSignature::None;
    // Under the Jet name, version byte 0 means Jet 3 and 1 means Jet 4; any other value is treated
    // as ACE.
    switch (static_cast<unsigned char>(head[kVersionAt])) {
        case 0x00:
            return JetSignature::Jet3;
        case 0x01:
            return JetSignature::Jet4;
        default:
            return JetSignature::Ace;  // a later version in an older name
    }
}

}  // namespace vt::exchange
