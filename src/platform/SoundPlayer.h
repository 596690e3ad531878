#pragma once

#include <QString>

namespace vt::platform {

// Plays a wave file; a missing or unreadable file plays nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& wavePath) = 0;
};

// Plays nothing: for tests and for machines without sound.
class SilentSoundPlayer : public SoundPlayer {
public:
    void play(const QString&) override {}
};

}  // namespace vt::platform
