#pragma once

#include <QStringList>

#include "platform/SoundPlayer.h"

namespace vt::test {

// Plays nothing and remembers the path of every sound asked for, in order.
class RecordingSoundPlayer : public platform::SoundPlayer {
public:
    void play(const QString& wavePath) override { played_.append(wavePath); }

    const QStringList& played() const { return played_; }
    void clear() { played_.clear(); }

private:
    QStringList played_;
};

}  // namespace vt::test
