#include "platform/EffectSoundPlayer.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include "platform/FileOps.h"

namespace vt::platform {
namespace {

// Longest a sound may keep its effect object; ours last a second at most.
constexpr int kGiveUpAfterMs = 5 * 60 * 1000;

// Only a RIFF WAVE file is handed to Qt: anything else would make the decoder complain on
// the console, and a sound that cannot play should pass silently.
bool isWaveFile(const QString& path) {
    if (path.isEmpty()) return false;
    QFile file;
    if (openRegularFile(file, path)) return false;  // a FIFO's open would wait for a writer
    const QByteArray header = file.read(12);
    return header.size() == 12 && header.startsWith("RIFF") && header.endsWith("WAVE");
}

void ignoreMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// Qt's audio back end says on the console when it finds no sound server; a machine without
// sound simply plays nothing, so the question is asked with the console muted.
bool hasAudioOutput() {
    const QtMessageHandler previous = qInstallMessageHandler(ignoreMessage);
    const bool found = !QMediaDevices::audioOutputs().isEmpty();
    qInstallMessageHandler(previous);
    return found;
}

}  // namespace

void EffectSoundPlayer::play(const QString& wavePath) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !isWaveFile(wavePath) || !hasAudioOutput()) return;

    // The effect must outlive this call: it deletes itself once it has played, failed, or
    // given up; the application takes whatever is still playing when it quits.
    auto* effect = new QSoundEffect(app);
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying()) effect->deleteLater();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error) effect->deleteLater();
    });
    QTimer::singleShot(kGiveUpAfterMs, effect, &QObject::deleteLater);
    effect->setSource(QUrl::fromLocalFile(wavePath));
    effect->play();
}

}  // namespace vt::platform
