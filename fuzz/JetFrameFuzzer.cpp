// The stream of vintrove-jet-read as the program reads it: any bytes, handed on in pieces of
// the sizes the input's first byte chooses. Reading must never crash or read out of bounds,
// and what it accepts must keep the stream's own rules.

#include "FuzzSupport.h"
#include "exchange/JetFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vt;
    using Item = exchange::JetFrameReader::Item;
    if (size == 0) return 0;
    const qsizetype piece = qsizetype(data[0]) + 1;
    const QByteArray input = fuzz::bytesOf(data + 1, size - 1);
    exchange::JetFrameReader frames;
    Item item = Item::Incomplete;
    for (qsizetype at = 0; at < input.size() || item == Item::Start || item == Item::Row;) {
        if (item == Item::Incomplete) {
            frames.append(input.mid(at, piece));
            at += piece;
        }
        item = frames.next();
        if (item == Item::End || item == Item::Refusal || item == Item::Broken) break;
        if (item == Item::Start &&
            (frames.columns().isEmpty() || frames.columns().size() > exchange::kJetMaxColumns)) {
            fuzz::finding("a start with a count of columns out of bounds", QString());
        }
        if (frames.rowsRead() > frames.listedRows()) {
            fuzz::finding("more rows taken than the table lists", QString());
        }
        if (item == Item::Row && frames.row().size() != frames.columns().size()) {
            fuzz::finding("a row of another width than the columns", QString());
        }
    }
    return 0;
}
