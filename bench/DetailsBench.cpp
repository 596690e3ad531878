// The details window moving between bottles whose front labels are 5 MB JPEG files: each move
// reads the one picture shown large and decodes it, which must stay well within 100 ms so the
// window keeps up with browsing in the main window.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "data/BottleDetails.h"
#include "data/Cellar.h"
#include "data/SampleCellar.h"
#include "db/Sqlite.h"
#include "details/DetailsWindow.h"
#include "details/PictureReader.h"

namespace vt::bench {
namespace {

// Noise compresses badly, so a photograph-sized picture of it makes a JPEG of about 5 MB.
QByteArray fiveMegabyteJpeg(quint32 seed) {
    QImage image(2600, 1900, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) line[x] = random.generate() | 0xff000000u;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return jpeg;
}

class TwoBottles : public details::DetailsHost {
public:
    std::optional<qint64> shownBottleId() const override { return shown; }
    QString shownBottleName() const override { return QStringLiteral("Bottle %1").arg(shown); }
    qint64 shown = 1;
};

bool addFrontLabel(const QString& cellar, qint64 bottleId, quint32 seed) {
    db::Result<data::NewPicture> picture = details::readUntrustedPicture(fiveMegabyteJpeg(seed));
    if (picture.failed()) return false;
    std::printf("front label of bottle %lld: %.1f MB\n", static_cast<long long>(bottleId),
                double(picture->bytes.size()) / (1024 * 1024));
    db::Database db;
    return db.open(cellar).succeeded() && data::insertPicture(db, bottleId, *picture).succeeded();
}

void frontLabelOnMove(benchmark::State& state) {
    QTemporaryDir folder;
    const QString cellar = folder.filePath(data::kDatabaseFile);
    if (data::createSampleCellar(folder.path(), 2).failed() || !addFrontLabel(cellar, 1, 1) ||
        !addFrontLabel(cellar, 2, 2)) {
        state.SkipWithError("the cellar could not be made");
        return;
    }
    TwoBottles host;
    details::DetailsContext context;
    context.host = &host;
    context.cellarPath = cellar;
    context.settingsFile = folder.filePath(data::kSettingsFile);
    details::DetailsWindow window(context, nullptr);
    window.open();
    QApplication::processEvents();
    for (auto _ : state) {
        host.shown = host.shown == 1 ? 2 : 1;
        window.followShownBottle();
    }
}
BENCHMARK(frontLabelOnMove)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace vt::bench

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
