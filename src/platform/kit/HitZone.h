#pragma once
// A collider part of a kit character (head, body, limbs): hits on it go to the CharacterHealth of
// the character, scaled by damageMultiplier (a head hit kills at once), and its own Rigidbody (if
// any) is the part the ragdoll is pushed at.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/kit/CharacterHealth.h"
#include "platform/kit/Damage.h"

namespace kit {

enum class HitPart { Body, Head, Limb };

class HitZone : public DamageReceiver {
    ENGINE_COMPONENT(HitZone, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::HitZone;

    HitPart part = HitPart::Body;
    float damageMultiplier = 1;
    engine::Ref<CharacterHealth> health;  // null: the CharacterHealth on this object or above it

    ReceiverRole role() const override { return kRole; }
    /// Passes the damage on, scaled, with this part as the body hit; on the head, all the hit points
    /// the character has left.
    void TakeDamage(const Damage& damage) override;

private:
    CharacterHealth* Health();
    bool reportedMissing_ = false;
};

} // namespace kit
