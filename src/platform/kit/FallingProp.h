#pragma once
// A prop that hangs or stands until hit, then drops under physics (its rigid body stops being
// kinematic).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/kit/Damage.h"

namespace kit {

class FallingProp : public DamageReceiver {
    ENGINE_COMPONENT(FallingProp, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Falling;

    float hitPoints = 1;
    engine::Event onFall;  // raised once, when it drops
    bool fallen = false;

    ReceiverRole role() const override { return kRole; }
    void TakeDamage(const Damage& damage) override;
};

} // namespace kit
