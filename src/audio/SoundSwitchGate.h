#pragma once
// Keeps the audio sources of its object silent while the sound switch ("soundPref") is off: the
// world's own sounds (enemy fire, footsteps, impacts) follow the same switch as the game's.
#include "platform/engine/Component.h"

namespace game {

class SoundSwitchGate : public engine::Behaviour {
    ENGINE_COMPONENT(SoundSwitchGate, engine::Behaviour)
public:
    void OnEnable() override;
};

} // namespace game
