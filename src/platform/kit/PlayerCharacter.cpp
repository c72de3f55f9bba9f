#include "platform/kit/PlayerCharacter.h"

#include <cmath>

#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"

namespace kit {

ENGINE_REGISTER(PlayerCharacter) {
    c.field("hitPoints", &PlayerCharacter::hitPoints, "100")
        .field("maximumHitPoints", &PlayerCharacter::maximumHitPoints, "100")
        .field("invulnerable", &PlayerCharacter::invulnerable, "false; damage is ignored")
        .field("zoomed", &PlayerCharacter::zoomed, "false; the scope is up")
        .field("zoomImage", &PlayerCharacter::zoomImage, "null; scope overlay object")
        .field("showAmmo", &PlayerCharacter::showAmmo, "true; the ammo readout is shown")
        .field("canBackstab", &PlayerCharacter::canBackstab, "false")
        .field("restarting", &PlayerCharacter::restarting, "false; the level is being left")
        .field("dead", &PlayerCharacter::dead, "false; run-time state")
        .field("lastHitTime", &PlayerCharacter::lastHitTime, "-16; s of game time, run-time state")
        .op("ApplyDamage", static_cast<void (PlayerCharacter::*)(float)>(&PlayerCharacter::ApplyDamage))
        .op("UpdateHitTime", &PlayerCharacter::UpdateHitTime);
}

// The attacker and the melee flag are for the hit feedback; nothing reads them yet.
void PlayerCharacter::ApplyDamage(float damage, engine::Ref<engine::Transform> /*attacker*/, bool /*isMeleeAttack*/) {
    // Counted whatever TakeHit makes of it, so the lean copy of an attack on an invulnerable or
    // dead player is paired too.
    if (directHitFrame_ != engine::Time::frameCount) {
        directHitFrame_ = engine::Time::frameCount;
        unpairedDirectHits_ = 0;
    }
    ++unpairedDirectHits_;
    TakeHit(damage);
}

void PlayerCharacter::ApplyDamage(float damage) { ApplyDamage(damage, nullptr, false); }

void PlayerCharacter::ApplyLeanDamage(float damage) {
    if (directHitFrame_ == engine::Time::frameCount && unpairedDirectHits_ > 0) {
        --unpairedDirectHits_;
        return;
    }
    TakeHit(damage);
}

void PlayerCharacter::UpdateHitTime() { lastHitTime = engine::Time::time; }

void PlayerCharacter::TakeHit(float damage) {
    if (dead || invulnerable || !(damage > 0)) return;
    hitPoints -= damage;
    if (hitPoints <= 0) {
        hitPoints = 0;
        Die();
    }
}

void PlayerCharacter::Die() {
    dead = true;
    if (game::SceneUIManager::instance) game::SceneUIManager::instance->GameOver();
}

} // namespace kit
