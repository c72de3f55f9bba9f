#pragma once
// The collider on the player's lean pivot. Hits that land only on it reach the player's hit points.
//
// An enemy attack damages the PlayerCharacter directly and then this collider with the same
// amount, and must cost its damage once. So a hit here first pairs with a direct hit of this frame
// that no lean hit has claimed: paired, it is that attack's copy and changes nothing; unpaired, it
// is a hit of its own and goes to the PlayerCharacter. This relies on the enemy's order (direct hit
// first), and a lean-only shot in a frame with an unclaimed direct hit counts as that hit's copy.
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/kit/Damage.h"
#include "platform/kit/PlayerCharacter.h"

namespace kit {

class LeanCollider : public DamageReceiver {
    ENGINE_COMPONENT(LeanCollider, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Lean;

    engine::Ref<PlayerCharacter> player;  // null: the PlayerCharacter on this object or above it

    ReceiverRole role() const override { return kRole; }
    /// A hit on the lean collider; see the pairing above.
    void TakeDamage(const Damage& damage) override;

private:
    PlayerCharacter* Player();
    bool reportedMissing_ = false;
};

} // namespace kit
