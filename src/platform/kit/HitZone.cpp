#include "platform/kit/HitZone.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace kit {

ENGINE_REGISTER(HitZone) {
    c.field("damageMultiplier", &HitZone::damageMultiplier, "1; scales the damage passed on")
        .field("health", &HitZone::health, "null; the CharacterHealth on this object or above it")
        .op("ApplyDamage", static_cast<void (HitZone::*)(float)>(&HitZone::ApplyDamage));
}

void HitZone::ApplyDamage(float amount, engine::Vector3 attackDir, engine::Vector3 attackerPos,
                          engine::Ref<engine::Transform> attacker, bool isPlayer, bool isExplosion) {
    if (CharacterHealth* h = Health())
        h->ApplyDamage(amount * damageMultiplier, attackDir, attackerPos, attacker, isPlayer, isExplosion,
                       GetComponent<engine::Rigidbody>());
}

void HitZone::ApplyDamage(float amount) {
    if (CharacterHealth* h = Health()) h->ApplyDamage(amount * damageMultiplier);
}

CharacterHealth* HitZone::Health() {
    if (!health) health = GetComponentInParent<CharacterHealth>();
    if (!health && !reportedMissing_) {
        reportedMissing_ = true;
        engine::Debug::LogError("HitZone '" + gameObject().path() +
                                "': no CharacterHealth set or found above it; its hits are lost");
    }
    return health.get();
}

} // namespace kit
