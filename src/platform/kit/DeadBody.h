#pragma once
// A ragdoll left where it fell. Its bodies go to sleep by themselves once they lie still; one that
// is still twitching `settleAfter` seconds after it appeared (against a slope, sunk into the ground)
// is put to sleep where it lies, so dead bodies stop costing a physics step as players expect them
// to stop moving. A shot or a blast wakes it again, as it would any sleeping body.
#include "platform/engine/Component.h"

namespace kit {

class DeadBody : public engine::Behaviour {
    ENGINE_COMPONENT(DeadBody, engine::Behaviour)
public:
    float settleAfter = 4;  // s of game time
    bool settled = false;    // run-time state

    void Awake() override;
    /// Puts every body of the ragdoll to sleep at once (Bullet sleeps a jointed ragdoll as one).
    void Settle();
};

} // namespace kit
