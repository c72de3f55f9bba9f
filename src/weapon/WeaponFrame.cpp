// The weapon's frame update: aim ray, third-person model, shading, readouts, the pose that may
// fire, reload cancel and automatic reload, the empty click, the fire-mode switch, the sprint pose,
// sound pitch and the muzzle fades. The trigger half is in WeaponTrigger.cpp.
#include <algorithm>
#include <vector>

#include "input/InputControl.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Time.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/AmmoReadout.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Time;

namespace {

// Weapons already reported as badly wired, so a broken scene logs once, not every frame.
std::vector<engine::ObjectId>& Reported() {
    // Shared by all weapons and never trimmed, so a weapon is reported at most once per run.
    static std::vector<engine::ObjectId> reported;
    return reported;
}

engine::AnimationState* State(const engine::Ref<engine::Animation>& anim, std::string_view clip) {
    return anim ? anim->GetState(clip) : nullptr;
}

void SetNormalizedTime(const engine::Ref<engine::Animation>& anim, std::string_view clip, float t) {
    if (engine::AnimationState* s = State(anim, clip)) s->SetNormalizedTime(t);
}

void SetSpeed(const engine::Ref<engine::Animation>& anim, std::string_view clip, float speed) {
    if (engine::AnimationState* s = State(anim, clip)) s->speed = speed;
}

} // namespace

// A false result guarantees the six references tested here, and Update's steps dereference them
// unchecked on the strength of it. cameraRigComponent is not among them, so its users test it
// themselves. Only the first gap found is named, and the weapon's later gaps stay unlogged.
bool WeaponBehavior::MissingRig(std::string_view where) const {
    const char* missing = nullptr;
    if (!playerCharacterComponent) missing = "playerCharacterComponent";
    else if (!playerMotorComponent) missing = "playerMotorComponent";
    else if (!aimRigComponent) missing = "aimRigComponent";
    else if (!weaponInventoryComponent) missing = "weaponInventoryComponent";
    else if (!InputComponent) missing = "InputComponent";
    else if (!mainCamTransform) missing = "mainCamTransform";
    if (!missing) return false;
    auto& reported = Reported();
    const engine::ObjectId id = objectId();
    if (std::find(reported.begin(), reported.end(), id) == reported.end()) {
        reported.push_back(id);
        engine::Debug::LogError(engine::Concat("WeaponBehavior on \"", gameObject().path(), "\": ", missing,
                                " is not set; ", where, " skipped"));
    }
    return true;
}

std::string_view WeaponBehavior::SprintClipName() const {
    return PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
}

// A missing component or clip reads as 0, so the callers' tests against 0.35 treat the weapon as
// out of the sprint pose.
float WeaponBehavior::SprintClipTime() const {
    engine::Animation* anim = AnimationComponent.get();
    if (!anim) return 0;
    const engine::AnimationState* s = anim->GetState(SprintClipName());
    return s ? s->normalizedTime() : 0;
}

bool WeaponBehavior::StepLoaded() const { return bulletsPerClip != bulletsToReload; }

bool WeaponBehavior::IsMelee() const { return meleeSwingDelay != 0; }

void WeaponBehavior::WriteColor() {
    for (auto& m : materialList)
        if (m) m->SetColor("_Color", smoothedColor);
}

void WeaponBehavior::Shading(float now) {
    const float t = Time::smoothDeltaTime * 5;
    if (!shadeWeapon) {
        smoothedColor = engine::Color::Lerp(smoothedColor, engine::Color::white(), t);
        WriteColor();
        shaded = false;
        return;
    }
    // Only the test against the sun is spaced out by updateInterval; the colour is still eased
    // between tests. In manual mode shaded keeps whatever value it was given.
    if (sunLightObj && now > lastUpdate + updateInterval) {
        const engine::Transform& cam = *mainCamTransform;
        litPos = cam.position() + cam.up() * -0.25f;
        if (!manualShadingMode) shaded = engine::Physics::Linecast(litPos, sunLightObj->position(), bulletMask);
        lastUpdate = now;
    }
    if (shaded) {
        // Red alone stands for the whole colour here: once it is down to the shade's red, the
        // materials are no longer written.
        if (smoothedColor.r > shadeColor.r) {
            smoothedColor = engine::Color::Lerp(smoothedColor, shadeColor, t);
            WriteColor();
        }
    } else {
        smoothedColor = engine::Color::Lerp(smoothedColor, engine::Color::white(), t);
        WriteColor();
    }
}

void WeaponBehavior::AmmoReadouts() {
    kit::AmmoReadout* readouts[2] = {ammoReadout.get(), ammoReadouts.size() > 1 ? ammoReadouts[1].get() : nullptr};
    const bool gun = !unarmed && !IsMelee();
    for (kit::AmmoReadout* r : readouts) {
        if (!r) continue;
        r->clipAmmo = bulletsLeft;
        r->spareAmmo = ammo;
        if (gun) {
            r->horizontalOffsetAmt = r->horizontalOffset;
            r->verticalOffsetAmt = r->verticalOffset;
            r->showMags = doReload;
        } else {
            r->horizontalOffsetAmt = 5;
            r->verticalOffsetAmt = 5;
        }
    }
}

// Ends a reload in one of three ways. A step-loaded weapon keeps the rounds already in; a clip
// weapon past half of reloadTime gets its rounds at once; an earlier cancel gives nothing and runs
// the animation backwards. ReloadCancelAndAuto calls this on each frame the cause lasts, and the
// reloading test makes the repeats harmless.
void WeaponBehavior::CancelReload(float now) {
    kit::AimRig& aim = *aimRigComponent;
    if (!aim.reloading) return;
    aim.reloading = false;
    StopCoroutine("Reload");
    if (StepLoaded()) {
        reloadStartTime = -16;
        reloadEndTime = -16;
        reloadLastStartTime = -16;
        bulletsReloaded = 0;
        if (WeaponAnimationComponent && State(WeaponAnimationComponent, "Neutral")) {
            SetSpeed(WeaponAnimationComponent, "Neutral", 1.5f);
            WeaponAnimationComponent->Play("Neutral", engine::PlayMode::StopSameLayer);
        }
    }
    // Jumps the camera clips to their end, so the view is not left part way through a reload
    // movement.
    for (const char* clip : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle", "CameraSwitch"})
        SetNormalizedTime(CameraAnimationComponent, clip, 1);
    if (!StepLoaded() && now > reloadStartTime + reloadTime * 0.5f && !sprintReloadState) {
        // More than half way through: the sprint keeps the rounds rather than wasting the reload.
        bulletsNeeded = bulletsPerClip - bulletsLeft;
        // With a clip of 30, 10 left and 15 spare, 20 are needed, so the result is 25 and 0; with
        // 50 spare it is 30 and 30.
        if (ammo < bulletsNeeded) {
            bulletsLeft += ammo;
            ammo = 0;
        } else {
            ammo -= bulletsNeeded;
            bulletsLeft = bulletsPerClip;
        }
        // Keeps the early refill from being granted again until PoseDecision clears it.
        sprintReloadState = true;
        return;
    }
    if (otherfx) otherfx->clip = nullptr;
    if (!StepLoaded() && State(WeaponAnimationComponent, "Reload")) {
        SetSpeed(WeaponAnimationComponent, "Reload", reloadAnimSpeed * -1.5f);
        WeaponAnimationComponent->CrossFade("Reload", 0.35f);
    }
}

void WeaponBehavior::ReloadCancelAndAuto(float now) {
    const kit::PlayerMotor& motor = *playerMotorComponent;
    const bool fireHold = InputComponent->fireHold;
    const bool sprints = motor.sprintActive && !motor.sprintReload && !fireHold && !motor.cancelSprint && motor.moving;
    const bool firesIntoSteps = fireHold && StepLoaded() &&
                                static_cast<float>(bulletsReloaded) >= 2.0f * static_cast<float>(bulletsToReload) &&
                                now > reloadEndTime + reloadTime;
    if (sprints || firesIntoSteps || motor.hideWeapon) {
        CancelReload(now);
        return;
    }
    if (bulletsLeft > 0) return;
    if (now - shootStartTime > fireRate && (canShoot || motor.sprintReload) && doReload && ammo >= 1 &&
        !aimRigComponent->reloading && !weaponInventoryComponent->switching && !motor.hideWeapon &&
        now > startTime + readyTimeAmt) {
        StartCoroutine("Reload", Reload());
        // CancelReload may have left this speed negative, and the reload would then play in
        // reverse.
        if (!StepLoaded()) SetSpeed(WeaponAnimationComponent, "Reload", reloadAnimSpeed);
        SetSpeed(WeaponAnimationComponent, "Ready", readyAnimSpeed);
    }
}

// recoveryTime is stamped only on the way up from a lowered pose. Stamping it on each call would
// keep renewing Fire's recovery wait, and an ordinary shot would never get through.
void WeaponBehavior::Raise(float now) {
    if (!sprintState) {
        recoveryTime = now;
        sprintState = true;
    }
    canShoot = true;
}

// Decides canShoot for this frame; the first case that fits wins. A hidden weapon comes first,
// then poses that keep the weapon up, then the exceptions that raise it during a sprint, then the
// lowered pose, with raising as the default.
void WeaponBehavior::PoseDecision(float now) {
    kit::PlayerMotor& motor = *playerMotorComponent;
    kit::AimRig& aim = *aimRigComponent;
    if (motor.hideWeapon) {
        // Hiding the weapon drops a half-finished pull, so it does not go off when the weapon
        // returns.
        fireOnReleaseState = false;
        releaseAnimState = false;
        pullAnimState = false;
        fireHoldTimer = 0;
        fireHoldMult = 0;
        hideAnimState = true;
        if (motor.lowerGunForClimb) {
            aim.climbMove = IsMelee() ? -1.4f : -0.4f;
            sprintState = false;
            canShoot = false;
        } else {
            Raise(now);
        }
        return;
    }
    if (hideAnimState && !weaponInventoryComponent->offhandThrowActive && WeaponAnimationComponent)
        hideAnimState = false;
    aim.climbMove = 0;
    if ((!motor.sprintActive && !motor.prone) || (aim.reloading && !motor.sprintReload) || motor.crouched) {
        Raise(now);
        sprintReloadState = false;
        return;
    }
    // Each of these raises the weapon although a sprint is active. Zoom does not count for a melee
    // weapon, and the trigger does not count while prone.
    const bool zoomedGun = playerCharacterComponent->zoomed && !IsMelee();
    const bool airborne = !motor.grounded && motor.jumping;
    if (zoomedGun || motor.cancelSprint || airborne || motor.fallingDistance > 0.75f ||
        (InputComponent->fireHold && !motor.prone)) {
        Raise(now);
        sprintReloadState = false;
        return;
    }
    if ((motor.forwardSprintOnly && vertical != 0) || (!motor.forwardSprintOnly && motor.moving) ||
        (motor.prone && horizontal != 0)) {
        sprintState = false;
        canShoot = false;
        return;
    }
    Raise(now);
}

void WeaponBehavior::TriggerWithoutShot(float now) {
    if (InputComponent->fireHold) {
        // cantFireState limits this to one click per pull, as in Fire's underwater refusal. A
        // weapon with meleeIfNoAmmo stays quiet.
        if (cantFireState && canShoot && bulletsLeft <= 0 && doReload && ammo < 1 && !meleeIfNoAmmo &&
            SprintClipTime() < 0.35f) {
            PlayOtherClip(noammoSnd);
            cantFireState = false;
            shooting = false;
        }
        return;
    }
    waterFireState = false;
    cantFireState = true;
    // Renewed at intervals of more than 2 s while the trigger is up. Fire compares the sample with
    // the clock to find out whether audio is running.
    if (now - oldTimeChecked > 2) {
        oldTime = engine::AudioSettings::dspTime();
        oldTimeChecked = now;
    }
}

// Steps a selectable weapon from semi-automatic to burst to automatic and round again when
// burstAndAuto is set, and otherwise just flips semiAuto.
void WeaponBehavior::FireModeSwitch() {
    const InputControl& in = *InputComponent;
    if (!in.fireModePress && !in.xboxDpadUpPress) {
        // A held button switches once, because only a frame with neither button down arms the next
        // switch.
        fireModeState = true;
        return;
    }
    if (!fireModeState || !canShoot || aimRigComponent->reloading || SprintClipTime() >= 0.35f) return;
    // Done ahead of the selectable test, so the press resets the burst and drops a pending release
    // shot even on a weapon with a fixed mode.
    burstShotsFired = 0;
    burstState = false;
    doReleaseFire = false;
    if (!fireModeSelectable) return;
    const bool singleProjectile = projectileCount < 2;
    if (semiAuto) {
        semiAuto = false;
        fireModeState = false;
        // Leaving semi-automatic makes a single-projectile flash fade faster: an alpha of 0.45 is
        // gone in about 0.07 s at 6.5, against 0.13 s at 3.5.
        muzzleFlashReduction = singleProjectile ? 6.5f : 2.0f;
        PlayOtherClip(noammoSnd);
        if (burstAndAuto && !burstFire) burstFire = true;
    } else {
        if (burstAndAuto && burstFire) burstFire = false;
        else semiAuto = true;
        fireModeState = false;
        muzzleFlashReduction = singleProjectile ? 3.5f : 2.0f;
        PlayOtherClip(noammoSnd);
    }
}

// Runs one clip forwards to lower the weapon and backwards to raise it. sprintAnimState remembers
// the last direction, so each change starts the clip once and frames in between do nothing.
void WeaponBehavior::SprintClip(float now) {
    const kit::PlayerMotor& motor = *playerMotorComponent;
    const bool leave = canShoot || motor.hideWeapon || motor.crouched ||
                       (motor.midPos < motor.standingCamHeight && motor.proneRisen) || aimRigComponent->reloading ||
                       motor.cancelSprint || !motor.moving;
    engine::Animation* anim = AnimationComponent.get();
    const std::string_view clip = SprintClipName();
    engine::AnimationState* s = anim ? anim->GetState(clip) : nullptr;
    if (leave) {
        if (!sprintAnimState) return;
        weaponInventoryComponent->sprintSwitchTime = now;
        if (s) {
            // Time past the end would have to run back first: from 3, a clip holding its last pose
            // would hang still until it reached 1.
            if (s->normalizedTime() > 1) s->SetNormalizedTime(1);
            s->speed = PistolSprintAnim ? -4.0f : -2.0f;
            anim->CrossFade(clip, 0.35f);
        }
        sprintAnimState = false;
        return;
    }
    if (sprintAnimState) return;
    weaponInventoryComponent->sprintSwitchTime = now;
    if (s) {
        if (s->normalizedTime() < 0) s->SetNormalizedTime(0);
        s->speed = PistolSprintAnim ? 4.0f : 2.0f;
        anim->CrossFade(clip, 0.35f);
    }
    sprintAnimState = true;
    if (weaponInventoryComponent->switching && aimRigComponent->reloading && State(WeaponAnimationComponent, "Reload"))
        WeaponAnimationComponent->CrossFade("Reload", 0.35f);
}

// A firePitch of 0.98 at half speed gives 0.49. Update calls this before its return for stopped
// time, so the pitch reaches 0 as well.
void WeaponBehavior::Pitch() {
    const float scale = Time::timeScale;
    if (otherfx) otherfx->pitch = scale;
    const float shotPitch = firePitch * scale;
    if (firefx) firefx->pitch = shotPitch;
    if (autoFireAsource1) autoFireAsource1->pitch = shotPitch;
    if (autoFireAsource2) autoFireAsource2->pitch = shotPitch;
}

void WeaponBehavior::MuzzleFlashFade(bool thirdPerson) {
    engine::Renderer* flash = muzzleRendererComponent.get();
    if (!muzzleFlash || thirdPerson) {
        if (muzzleFlash && flash) flash->SetEnabled(false);
        return;
    }
    if (!flash || !flash->enabled()) return;
    if (muzzleFlashColor.a > 0) {
        muzzleFlashColor.a = std::max(0.0f, muzzleFlashColor.a - muzzleFlashReduction * Time::deltaTime);
        if (auto m = flash->material()) m->SetColor("_TintColor", muzzleFlashColor);
    } else {
        flash->SetEnabled(false);
    }
}

void WeaponBehavior::MuzzleLightFade(bool thirdPerson, float now) {
    engine::Light* light = muzzleLightComponent.get();
    if (!muzzleLightObj || thirdPerson || !light || !light->enabled()) return;
    if (light->intensity > 0) {
        // Starting from 8, a muzzleLightReduction of 100 takes 0.08 s to put the light out, once
        // muzzleLightDelay has passed.
        if (now - shootStartTime > muzzleLightDelay) light->intensity -= muzzleLightReduction * Time::deltaTime;
    } else {
        light->SetEnabled(false);
    }
}

void WeaponBehavior::ReloadOnRequest(float now) {
    const InputControl& in = *InputComponent;
    if (in.reloadPress && !aimRigComponent->reloading && ammo >= 1 && doReload && bulletsLeft < bulletsPerClip &&
        now - shootStartTime > fireRate && !in.fireHold) {
        // CancelReload grants no early refill while this is set; PoseDecision clears it once the
        // weapon is up.
        sprintReloadState = true;
        StartCoroutine("Reload", Reload());
    }
}

// The order carries data forward: the aim ray feeds the effects and shots, the motor state feeds
// PoseDecision, and its canShoot feeds the fire-mode switch, SprintClip and Fire. The first block
// needs time to have advanced; the fades and trigger steps need only a time scale above zero.
void WeaponBehavior::Update() {
    if (MissingRig("the frame update")) return;
    const float now = Time::time;
    kit::PlayerMotor& motor = *playerMotorComponent;
    const kit::PlayerCharacter& character = *playerCharacterComponent;
    const bool thirdPerson = cameraRigComponent && cameraRigComponent->thirdPersonActive;

    if (Time::timeScale > 0 && Time::deltaTime > 0) {
        // Aim ray.
        horizontal = motor.inputX;
        vertical = motor.inputY;
        const engine::Vector3 camPos = mainCamTransform->position();
        const engine::Transform* holder = transform().parent();
        weaponRay = engine::Ray(camPos, (holder ? holder : &transform())->forward());
        // The length of 20 drops out on normalising, leaving the unit forward of the parent, or of
        // the weapon itself without one.
        weaponLookDirection = (weaponRay.GetPoint(20) - camPos).normalized();

        // Third-person model.
        if (thirdPerson && !thirdpersonState) {
            // Shrinks the first-person mesh to a thousandth without disabling it; thirdpersonState
            // makes this happen once per change of view.
            if (WeaponAnimationComponent && weaponMesh) weaponMesh->transform().SetLocalScale({0.001f, 0.001f, 0.001f});
            thirdpersonState = true;
        } else if (!thirdPerson && thirdpersonState) {
            if (WeaponAnimationComponent && weaponMesh) weaponMesh->transform().SetLocalScale(initialWeaponMeshScale);
            thirdpersonState = false;
        }

        // Set before PoseDecision, so a weapon used up by its last round is treated as hidden in
        // this same frame.
        if (!doReload && !nonReloadWeapon && ammo < 1) motor.hideWeapon = true;

        Shading(now);

        if (shotOrigin) {
            origin = shotOrigin->position();
        } else if (muzzleFlash) {
            origin = muzzleFlash->position() - muzzleFlash->forward() * shotOriginDist;
            muzzleFlash->SetLocalRotation(engine::Quaternion::identity());
        }

        AmmoReadouts();

        if (!unarmed) {
            if (character.hitPoints >= 1) {
                lastReload = now < reloadLastStartTime + reloadLastTime;
                if (doReload && !meleeActive) ReloadCancelAndAuto(now);
                PoseDecision(now);
                TriggerWithoutShot(now);
                FireModeSwitch();
                // At a fireRate of 0.1, a pause of more than 0.3 s restarts the count toward
                // barrel smoke.
                if (now - shootStartTime > fireRate + 0.2f) bulletsJustFired = 0;
            }
            SprintClip(now);
        }
    }

    Pitch();
    if (Time::timeScale <= 0) return;

    if (!unarmed) {
        if (character.hitPoints > 0) {
            MuzzleFlashFade(thirdPerson);
            MuzzleLightFade(thirdPerson, now);
            ReloadOnRequest(now);
            TriggerSteps();
        } else {
            StopOnDeath();
        }
    }
    EaseGunAngles();
    WeaponLight();
}

} // namespace game
