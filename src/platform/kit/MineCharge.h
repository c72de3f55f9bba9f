#pragma once
// A planted charge: explodes when shot (or when triggered by the mission), damaging what is in its
// radius.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/kit/Damage.h"

namespace kit {

class MineCharge : public DamageReceiver {
    ENGINE_COMPONENT(MineCharge, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Mine;

    float hitPoints = 1;
    float blastRadius = 5;
    float explosionDamage = 200;
    bool removeOnDetonate = true;  // destroy the charge once it has gone off
    engine::Event onDetonate;  // raised once, before the blast
    bool detonated = false;

    ReceiverRole role() const override { return kRole; }
    void TakeDamage(const Damage& damage) override;
    void Detonate();
};

} // namespace kit
