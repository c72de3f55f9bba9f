/*
 * Hands hits on the lean collider unchanged to the PlayerCharacter's TakeLeanDamage, finding that
 * character on first need and keeping it.
 */
#include "platform/kit/LeanCollider.h"

#include "platform/engine/Codecs.h"
#include "platform/engine/Debug.h"

namespace kit {

ENGINE_REGISTER(LeanCollider) {
    c.field("player", &LeanCollider::player, "null; the PlayerCharacter on this object or above it");
}

void LeanCollider::TakeDamage(const Damage& damage) {
    if (PlayerCharacter* pc = Player()) pc->TakeLeanDamage(damage);
}

PlayerCharacter* LeanCollider::Player() {
    if (!player) player = GetComponentInParent<PlayerCharacter>();
    // The flag limits the log to one error; the search itself runs again at each hit while no
    // character is known.
    if (!player && !reportedMissing_) {
        reportedMissing_ = true;
        engine::Debug::LogError("LeanCollider '" + gameObject().path() +
                                "': no PlayerCharacter set or found above it; its hits are lost");
    }
    return player.get();
}

} // namespace kit
