#pragma once
// The helicopter's wreck. It sits on the flying helicopter, whose object the explosion of its
// "Helicopter" ExplosiveProp deactivates; then the wreck takes its place and burns. Only that
// explosion counts: a helicopter disabled any other way (its scene unloading) leaves no wreck.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace game {

class HeliBlast : public engine::Behaviour {
    ENGINE_COMPONENT(HeliBlast, engine::Behaviour)
public:
    engine::Ref<engine::GameObject> destroyedHeli;  // the wreck, inactive until the blast
    engine::Ref<engine::GameObject> OriginalHeli;   // whose place the wreck takes
    engine::Ref<engine::GameObject> fireParticle;   // the wreck's fire, with a ParticleSystem

    // Run-time state.
    bool blasted = false;

    void OnDisable() override;

private:
    /// The helicopter's own ExplosiveProp has gone off.
    bool Exploded() const;
};

} // namespace game
