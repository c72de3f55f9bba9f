// The trigger half of the weapon's frame update: pull and release, the off-hand melee, the
// dispatch to Fire by fire mode, the burst continuation, the shooting flag, the stop on death,
// the easing of the weapon angles and the weapon light.
#include "core/Constants.h"
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Time;

namespace {

// s, the smoothing time of the weapon's angle easing.
constexpr float kGunAngleSmoothTime = 0.14f;

// Gives null both for a missing Animation and for a missing clip, so callers need one test.
engine::AnimationState* State(const engine::Ref<engine::Animation>& anim, std::string_view clip) {
    return anim ? anim->GetState(clip) : nullptr;
}

/// Rewinds the clip, sets its speed and fades to it; nothing when the model has no such clip.
void RewindAndFade(const engine::Ref<engine::Animation>& anim, std::string_view clip, float speed, float fade,
                   engine::PlayMode mode = engine::PlayMode::StopSameLayer) {
    engine::AnimationState* s = State(anim, clip);
    if (!s) return;
    anim->Rewind(clip);
    s->speed = speed;
    anim->CrossFade(clip, fade, mode);
}

} // namespace

// Steps a weapon that fires on release through its stages. While held it charges and starts the
// Pull clip once; after release it plays Fire; when releaseTime has passed it sets doReleaseFire,
// which Dispatch turns into the shot. pullTimer and releaseTimer mark the start of the two timed
// stages.
void WeaponBehavior::PullAndRelease(float now) {
    kit::WeaponInventory& inv = *weaponInventoryComponent;
    const InputControl& in = *InputComponent;
    const bool grenade = weaponNumber == inv.grenadeWeapon;
    // During an off-hand throw the fire button is ignored and pullGrenadeState stands in for it.
    const bool pullHeld = (in.fireHold && !inv.offhandThrowActive) || (grenade && inv.pullGrenadeState);
    if (pullHeld && now - shootStartTime > fireRate && now > releaseTimer + releaseTime) {
        // The charge grows from 0 to about 1 and then stays; the last frame's step may carry it
        // slightly past 1.
        if (fireHoldTimer < maxHoldTime) {
            fireHoldTimer += Time::deltaTime;
            fireHoldMult = fireHoldTimer / maxHoldTime;
        }
        // Both flags are set below, so a held trigger starts the clips and sound once.
        // releaseAnimState stays set until the release is finished, which keeps a new pull from
        // starting over an unfired one.
        if (!pullAnimState && !releaseAnimState) {
            if (engine::AnimationState* pull = State(WeaponAnimationComponent, "Pull")) {
                pull->layer = 1;
                WeaponAnimationComponent->Rewind("Pull");
                pull->speed = PullAnimSpeed * (inv.offhandThrowActive ? 1.25f : 1.0f);
                WeaponAnimationComponent->CrossFade("Pull", 0.35f);
            }
            if (doCamPullAnim1) RewindAndFade(CameraAnimationComponent, "CameraMeleeSwingRight", CamPullAnim1speed, 0.35f);
            if (doCamPullAnim2) RewindAndFade(CameraAnimationComponent, "CameraSwitch", CamPullAnim2speed, 0.1f);
            if (pullSnd) PlayOtherClip(pullSnd);
            pullAnimState = true;
            releaseAnimState = true;
            pullTimer = now;
            fireOnReleaseState = true;
            // Withdraws a release shot that has not been used yet, or it would go off during the
            // new pull.
            doReleaseFire = false;
        }
        // Letting go of the grenade key makes pullHeld false from the next frame on, which opens
        // the release branch.
        if (inv.pullGrenadeState && grenade && !in.grenadeHold) inv.pullGrenadeState = false;
        // Once the release has begun this flag is false, and a trigger pressed again must fall
        // through so the pending shot still gets fired.
        if (fireOnReleaseState) return;
    } else if (fireOnReleaseState && now > pullTimer + pullTime && now > startTime + readyTimeAmt) {
        pullAnimState = false;
        releaseTimer = now;
        // A reload swallows the release: no Fire clip plays, and the same test further down
        // withholds the shot if the reload is still running.
        if (doReload && aimRigComponent->reloading) {
            fireOnReleaseState = false;
        } else {
            if (engine::AnimationState* fire = State(WeaponAnimationComponent, "Fire")) {
                fire->SetTime(0);
                fire->layer = 1;
                WeaponAnimationComponent->Rewind("Fire");
                fire->speed = fireAnimSpeed;
                // StopAll also ends the Pull clip, which would otherwise go on beside Fire on the
                // same layer.
                WeaponAnimationComponent->CrossFade("Fire", 0.15f, engine::PlayMode::StopAll);
            }
            if (doCamReleaseAnim1)
                RewindAndFade(CameraAnimationComponent, "CameraMeleeSwingRight", CamReleaseAnim1speed, 0.35f);
            if (doCamReleaseAnim2) RewindAndFade(CameraAnimationComponent, "CameraSwitch", CamReleaseAnim2speed, 0.1f);
            fireOnReleaseState = false;
        }
    }
    if (!fireOnReleaseState && now > releaseTimer + releaseTime) {
        if (releaseAnimState) {
            if (!(doReload && aimRigComponent->reloading)) {
                doReleaseFire = true;
                if (otherfx) otherfx->Stop();  // cuts the pull sound
            }
            releaseAnimState = false;
        }
        if (inv.offhandThrowActive && grenade) inv.grenadeThrownState = true;
    }
}

// Starts a melee strike when its key is pressed, or when fire is pressed with both clip and
// reserve empty and meleeIfNoAmmo set. Later calls end the strike and blend the weapon back.
void WeaponBehavior::OffhandMelee(float now) {
    const kit::PlayerMotor& motor = *playerMotorComponent;
    kit::WeaponInventory& inv = *weaponInventoryComponent;
    const InputControl& in = *InputComponent;
    const bool outOfAmmo = meleeIfNoAmmo && meleeSwingDelay == 0 && ammo == 0 && bulletsLeft == 0 && in.firePress;
    // Refused during a charged pull, a burst, the draw window, an off-hand throw or crawling, and
    // until both the fire interval and the last strike have run out.
    if ((in.meleePress || outOfAmmo) && !meleeActive && now - shootStartTime > fireRate &&
        now > lastMeleeTime + meleeAttackTime && !inv.offhandThrowActive && fireHoldMult == 0 &&
        now > startTime + readyTimeAmt && !(motor.prone && motor.moving) && !burstState) {
        // Must be set before Fire runs; it also makes Dispatch ignore the held fire button for the
        // length of the strike.
        meleeActive = true;
        nextFireTime = 0;
        lastFireTime = 0;
        lastMeleeTime = now;
        meleeBlendState = true;
        StopCoroutine("Reload");
        aimRigComponent->reloading = false;
        if (otherfx) otherfx->clip = nullptr;
        engine::Animation* cam = CameraAnimationComponent.get();
        if (cam && cam->GetState("Reload")) cam->Rewind("Reload");
        // Reload and Fire jump to their ends so that no interrupted pose remains under the strike.
        for (const char* clip : {"Reload", "Fire"})
            if (engine::AnimationState* s = State(WeaponAnimationComponent, clip)) s->SetNormalizedTime(1);
        for (const char* clip : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
            if (cam && cam->GetState(clip)) cam->Rewind(clip);
        Fire();
    }
    if (now > lastMeleeTime + meleeAttackTime) {
        meleeActive = false;
        // meleeBlendState stays set until StepLoaded agrees, so the blend is tried again on later
        // frames instead of being lost.
        if (meleeBlendState && StepLoaded()) {
            if (engine::AnimationState* ready = State(WeaponAnimationComponent, "Ready")) {
                WeaponAnimationComponent->CrossFade("Ready", 0.35f);
                // Fades to the final pose of Ready without replaying the draw.
                ready->SetNormalizedTime(1);
            }
            meleeBlendState = false;
        }
    }
}

// Turns the trigger state into shots by fire mode. The hold flags are cleared only when the
// trigger counts as released, so a held trigger gives one semi-automatic shot or one burst.
void WeaponBehavior::Dispatch() {
    const bool pulled = (InputComponent->fireHold && !fireOnRelease && !meleeActive) ||
                        (fireOnRelease && doReleaseFire && !waterFireState);
    if (!pulled) {
        burstHold = false;
        semiState = false;
    } else if (semiAuto) {
        if (!semiState) {
            Fire();
            semiState = true;
        }
    } else if (burstFire) {
        // Only marks the burst as running; BurstContinuation fires its shots, beginning in the
        // same frame.
        if (!burstState && !burstHold) {
            burstState = true;
            if (burstShotsFired < burstShots) burstHold = true;
        }
    } else {
        // Called on each frame of the pull, so the time between automatic shots is not set here.
        Fire();
    }
}

// Doesn't look at the trigger, so a burst goes on after the button is let go. With burstShots 3 it
// calls Fire each frame until burstShotsFired reads 3, then resets both count and flag. It never
// raises the count itself.
void WeaponBehavior::BurstContinuation(float now) {
    if (!burstState || !burstFire) return;
    const engine::AnimationState* sprint = State(AnimationComponent, "RifleSprinting");
    const bool up = canShoot && !aimRigComponent->reloading && !weaponInventoryComponent->switching &&
                    (!sprint || sprint->normalizedTime() <= 0.35f) && now >= startTime + readyTimeAmt;
    int n = burstShotsFired;
    if (!up) {
        burstShotsFired = 0;
        burstState = false;
        n = 0;
    }
    if (n >= burstShots) {
        burstShotsFired = 0;
        burstState = false;
    } else {
        Fire();
    }
}

// The order matters within a frame. PullAndRelease comes before Dispatch so a finished release
// fires at once, OffhandMelee comes before it so a new strike blocks the held trigger, and
// BurstContinuation follows so a new burst starts without a frame's delay.
void WeaponBehavior::TriggerSteps() {
    const float now = Time::time;
    const kit::PlayerMotor& motor = *playerMotorComponent;
    if (fireOnRelease && ammo >= 1 && !meleeActive && !weaponInventoryComponent->displayingGrenade &&
        !motor.holdingObject && !motor.hideWeapon && !hideAnimState)
        PullAndRelease(now);
    if (offhandMeleeAttack && !motor.holdingObject) {
        // Without a mouse look the pitch counts as level. Looking down to -70 or beyond rules out
        // the strike unless allowDownwardMelee is set.
        const float pitch = MouseLookComponent ? MouseLookComponent->inputY : 0.0f;
        if (pitch > -70 || allowDownwardMelee) OffhandMelee(now);
    }
    Dispatch();
    BurstContinuation(now);
    // Keeps the flag up for 0.2 s after a shot starts, bridging the gaps in rapid fire.
    if (now - shootStartTime > 0.2f) shooting = false;
}

void WeaponBehavior::StopOnDeath() {
    engine::Animation* anim = WeaponAnimationComponent.get();
    if (doReleaseFire) {
        if (anim) anim->Stop("Pull");
        weaponInventoryComponent->offhandThrowActive = false;
    }
    if (anim) anim->Stop("Fire");
}

void WeaponBehavior::EaseGunAngles() {
    const float dt = Time::smoothDeltaTime;
    // A zero time step, as in a paused game, would make the damping divide by zero and spoil the
    // angles.
    if (dt <= 0 || unarmed) return;
    engine::Vector3 target = gunAnglesTarget;
    // The offset goes into a copy, so gunAnglesTarget doesn't drift from frame to frame.
    if (aimPivotComponent) target.y += aimPivotComponent->animOffsetTarg.y;
    const float inf = engine::Mathf::Infinity;
    // Each axis keeps its own velocity between frames. The angle version takes the short way
    // round: from 350 to 10 it turns 20 degrees, not 340.
    gunAngles.x = engine::Mathf::SmoothDampAngle(gunAngles.x, target.x, gunAngleVel.x, kGunAngleSmoothTime, inf, dt);
    gunAngles.y = engine::Mathf::SmoothDampAngle(gunAngles.y, target.y, gunAngleVel.y, kGunAngleSmoothTime, inf, dt);
    gunAngles.z = engine::Mathf::SmoothDampAngle(gunAngles.z, target.z, gunAngleVel.z, kGunAngleSmoothTime, inf, dt);
    (myTransform ? *myTransform : transform()).SetLocalEulerAngles(gunAngles);
}

void WeaponBehavior::WeaponLight() {
    if (!useLight) return;
    if (spot && lightBaseObj) {
        engine::Transform& t = spot->transform();
        // Setting the absolute rotation first keeps the half turn below from adding up over
        // frames.
        t.SetRotation(lightBaseObj->rotation());
        if (flipLightFacing) t.Rotate(engine::Vector3::up(), 180, engine::Space::Self);
    }
    const InputControl& in = *InputComponent;
    if (!in.flashlightPress && !(useZoomSwitch && in.zoomPress)) return;
    PlayOtherClip(noammoSnd);
    const bool on = !lightOn;
    if (lightConeMesh) lightConeMesh->SetEnabled(on);
    if (spot) spot->SetEnabled(on);
    if (point) point->SetEnabled(on);
    // Remembered so that InitializeWeapon can restore the same state when the weapon is selected
    // again.
    lightOn = on;
}

} // namespace game
