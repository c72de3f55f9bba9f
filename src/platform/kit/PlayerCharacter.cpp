#include "platform/kit/PlayerCharacter.h"

#include <cmath>

#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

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
        .field("playerMotor", &PlayerCharacter::playerMotor, "null: found on this object or its children")
        .field("aimRig", &PlayerCharacter::aimRig, "null: found on this object or its children")
        .field("weaponInventory", &PlayerCharacter::weaponInventory, "null: found on this object or its children")
        .field("aimPivot", &PlayerCharacter::aimPivot, "null: found on this object or its children")
        .field("inputControl", &PlayerCharacter::inputControl, "null: found on this object or its children")
        .field("mouseLook", &PlayerCharacter::mouseLook, "null: found on this object or its children")
        .field("impactEffects", &PlayerCharacter::impactEffects, "null: found on this object or its children")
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

void PlayerCharacter::Awake() { FindRig(); }

void PlayerCharacter::FindRig() {
    // Inactive children count: weapons and pivots may be switched off at scene start.
    if (!playerMotor) playerMotor = GetComponentInChildren<PlayerMotor>(true);
    if (!aimRig) aimRig = GetComponentInChildren<AimRig>(true);
    if (!weaponInventory) weaponInventory = GetComponentInChildren<WeaponInventory>(true);
    if (!inputControl) inputControl = GetComponentInChildren<game::InputControl>(true);
    if (!mouseLook) mouseLook = GetComponentInChildren<game::SmoothMouseLook>(true);
    if (!impactEffects) impactEffects = GetComponentInChildren<ImpactEffects>(true);
    if (!impactEffects) impactEffects = engine::FindObjectOfType<ImpactEffects>(true);
    if (!aimPivot) aimPivot = GetComponentInChildren<AimPivot>(true);
}

game::WeaponBehavior* PlayerCharacter::CurrentWeapon() const {
    const WeaponInventory* inv = weaponInventory.get();
    return inv ? inv->CurrentWeapon() : nullptr;
}

void PlayerCharacter::Start() { FindRig(); }

void PlayerCharacter::Update() {
    const game::InputControl* in = inputControl ? inputControl.get() : game::InputControl::instance.get();
    const game::WeaponBehavior* weapon = CurrentWeapon();
    const bool raise = !dead && hitPoints > 0 && in && in->zoomHold && weapon && weapon->canZoom &&
                       !(aimRig && aimRig->reloading);
    if (raise == zoomed) return;
    zoomed = raise;
    if (game::SceneUIManager::instance) game::SceneUIManager::instance->ZoomSliderActive(raise);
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
