/*
 * Takes damage until the hit points run out, then explodes once: it tells the game, spawns the
 * effect, raises onExplode, applies the blast and finally removes or deactivates the prop. The
 * exploded flag guards the whole sequence, since a blast can deliver damage to other props and
 * back.
 */
#include "platform/kit/ExplosiveProp.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Blast.h"
#include "platform/kit/GameSlots.h"

namespace kit {

ENGINE_REGISTER(ExplosiveProp) {
    c.field("hitPoints", &ExplosiveProp::hitPoints, "50")
        .field("blastRadius", &ExplosiveProp::blastRadius, "5; m")
        .field("explosionDamage", &ExplosiveProp::explosionDamage, "200; to each character and prop in the blast")
        .field("explosionEffect", &ExplosiveProp::explosionEffect, "null; template spawned at the prop")
        .field("effectSeconds", &ExplosiveProp::effectSeconds, "5; s before the effect is removed, 0 keeps it")
        .field("removeOnExplode", &ExplosiveProp::removeOnExplode, "true; a helicopter is deactivated instead")
        .field("onExplode", &ExplosiveProp::onExplode, "[]; raised once, before the blast")
        .field("exploded", &ExplosiveProp::exploded, "false; run-time state");
}

void ExplosiveProp::TakeDamage(const Damage& d) {
    const float damage = d.amount;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // amounts.
    if (exploded || !(damage > 0)) return;
    if (GameSlots::explosivePropHit) GameSlots::explosivePropHit(*this, false);
    hitPoints -= damage;
    if (hitPoints <= 0) {
        hitPoints = 0;
        Explode();
    }
}

void ExplosiveProp::Explode() {
    // Set before anything else runs: with two barrels in reach of each other, the second one's
    // blast finds this flag and stops there instead of recursing.
    exploded = true;
    const engine::Vector3 center = transform().position();
    // Read before the game's slot, which retags a counted helicopter.
    const bool helicopter = gameObject().CompareTag("Helicopter");
    if (GameSlots::explosivePropHit) GameSlots::explosivePropHit(*this, true);

    if (explosionEffect) {
        engine::GameObject* effect = engine::Instantiate(*explosionEffect, center, engine::Quaternion::identity());
        if (effectSeconds > 0) engine::Destroy(effect, effectSeconds);
    }
    onExplode.Invoke();
    Blast(center);

    // Comes last, because the blast above still uses this object's transform.
    if (helicopter) gameObject().SetActive(false);
    else if (removeOnExplode) engine::Destroy(&gameObject());
}

void ExplosiveProp::Blast(engine::Vector3 center) {
    // Rejects a negative or NaN radius; zero passes.
    if (!(blastRadius >= 0)) {
        engine::Debug::LogError("ExplosiveProp '" + gameObject().path() + "': blastRadius is " +
                                engine::FormatNumber(blastRadius) + "; the explosion hurts nothing");
        return;
    }
    ApplyBlast(center, blastRadius, explosionDamage, &transform());
}

} // namespace kit
