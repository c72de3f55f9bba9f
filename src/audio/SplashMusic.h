#pragma once
// The splash screen's sounds: three sources started by the splash animation's events, so each
// sound lands on its frame of the animation.
#include "platform/engine/Component.h"
#include "platform/engine/audio/AudioSource.h"

namespace game {

class SplashMusic : public engine::Behaviour {
    ENGINE_COMPONENT(SplashMusic, engine::Behaviour)
public:
    engine::Ref<engine::AudioSource> firstSound, secondSound, logoSound;

    void PlayFirstSound();
    void PlaySecondSound();
    void PlayLogoSound();
};

} // namespace game
