#pragma once
// The health of a kit character (an NPC enemy). A hit it survives goes to its NpcBrain (flinch,
// alarm). Death comes once, when hit points reach 0: the game's characterDeath slot first, then
// onDeath and the NpcBrain's end, then the body swap to the ragdoll (or, without one, the
// character is deactivated), then the characterDeathDone slot.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Damage.h"

namespace kit {

class CharacterHealth : public DamageReceiver {
    ENGINE_COMPONENT(CharacterHealth, DamageReceiver)
public:
    static constexpr ReceiverRole kRole = ReceiverRole::Character;

    float hitPoints = 100;
    float maximumHitPoints = 100;
    engine::Ref<engine::Transform> deadReplacement;  // ragdoll template; null: the body is deactivated
    float deathImpulse = 3;  // N·s given to the ragdoll along the attack when no body force is passed
    engine::Event onDeath;

    // Run-time state.
    bool dead = false;
    engine::Ref<engine::Transform> lastAttacker;
    engine::Ref<engine::GameObject> ragdoll;  // spawned at death

    ReceiverRole role() const override { return kRole; }
    /// On death the ragdoll is pushed with the damage's bodyForce, or when that is zero with
    /// deathImpulse along its direction (or away from its source position): at the hit point of
    /// the ragdoll's part named like hitBody, the character's part that was hit, or when there is
    /// none, every part.
    void TakeDamage(const Damage& damage) override;

private:
    void Die(engine::Vector3 attackDir, engine::Vector3 attackerPos, engine::Rigidbody* hitBody,
             engine::Vector3 bodyForce);
    void SwapBody(engine::Vector3 push, engine::Rigidbody* hitBody);
};

} // namespace kit
