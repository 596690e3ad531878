// vintrove-jet-read FILE: reads the table of bottles of a Jet file through libmdb and writes
// it to standard output in the stream of JetFrame.h. The program starts it for every Jet
// file it reads, with limits on its time and memory, so that a damaged file that makes libmdb
// crash, loop or grow takes only this process down. Standard error is libmdb's: the program
// reads any line there as a sign of a damaged file, and passes on only the lines that begin
// with kJetReadSays, this program's own.

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "exchange/JetTableReader.h"

namespace {

constexpr int kUsage = 2;

[[noreturn]] void outOfMemory() {
    std::_Exit(vt::exchange::kJetReadOutOfMemory);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::set_new_handler(outOfMemory);
    if (argc != 2) {
        std::fprintf(stderr, "%susage: vintrove-jet-read FILE\n", vt::exchange::kJetReadSays);
        return kUsage;
    }
    bool written = true;
    vt::exchange::streamJetTable(QFile::decodeName(argv[1]), [&](const QByteArray& bytes) {
        if (written && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) !=
                           size_t(bytes.size())) {
            written = false;
        }
    });
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
