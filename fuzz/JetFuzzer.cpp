// The earlier program's cellar, mutated: the input is the whole Wine.mdb, converted in a
// temporary program folder. A conversion either succeeds with a checked cellar and the
// original kept byte for byte beside it, or fails with a message and leaves the folder as
// it was; libmdb's reading of the pages must never crash or hang.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzSupport.h"
#include "exchange/JetCellar.h"

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    const QByteArray input = fuzz::bytesOf(data, size);
    QTemporaryDir folder;
    const QString cellar = folder.filePath(QStringLiteral("Wine.mdb"));
    {
        QFile file(cellar);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size()) {
            fuzz::finding("the input could not be laid down", cellar);
        }
    }
    const exchange::JetCellarOutcome outcome =
        exchange::ConvertJetCellar(folder.path(), QStringLiteral("kept.mdb"));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    if (!outcome.converted) {
        if (files != QStringList{QStringLiteral("Wine.mdb")} || fileBytes(cellar) != input) {
            fuzz::finding("a refused conversion changed the folder", outcome.message);
        }
        if (!outcome.message.endsWith(QStringLiteral(" Nothing was changed."))) {
            fuzz::finding("a refusal without its ending", outcome.message);
        }
        return 0;
    }
    if (fileBytes(folder.filePath(QStringLiteral("kept.mdb"))) != input) {
        fuzz::finding("the original was not kept byte for byte", outcome.message);
    }
    return 0;
}
