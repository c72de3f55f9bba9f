#pragma once
// A collider part of a kit character (head, limbs): hits on it go to the CharacterHealth of the
// character, scaled by damageMultiplier, and its own Rigidbody (if any) is the part the ragdoll is
// pushed at.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"

namespace kit {

class HitZone : public engine::Behaviour {
    ENGINE_COMPONENT(HitZone, engine::Behaviour)
public:
    float damageMultiplier = 1;
    engine::Ref<CharacterHealth> health;  // null: the CharacterHealth on this object or above it

    void ApplyDamage(float amount, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion);
    /// The same with no direction or attacker: the form messages and data bindings can call.
    void ApplyDamage(float amount);

private:
    CharacterHealth* Health();
    bool reportedMissing_ = false;
};

} // namespace kit
