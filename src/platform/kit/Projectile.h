#pragma once
// A launched projectile (arrow, bolt): its damage, how long it lasts, and whether it has been
// released from what it stuck in and now falls free (a dead body drops the ones stuck in it, and
// the player may then pick them up).
#include "platform/engine/Component.h"

namespace kit {

class Projectile : public engine::Behaviour {
    ENGINE_COMPONENT(Projectile, engine::Behaviour)
public:
    float damage = 10;    // hit points taken from what it strikes
    float lifetime = 0;   // seconds of game time from start before the object is removed; 0 keeps it
    bool falling = false;  // released: no longer stuck, drops under physics

    void Start() override;
};

} // namespace kit
