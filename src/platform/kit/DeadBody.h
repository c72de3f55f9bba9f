#pragma once
// A ragdoll left where it fell. Its bodies go to sleep by themselves once they lie still; a body
// still twitching once it has come to rest (against a slope, sunk into the ground) never would, so
// from `checkAfter` seconds on it is looked at every half second and put to sleep where it lies as
// soon as no part of it moves faster than `stillSpeed`, and `settleAfter` seconds after the death
// whatever it is doing. Dead bodies then cost nothing, as players expect them to lie still. A shot
// or a blast wakes it again, as it would any sleeping body.
#include "platform/engine/Component.h"

namespace kit {

class DeadBody : public engine::Behaviour {
    ENGINE_COMPONENT(DeadBody, engine::Behaviour)
public:
    float checkAfter = 1.5f;  // s of game time after it appears
    float settleAfter = 4;    // s of game time after it appears
    float stillSpeed = 0.3f;  // m/s
    bool settled = false;     // run-time state

    void Awake() override;
    /// Puts the ragdoll to sleep if it has come to rest, or its time is up.
    void Check();
    /// Puts every body of the ragdoll to sleep at once (Bullet sleeps a jointed ragdoll as one).
    void Settle();

private:
    float checks_ = 0;  // half seconds looked at
};

} // namespace kit
