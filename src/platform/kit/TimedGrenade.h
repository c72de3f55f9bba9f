#pragma once
// A thrown explosive that goes off when its fuse runs out: an explosion effect and damage to what
// is in its radius, then it goes back to the pool.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"

namespace kit {

class TimedGrenade : public engine::Behaviour {
    ENGINE_COMPONENT(TimedGrenade, engine::Behaviour)
public:
    float fuseTime = 2;       // s from launch (the weapon sets it)
    float blastRadius = 6;    // m
    float explosionDamage = 200;
    int objectPoolIndex = 0;  // 0: back to the pool it came from, if any, else destroyed

    void OnEnable() override;
    void Update() override;

    /// Goes off now (once per launch).
    void Explode();

private:
    float armedAt_ = 0;
    bool exploded_ = false;
};

/// The explosion effect at center, shown by the player's ImpactEffects when there is one.
void ShowExplosion(engine::Vector3 center);

} // namespace kit
