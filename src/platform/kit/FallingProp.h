#pragma once
// A prop that hangs or stands until hit, then drops under physics (its rigid body stops being
// kinematic).
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace kit {

class FallingProp : public engine::Behaviour {
    ENGINE_COMPONENT(FallingProp, engine::Behaviour)
public:
    float hitPoints = 1;
    engine::Event onFall;  // raised once, when it drops
    bool fallen = false;

    void ApplyDamage(float damage);
};

} // namespace kit
