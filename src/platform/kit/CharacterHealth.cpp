/*
 * Takes damage for a character and carries it through death. TakeDamage subtracts the hit and
 * either tells the NpcBrain or calls Die, which runs the callbacks, works out one push and hands
 * it to SwapBody. The dead flag guards the whole path, so later hits change nothing.
 */
#include "platform/kit/CharacterHealth.h"

#include <vector>

#include "platform/engine/Codecs.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/NpcBrain.h"

namespace kit {

ENGINE_REGISTER(CharacterHealth) {
    c.field("hitPoints", &CharacterHealth::hitPoints, "100")
        .field("maximumHitPoints", &CharacterHealth::maximumHitPoints, "100")
        .field("deadReplacement", &CharacterHealth::deadReplacement, "null; ragdoll template spawned at death")
        .field("deathImpulse", &CharacterHealth::deathImpulse, "3; N·s along the attack when no body force is given")
        .field("onDeath", &CharacterHealth::onDeath, "[]; raised once, after the game's kill rule")
        .field("dead", &CharacterHealth::dead, "false; run-time state")
        .field("lastAttacker", &CharacterHealth::lastAttacker, "null; run-time state")
        .field("ragdoll", &CharacterHealth::ragdoll, "null; run-time state");
}

void CharacterHealth::TakeDamage(const Damage& damage) {
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones.
    if (dead || !(damage.amount > 0)) return;
    // Stored before Die, so the death slots and onDeath listeners can read who attacked.
    lastAttacker = damage.source;
    hitPoints -= damage.amount;
    if (hitPoints > 0) {
        if (NpcBrain* brain = GetComponent<NpcBrain>()) brain->OnHurt(damage);
        return;
    }
    hitPoints = 0;
    // With no source position the attack came from nowhere: no push away from anything.
    const engine::Vector3 from = damage.hasSourcePosition ? damage.sourcePosition : transform().position();
    Die(damage.direction, from, damage.hitBody.get(), damage.bodyForce);
}

void CharacterHealth::Die(engine::Vector3 attackDir, engine::Vector3 attackerPos, engine::Rigidbody* hitBody,
                          engine::Vector3 bodyForce) {
    // Set before the callbacks, so damage they deal to this character returns at the top of
    // TakeDamage instead of starting a second death.
    dead = true;
    if (GameSlots::characterDeath) GameSlots::characterDeath(*this);
    onDeath.Invoke();
    if (NpcBrain* brain = GetComponent<NpcBrain>()) brain->OnDeath(attackerPos);

    engine::Vector3 push = bodyForce;
    if (push == engine::Vector3::zero()) {
        engine::Vector3 dir = attackDir.normalized();
        // Without a direction the push points away from the attacker. If the attacker's position
        // is the character's own, as when no source position was given, the push stays zero and
        // the ragdoll just drops.
        if (dir == engine::Vector3::zero()) dir = (transform().position() - attackerPos).normalized();
        push = dir * deathImpulse;
    }
    SwapBody(push, hitBody);

    if (GameSlots::characterDeathDone) GameSlots::characterDeathDone(*this);
}

void CharacterHealth::SwapBody(engine::Vector3 push, engine::Rigidbody* hitBody) {
    if (!deadReplacement) {
        gameObject().SetActive(false);
        return;
    }
    engine::GameObject* body = engine::Instantiate(deadReplacement->gameObject(), transform().position(),
                                                   transform().rotation());
    ragdoll = body;
    // Comes after the copy has taken this object's position and rotation. The code below still
    // reads hitBody, and Die still passes this component to characterDeathDone, so both must stay
    // readable past this call.
    engine::Destroy(&gameObject());
    if (push == engine::Vector3::zero()) return;

    const std::vector<engine::Rigidbody*> parts = body->GetComponentsInChildren<engine::Rigidbody>(true);
    if (hitBody) {
        // The ragdoll mirrors the character's skeleton, so the part hit has the same name there.
        for (engine::Rigidbody* part : parts) {
            if (part->gameObject().name != hitBody->gameObject().name) continue;
            part->AddForceAtPosition(push, hitBody->transform().position(), engine::ForceMode::Impulse);
            return;
        }
    }
    // Each part gets the full push, not a share: an impulse of 3 on ten parts adds up to 30.
    for (engine::Rigidbody* part : parts) part->AddForce(push, engine::ForceMode::Impulse);
}

} // namespace kit
