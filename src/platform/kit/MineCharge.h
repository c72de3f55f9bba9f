#pragma once
// A planted charge: explodes when shot (or when triggered by the mission), damaging what is in its
// radius.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace kit {

class MineCharge : public engine::Behaviour {
    ENGINE_COMPONENT(MineCharge, engine::Behaviour)
public:
    float hitPoints = 1;
    float blastRadius = 5;
    float explosionDamage = 200;
    bool removeOnDetonate = true;  // destroy the charge once it has gone off
    engine::Event onDetonate;  // raised once, before the blast
    bool detonated = false;

    void ApplyDamage(float damage);
    void Detonate();
};

} // namespace kit
