#pragma once
// A prop that explodes once when its hit points run out (barrels, cars, the helicopter). The blast
// reaches every receiver in it (see Blast.h); other explosive props may explode in turn.
//
// The game hears each hit and the explosion through GameSlots::explosivePropHit, where objective
// props count. An exploded prop tagged "Helicopter" is deactivated (its wreck takes over), never
// removed.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/kit/Damage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class ExplosiveProp : public DamageReceiver {
    ENGINE_COMPONENT(ExplosiveProp, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Explosive;

    float hitPoints = 50;
    float blastRadius = 5;        // m
    float explosionDamage = 200;  // to each character and prop in the blast
    engine::Ref<engine::GameObject> explosionEffect;  // optional template spawned at the prop
    float effectSeconds = 5;      // s of scaled time before the effect is removed; 0 keeps it
    bool removeOnExplode = true;  // destroy the prop once it has exploded
    engine::Event onExplode;

    // Run-time state.
    bool exploded = false;

    ReceiverRole role() const override { return kRole; }
/// Explodes when hit points reach 0. Damage after that is ignored.
        void TakeDamage(const Damage& damage) override;

private:
    void Explode();
    void Blast(engine::Vector3 center);
};

} // namespace kit
