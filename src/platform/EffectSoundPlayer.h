#pragma once

#include "platform/SoundPlayer.h"

namespace vt::platform {

// Plays through Qt Multimedia, without waiting for the sound to end.
class EffectSoundPlayer : public SoundPlayer {
public:
    void play(const QString& wavePath) override;
};

}  // namespace vt::platform
