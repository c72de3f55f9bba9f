/*
 * Wears the charge down by hits and sets it off at zero; the Detonate op leads to the same method,
 * where the detonated flag lets only the first call through.
 */
#include "platform/kit/MineCharge.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Transform.h"
#include "platform/kit/Blast.h"
#include "platform/kit/TimedGrenade.h"

namespace kit {

ENGINE_REGISTER(MineCharge) {
    c.field("hitPoints", &MineCharge::hitPoints, "1")
        .field("blastRadius", &MineCharge::blastRadius, "5; m")
        .field("explosionDamage", &MineCharge::explosionDamage, "200; to each character and prop in the blast")
        .field("removeOnDetonate", &MineCharge::removeOnDetonate, "true; destroy the charge once it has gone off")
        .field("onDetonate", &MineCharge::onDetonate, "[]; raised once, before the blast")
        .field("detonated", &MineCharge::detonated, "false; run-time state")
        .op("Detonate", &MineCharge::Detonate);
}

void MineCharge::TakeDamage(const Damage& d) {
    const float damage = d.amount;
    // The negated test turns away NaN along with zero and negative damage.
    if (detonated || !(damage > 0)) return;
    // With 50 hit points, a hit of 30 leaves 20 and a second one gives -10, which is set to 0
    // before the charge goes off.
    hitPoints -= damage;
    if (hitPoints > 0) return;
    hitPoints = 0;
    Detonate();
}

void MineCharge::Detonate() {
    if (detonated) return;
    // Set first: the blast may reach this charge again through a chained one.
    detonated = true;
    // Read before the listeners run, so one that moves the charge does not shift the blast.
    const engine::Vector3 center = transform().position();
    ShowExplosion(center);
    onDetonate.Invoke();
    ApplyBlast(center, blastRadius, explosionDamage, &transform());
    if (removeOnDetonate) engine::Destroy(&gameObject());
}

} // namespace kit
