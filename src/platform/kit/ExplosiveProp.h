#pragma once
// A prop that explodes once when its hit points run out (barrels, cars, the helicopter). The blast
// kills the path-walking enemies in it and damages the kit characters and other explosive props in
// it, which may explode in turn.
//
// Objective props, by tag: a "Car" counts toward the objective when it takes its first damage, a
// "Helicopter" when it explodes; either is retagged "Untagged" so it counts once. An exploded
// helicopter is deactivated (its wreck takes over), never removed.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class ExplosiveProp : public engine::Behaviour {
    ENGINE_COMPONENT(ExplosiveProp, engine::Behaviour)
public:
    float hitPoints = 50;
    float blastRadius = 5;        // m
    float explosionDamage = 200;  // to each character and prop in the blast
    engine::Ref<engine::GameObject> explosionEffect;  // optional template spawned at the prop
    float effectSeconds = 5;      // s of scaled time before the effect is removed; 0 keeps it
    bool removeOnExplode = true;  // destroy the prop once it has exploded
    engine::Event onExplode;

    // Run-time state.
    bool exploded = false;

    /// Explodes when hit points reach 0. Damage after that is ignored.
    void ApplyDamage(float damage);

private:
    void Explode();
    void Blast(engine::Vector3 center);
};

} // namespace kit
