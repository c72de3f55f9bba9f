/*
 * Keeps the player's hit points, scope state and links to the rig. Damage comes in by two ways,
 * direct and lean; a per-frame count of direct hits cancels their lean copies, and what remains
 * goes through TakeHit, which may end in Die. The direct hit has to arrive before its copy for the
 * two to be paired. Update works out each frame whether the scope should be up, and both scope
 * changes and death are passed on through GameSlots.
 */
#include "platform/kit/PlayerCharacter.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/GameSlots.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/InputState.h"
#include "platform/kit/LookState.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/Weapon.h"
#include "platform/kit/WeaponInventory.h"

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
        .field("lastDamageSource", &PlayerCharacter::lastDamageSource, "null; the latest attacker, run-time state")
        .field("lastDamageAmount", &PlayerCharacter::lastDamageAmount, "0; run-time state")
        .field("lastDamageTime", &PlayerCharacter::lastDamageTime, "-16; s of game time, run-time state")
        .field("playerMotor", &PlayerCharacter::playerMotor, "null: found on this object or its children")
        .field("aimRig", &PlayerCharacter::aimRig, "null: found on this object or its children")
        .field("weaponInventory", &PlayerCharacter::weaponInventory, "null: found on this object or its children")
        .field("aimPivot", &PlayerCharacter::aimPivot, "null: found on this object or its children")
        .field("inputControl", &PlayerCharacter::inputControl, "null: found on this object or its children")
        .field("mouseLook", &PlayerCharacter::mouseLook, "null: found on this object or its children")
        .field("impactEffects", &PlayerCharacter::impactEffects, "null: found on this object or its children")
        .op("UpdateHitTime", &PlayerCharacter::UpdateHitTime);
}

// The attacker and the kind are for the hit feedback; nothing reads them yet.
void PlayerCharacter::TakeDamage(const Damage& damage) {
    // Counted whatever TakeHit makes of it, so the lean copy of an attack on an invulnerable or
    // dead player is paired too.
    if (directHitFrame_ != engine::Time::frameCount) {
        directHitFrame_ = engine::Time::frameCount;
        unpairedDirectHits_ = 0;
    }
    ++unpairedDirectHits_;
    // Stored before TakeHit, because a fatal hit calls the playerDeath slot from inside it and the
    // handler can then read who dealt the blow. An invulnerable or dead player still has the
    // attack recorded.
    if (damage.amount > 0) {
        lastDamageSource = damage.source;
        lastDamageAmount = damage.amount;
        lastDamageTime = engine::Time::time;
    }
    TakeHit(damage.amount);
}

// Each lean hit uses up one direct hit counted in the same frame. With two direct hits and three
// lean ones after them, the first two lean hits are dropped and the third costs hit points. A
// count left from an earlier frame does not match frameCount and is ignored. A lean hit does not
// touch the lastDamage fields.
void PlayerCharacter::TakeLeanDamage(const Damage& damage) {
    if (directHitFrame_ == engine::Time::frameCount && unpairedDirectHits_ > 0) {
        --unpairedDirectHits_;
        return;
    }
    TakeHit(damage.amount);
}

void PlayerCharacter::Awake() { FindRig(); }

// Fills only the references that are still null, so links set in data win and the second call,
// from Start, does not replace what Awake found.
void PlayerCharacter::FindRig() {
    // Inactive children count: weapons and pivots may be switched off at scene start.
    if (!playerMotor) playerMotor = GetComponentInChildren<PlayerMotor>(true);
    if (!aimRig) aimRig = GetComponentInChildren<AimRig>(true);
    if (!weaponInventory) weaponInventory = GetComponentInChildren<WeaponInventory>(true);
    if (!inputControl) inputControl = GetComponentInChildren<InputState>(true);
    if (!mouseLook) mouseLook = GetComponentInChildren<LookState>(true);
    if (!impactEffects) impactEffects = GetComponentInChildren<ImpactEffects>(true);
    // Impact effects may live outside the player's own tree, so the whole scene is searched when
    // the children have none.
    if (!impactEffects) impactEffects = engine::FindObjectOfType<ImpactEffects>(true);
    if (!aimPivot) aimPivot = GetComponentInChildren<AimPivot>(true);
}

Weapon* PlayerCharacter::CurrentWeapon() const {
    const WeaponInventory* inv = weaponInventory.get();
    return inv ? inv->CurrentWeapon() : nullptr;
}

void PlayerCharacter::Start() { FindRig(); }

void PlayerCharacter::Update() {
    // The player's own input is preferred; the active one stands in when none is linked.
    const InputState* in = inputControl ? inputControl.get() : InputState::active.get();
    const Weapon* weapon = CurrentWeapon();
    // Worked out afresh each frame, so death, a reload or a switch to a weapon that cannot zoom
    // lowers the scope even while the button is held.
    const bool raise = !dead && hitPoints > 0 && in && in->zoomHold && weapon && weapon->canZoom &&
                       !(aimRig && aimRig->reloading);
    if (raise == zoomed) return;
    // Set before the slot is called, so a handler that reads zoomed sees the new state.
    zoomed = raise;
    if (GameSlots::zoomChange) GameSlots::zoomChange(*this, raise);
}

void PlayerCharacter::UpdateHitTime() { lastHitTime = engine::Time::time; }

void PlayerCharacter::TakeHit(float damage) {
    // Written as a negated comparison so that a NaN amount is refused along with zero and negative
    // ones; a NaN would otherwise stick in hitPoints.
    if (dead || invulnerable || !(damage > 0)) return;
    // Not clamped at 0: a hit that takes 30 to -5 leaves -5, and the game's emergency heal adds to
    // what is really left.
    hitPoints -= damage;
    if (hitPoints <= 0) Die();
}

void PlayerCharacter::Die() {
    // Set before the slot runs: damage dealt by the death handler is then ignored by TakeHit and
    // cannot start a second death.
    dead = true;
    if (GameSlots::playerDeath) GameSlots::playerDeath(*this);
}

} // namespace kit
