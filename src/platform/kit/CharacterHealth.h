#pragma once
// The health of a kit character (an NPC enemy). Death comes once, when hit points reach 0: the
// game's kill rule first, then onDeath (the NPC brain's hook), then the body swap to the ragdoll
// (or, without one, the character is deactivated), then the game's cover step.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Transform.h"

namespace kit {

class CharacterHealth : public engine::Behaviour {
    ENGINE_COMPONENT(CharacterHealth, engine::Behaviour)
public:
    float hitPoints = 100;
    float maximumHitPoints = 100;
    engine::Ref<engine::Transform> deadReplacement;  // ragdoll template; null: the body is deactivated
    float deathImpulse = 3;  // N·s given to the ragdoll along the attack when no body force is passed
    engine::Event onDeath;

    // Run-time state.
    bool dead = false;
    engine::Ref<engine::Transform> lastAttacker;
    engine::Ref<engine::GameObject> ragdoll;  // spawned at death

    /// Damage from an attack. On death the ragdoll is pushed with bodyForce, or when that is zero
    /// with deathImpulse along attackDir (or away from attackerPos): at the hit point of its part
    /// named like hitBody, the character's part that was hit, or when there is none, every part.
    void ApplyDamage(float damage, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                     engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion,
                     engine::Ref<engine::Rigidbody> hitBody = nullptr,
                     engine::Vector3 bodyForce = engine::Vector3::zero());
    /// The same with no direction or attacker: the form messages and data bindings can call.
    void ApplyDamage(float damage);

private:
    void Die(engine::Vector3 attackDir, engine::Vector3 attackerPos, engine::Rigidbody* hitBody,
             engine::Vector3 bodyForce);
    void SwapBody(engine::Vector3 push, engine::Rigidbody* hitBody);
};

} // namespace kit
