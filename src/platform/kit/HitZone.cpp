/*
 * Turns a hit on one part into a hit on the whole character: a copy of the damage is scaled,
 * raised on the head to what the character has left, and handed to the CharacterHealth, which is
 * looked up on first need and then kept.
 */
#include "platform/kit/HitZone.h"

#include <algorithm>

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace kit {

ENGINE_ENUM(HitPart, "Body", "Head", "Limb")

ENGINE_REGISTER(HitZone) {
    c.field("part", &HitZone::part, "Body; Body, Head (a hit kills at once) or Limb")
        .field("damageMultiplier", &HitZone::damageMultiplier, "1; scales the damage passed on")
        .field("health", &HitZone::health, "null; the CharacterHealth on this object or above it");
}

void HitZone::TakeDamage(const Damage& damage) {
    CharacterHealth* h = Health();
    if (!h) return;
    Damage scaled = damage;
    scaled.amount = damage.amount * damageMultiplier;
    // With 80 hit points left, 10 damage at multiplier 2 becomes 80 on the head and 20 elsewhere.
    // A hit scaled to zero or less is not raised.
    if (part == HitPart::Head && scaled.amount > 0) scaled.amount = std::max(scaled.amount, h->hitPoints);
    scaled.hitBody = GetComponent<engine::Rigidbody>();
    h->TakeDamage(scaled);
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
