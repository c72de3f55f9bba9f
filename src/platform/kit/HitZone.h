#pragma once
// A collider part of a kit character (head, limbs): hits on it go to the CharacterHealth of the
// character, scaled by damageMultiplier, and its own Rigidbody (if any) is the part the ragdoll is
// pushed at.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/Damage.h"

namespace kit {

class HitZone : public DamageReceiver {
    ENGINE_COMPONENT(HitZone, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::HitZone;

    float damageMultiplier = 1;
    engine::Ref<CharacterHealth> health;  // null: the CharacterHealth on this object or above it

    ReceiverRole role() const override { return kRole; }
    /// Passes the damage on, scaled, with this part as the body hit (unless the damage names one).
    void TakeDamage(const Damage& damage) override;

private:
    CharacterHealth* Health();
    bool reportedMissing_ = false;
};

} // namespace kit
