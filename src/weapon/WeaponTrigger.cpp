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
#include "weapon/WeaponFrame.h"

namespace game {

using engine::Time;

namespace {

using namespace weaponframe;

bool StepLoaded(const WeaponBehavior& w) { return w.bulletsPerClip != w.bulletsToReload; }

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

void PlayOnOtherFx(WeaponBehavior& w, const std::shared_ptr<engine::AudioClip>& clip) {
    engine::AudioSource* fx = w.otherfx.get();
    if (!fx) return;
    fx->volume = 1;
    fx->clip = clip;
    if (engine::PlayerPrefs::GetInt(Constants::soundPref) == 1 && clip) fx->PlayOneShot(clip, 1 / fx->volume);
}

void PullAndRelease(WeaponBehavior& w, float now) {
    kit::WeaponInventory& inv = *w.weaponInventoryComponent;
    const InputControl& in = *w.InputComponent;
    const bool grenade = w.weaponNumber == inv.grenadeWeapon;
    const bool pullHeld = (in.fireHold && !inv.offhandThrowActive) || (grenade && inv.pullGrenadeState);
    if (pullHeld && now - w.shootStartTime > w.fireRate && now > w.releaseTimer + w.releaseTime) {
        if (w.fireHoldTimer < w.maxHoldTime) {
            w.fireHoldTimer += Time::deltaTime;
            w.fireHoldMult = w.fireHoldTimer / w.maxHoldTime;
        }
        if (!w.pullAnimState && !w.releaseAnimState) {
            if (engine::AnimationState* pull = State(w.WeaponAnimationComponent, "Pull")) {
                pull->layer = 1;
                w.WeaponAnimationComponent->Rewind("Pull");
                pull->speed = w.PullAnimSpeed * (inv.offhandThrowActive ? 1.25f : 1.0f);
                w.WeaponAnimationComponent->CrossFade("Pull", 0.35f);
            }
            if (w.doCamPullAnim1) RewindAndFade(w.CameraAnimationComponent, "CameraMeleeSwingRight", w.CamPullAnim1speed, 0.35f);
            if (w.doCamPullAnim2) RewindAndFade(w.CameraAnimationComponent, "CameraSwitch", w.CamPullAnim2speed, 0.1f);
            if (w.pullSnd) PlayOnOtherFx(w, w.pullSnd);
            w.pullAnimState = true;
            w.releaseAnimState = true;
            w.pullTimer = now;
            w.fireOnReleaseState = true;
            w.doReleaseFire = false;
        }
        if (inv.pullGrenadeState && grenade && !in.grenadeHold) inv.pullGrenadeState = false;
        if (w.fireOnReleaseState) return;
    } else if (w.fireOnReleaseState && now > w.pullTimer + w.pullTime && now > w.startTime + w.readyTimeAmt) {
        w.pullAnimState = false;
        w.releaseTimer = now;
        if (w.doReload && w.aimRigComponent->reloading) {
            w.fireOnReleaseState = false;
        } else {
            if (engine::AnimationState* fire = State(w.WeaponAnimationComponent, "Fire")) {
                fire->SetTime(0);
                fire->layer = 1;
                w.WeaponAnimationComponent->Rewind("Fire");
                fire->speed = w.fireAnimSpeed;
                w.WeaponAnimationComponent->CrossFade("Fire", 0.15f, engine::PlayMode::StopAll);
            }
            if (w.doCamReleaseAnim1)
                RewindAndFade(w.CameraAnimationComponent, "CameraMeleeSwingRight", w.CamReleaseAnim1speed, 0.35f);
            if (w.doCamReleaseAnim2) RewindAndFade(w.CameraAnimationComponent, "CameraSwitch", w.CamReleaseAnim2speed, 0.1f);
            w.fireOnReleaseState = false;
        }
    }
    if (!w.fireOnReleaseState && now > w.releaseTimer + w.releaseTime) {
        if (w.releaseAnimState) {
            if (!(w.doReload && w.aimRigComponent->reloading)) {
                w.doReleaseFire = true;
                if (w.otherfx) w.otherfx->Stop();  // cuts the pull sound
            }
            w.releaseAnimState = false;
        }
        if (inv.offhandThrowActive && grenade) inv.grenadeThrownState = true;
    }
}

void OffhandMelee(WeaponBehavior& w, float now) {
    const kit::PlayerMotor& motor = *w.playerMotorComponent;
    kit::WeaponInventory& inv = *w.weaponInventoryComponent;
    const InputControl& in = *w.InputComponent;
    const bool outOfAmmo = w.meleeIfNoAmmo && w.meleeSwingDelay == 0 && w.ammo == 0 && w.bulletsLeft == 0 && in.firePress;
    if ((in.meleePress || outOfAmmo) && !w.meleeActive && now - w.shootStartTime > w.fireRate &&
        now > w.lastMeleeTime + w.meleeAttackTime && !inv.offhandThrowActive && w.fireHoldMult == 0 &&
        now > w.startTime + w.readyTimeAmt && !(motor.prone && motor.moving) && !w.burstState) {
        w.meleeActive = true;
        w.nextFireTime = 0;
        w.lastFireTime = 0;
        w.lastMeleeTime = now;
        w.meleeBlendState = true;
        w.StopCoroutine("Reload");
        w.aimRigComponent->reloading = false;
        if (w.otherfx) w.otherfx->clip = nullptr;
        engine::Animation* cam = w.CameraAnimationComponent.get();
        if (cam && cam->GetState("Reload")) cam->Rewind("Reload");
        for (const char* clip : {"Reload", "Fire"})
            if (engine::AnimationState* s = State(w.WeaponAnimationComponent, clip)) s->SetNormalizedTime(1);
        for (const char* clip : {"CameraReloadAK47", "CameraReloadPistol", "CameraReloadMP5"})
            if (cam && cam->GetState(clip)) cam->Rewind(clip);
        w.Fire();
    }
    if (now > w.lastMeleeTime + w.meleeAttackTime) {
        w.meleeActive = false;
        if (w.meleeBlendState && StepLoaded(w)) {
            if (engine::AnimationState* ready = State(w.WeaponAnimationComponent, "Ready")) {
                w.WeaponAnimationComponent->CrossFade("Ready", 0.35f);
                ready->SetNormalizedTime(1);
            }
            w.meleeBlendState = false;
        }
    }
}

void Dispatch(WeaponBehavior& w) {
    const bool pulled = (w.InputComponent->fireHold && !w.fireOnRelease && !w.meleeActive) ||
                        (w.fireOnRelease && w.doReleaseFire && !w.waterFireState);
    if (!pulled) {
        w.burstHold = false;
        w.semiState = false;
    } else if (w.semiAuto) {
        if (!w.semiState) {
            w.Fire();
            w.semiState = true;
        }
    } else if (w.burstFire) {
        if (!w.burstState && !w.burstHold) {
            w.burstState = true;
            if (w.burstShotsFired < w.burstShots) w.burstHold = true;
        }
    } else {
        w.Fire();
    }
}

void BurstContinuation(WeaponBehavior& w, float now) {
    if (!w.burstState || !w.burstFire) return;
    const engine::AnimationState* sprint = State(w.AnimationComponent, "RifleSprinting");
    const bool up = w.canShoot && !w.aimRigComponent->reloading && !w.weaponInventoryComponent->switching &&
                    (!sprint || sprint->normalizedTime() <= 0.35f) && now >= w.startTime + w.readyTimeAmt;
    int n = w.burstShotsFired;
    if (!up) {
        w.burstShotsFired = 0;
        w.burstState = false;
        n = 0;
    }
    if (n >= w.burstShots) {
        w.burstShotsFired = 0;
        w.burstState = false;
    } else {
        w.Fire();
    }
}

} // namespace

namespace weaponframe {

void TriggerSteps(WeaponBehavior& w) {
    const float now = Time::time;
    const kit::PlayerMotor& motor = *w.playerMotorComponent;
    if (w.fireOnRelease && w.ammo >= 1 && !w.meleeActive && !w.weaponInventoryComponent->displayingGrenade &&
        !motor.holdingObject && !motor.hideWeapon && !w.hideAnimState)
        PullAndRelease(w, now);
    if (w.offhandMeleeAttack && !motor.holdingObject) {
        const float pitch = w.MouseLookComponent ? w.MouseLookComponent->inputY : 0.0f;
        if (pitch > -70 || w.allowDownwardMelee) OffhandMelee(w, now);
    }
    Dispatch(w);
    BurstContinuation(w, now);
    if (now - w.shootStartTime > 0.2f) w.shooting = false;
}

void StopOnDeath(WeaponBehavior& w) {
    engine::Animation* anim = w.WeaponAnimationComponent.get();
    if (w.doReleaseFire) {
        if (anim) anim->Stop("Pull");
        w.weaponInventoryComponent->offhandThrowActive = false;
    }
    if (anim) anim->Stop("Fire");
}

void EaseGunAngles(WeaponBehavior& w) {
    const float dt = Time::smoothDeltaTime;
    if (dt <= 0 || w.unarmed) return;
    engine::Vector3 target = w.gunAnglesTarget;
    if (w.aimPivotComponent) target.y += w.aimPivotComponent->animOffsetTarg.y;
    const float inf = engine::Mathf::Infinity;
    w.gunAngles.x = engine::Mathf::SmoothDampAngle(w.gunAngles.x, target.x, w.gunAngleVel.x, kGunAngleSmoothTime, inf, dt);
    w.gunAngles.y = engine::Mathf::SmoothDampAngle(w.gunAngles.y, target.y, w.gunAngleVel.y, kGunAngleSmoothTime, inf, dt);
    w.gunAngles.z = engine::Mathf::SmoothDampAngle(w.gunAngles.z, target.z, w.gunAngleVel.z, kGunAngleSmoothTime, inf, dt);
    (w.myTransform ? *w.myTransform : w.transform()).SetLocalEulerAngles(w.gunAngles);
}

void WeaponLight(WeaponBehavior& w) {
    if (!w.useLight) return;
    if (w.spot && w.lightBaseObj) {
        engine::Transform& t = w.spot->transform();
        t.SetRotation(w.lightBaseObj->rotation());
        if (w.flipLightFacing) t.Rotate(engine::Vector3::up(), 180, engine::Space::Self);
    }
    const InputControl& in = *w.InputComponent;
    if (!in.flashlightPress && !(w.useZoomSwitch && in.zoomPress)) return;
    w.PlayOtherClip(w.noammoSnd);
    const bool on = !w.lightOn;
    if (w.lightConeMesh) w.lightConeMesh->SetEnabled(on);
    if (w.spot) w.spot->SetEnabled(on);
    if (w.point) w.point->SetEnabled(on);
    w.lightOn = on;
}

} // namespace weaponframe
} // namespace game
