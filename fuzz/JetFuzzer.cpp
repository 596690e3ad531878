// The earlier program's cellar, mutated: the input is the whole Wine.mdb, read by the code
// that vintrove-jet-read runs (libmdb and our checks around it) in this process. The reading
// must never crash, hang or grow without bound, and the stream it writes must read back as
// the program reads it: to its end or to a refusal with a reason, never broken.

#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "exchange/JetFrame.h"
#include "exchange/JetTableReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    using Item = exchange::JetFrameReader::Item;
    const QByteArray input = fuzz::bytesOf(data, size);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Wine.mdb"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) {
            fuzz::finding("the input could not be laid down", path);
        }
    }
    exchange::JetFrameReader frames;
    exchange::streamJetTable(path, [&](const QByteArray& bytes) { frames.append(bytes); });
    Item item = frames.next();
    while (item == Item::Start || item == Item::Row) item = frames.next();
    if (item == Item::Broken)
        fuzz::finding("the child's stream does not read back", frames.broken());
    if (item == Item::Incomplete) fuzz::finding("the child's stream stops short", QString());
    if (item == Item::Refusal && frames.refusal().isEmpty()) {
        fuzz::finding("a refusal without a reason", QString());
    }
    return 0;
}
