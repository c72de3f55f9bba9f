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
#include "weapon/WeaponFrame.h"

namespace game {

using engine::Time;

namespace weaponframe {

namespace {
// Weapons already reported as badly wired, so a broken scene logs once, not every frame.
std::vector<engine::ObjectId>& Reported() {
    static std::vector<engine::ObjectId> reported;
    return reported;
}
} // namespace

bool MissingRig(const WeaponBehavior& w, std::string_view where) {
    const char* missing = nullptr;
    if (!w.playerCharacterComponent) missing = "playerCharacterComponent";
    else if (!w.playerMotorComponent) missing = "playerMotorComponent";
    else if (!w.aimRigComponent) missing = "aimRigComponent";
    else if (!w.weaponInventoryComponent) missing = "weaponInventoryComponent";
    else if (!w.InputComponent) missing = "InputComponent";
    else if (!w.mainCamTransform) missing = "mainCamTransform";
    if (!missing) return false;
    auto& reported = Reported();
    const engine::ObjectId id = w.objectId();
    if (std::find(reported.begin(), reported.end(), id) == reported.end()) {
        reported.push_back(id);
        engine::Debug::LogError(engine::Concat("WeaponBehavior on \"", w.gameObject().path(), "\": ", missing,
                                " is not set; ", where, " skipped"));
    }
    return true;
}

std::string_view SprintClipName(const WeaponBehavior& w) {
    return w.PistolSprintAnim ? "PistolSprinting" : "RifleSprinting";
}

float SprintClipTime(const WeaponBehavior& w) {
    engine::Animation* anim = w.AnimationComponent.get();
    if (!anim) return 0;
    const engine::AnimationState* s = anim->GetState(SprintClipName(w));
    return s ? s->normalizedTime() : 0;
}

} // namespace weaponframe

namespace {

using namespace weaponframe;

bool StepLoaded(const WeaponBehavior& w) { return w.bulletsPerClip != w.bulletsToReload; }
bool IsMelee(const WeaponBehavior& w) { return w.meleeSwingDelay != 0; }

engine::AnimationState* State(const engine::Ref<engine::Animation>& anim, std::string_view clip) {
    return anim ? anim->GetState(clip) : nullptr;
}

void SetNormalizedTime(const engine::Ref<engine::Animation>& anim, std::string_view clip, float t) {
    if (engine::AnimationState* s = State(anim, clip)) s->SetNormalizedTime(t);
}

void SetSpeed(const engine::Ref<engine::Animation>& anim, std::string_view clip, float speed) {
    if (engine::AnimationState* s = State(anim, clip)) s->speed = speed;
}

void WriteColor(WeaponBehavior& w) {
    for (auto& m : w.materialList)
        if (m) m->SetColor("_Color", w.smoothedColor);
}

void Shading(WeaponBehavior& w, float now) {
    const float t = Time::smoothDeltaTime * 5;
    if (!w.shadeWeapon) {
        w.smoothedColor = engine::Color::Lerp(w.smoothedColor, engine::Color::white(), t);
        WriteColor(w);
        w.shaded = false;
        return;
    }
    if (w.sunLightObj && now > w.lastUpdate + w.updateInterval) {
        const engine::Transform& cam = *w.mainCamTransform;
        w.litPos = cam.position() + cam.up() * -0.25f;
        if (!w.manualShadingMode) w.shaded = engine::Physics::Linecast(w.litPos, w.sunLightObj->position(), w.bulletMask);
        w.lastUpdate = now;
    }
    if (w.shaded) {
        if (w.smoothedColor.r > w.shadeColor.r) {
            w.smoothedColor = engine::Color::Lerp(w.smoothedColor, w.shadeColor, t);
            WriteColor(w);
        }
    } else {
        w.smoothedColor = engine::Color::Lerp(w.smoothedColor, engine::Color::white(), t);
        WriteColor(w);
    }
}

void AmmoReadouts(WeaponBehavior& w) {
    kit::AmmoReadout* readouts[2] = {w.ammoReadout.get(), w.ammoReadouts.size() > 1 ? w.ammoReadouts[1].get() : nullptr};
    const bool gun = !w.unarmed && !IsMelee(w);
    for (kit::AmmoReadout* r : readouts) {
        if (!r) continue;
        r->clipAmmo = w.bulletsLeft;
        r->spareAmmo = w.ammo;
        if (gun) {
            r->horizontalOffsetAmt = r->horizontalOffset;
            r->verticalOffsetAmt = r->verticalOffset;
            r->showMags = w.doReload;
        } else {
            r->horizontalOffsetAmt = 5;
            r->verticalOffsetAmt = 5;
        }
    }
}

void CancelReload(WeaponBehavior& w, float now) {
    kit::AimRig& aim = *w.aimRigComponent;
    if (!aim.reloading) return;
    aim.reloading = false;
    w.StopCoroutine("Reload");
    if (StepLoaded(w)) {
        w.reloadStartTime = -16;
        w.reloadEndTime = -16;
        w.reloadLastStartTime = -16;
        w.bulletsReloaded = 0;
        if (w.WeaponAnimationComponent && State(w.WeaponAnimationComponent, "Neutral")) {
            SetSpeed(w.WeaponAnimationComponent, "Neutral", 1.5f);
            w.WeaponAnimationComponent->Play("Neutral", engine::PlayMode::StopSameLayer);
        }
    }
    for (const char* clip : {"CameraReloadMP5", "CameraReloadAK47", "CameraReloadPistol", "CameraReloadSingle", "CameraSwitch"})
        SetNormalizedTime(w.CameraAnimationComponent, clip, 1);
    if (!StepLoaded(w) && now > w.reloadStartTime + w.reloadTime * 0.5f && !w.sprintReloadState) {
        // More than half way through: the sprint keeps the rounds rather than wasting the reload.
        w.bulletsNeeded = w.bulletsPerClip - w.bulletsLeft;
        if (w.ammo < w.bulletsNeeded) {
            w.bulletsLeft += w.ammo;
            w.ammo = 0;
        } else {
            w.ammo -= w.bulletsNeeded;
            w.bulletsLeft = w.bulletsPerClip;
        }
        w.sprintReloadState = true;
        return;
    }
    if (w.otherfx) w.otherfx->clip = nullptr;
    if (!StepLoaded(w) && State(w.WeaponAnimationComponent, "Reload")) {
        SetSpeed(w.WeaponAnimationComponent, "Reload", w.reloadAnimSpeed * -1.5f);
        w.WeaponAnimationComponent->CrossFade("Reload", 0.35f);
    }
}

void ReloadCancelAndAuto(WeaponBehavior& w, float now) {
    const kit::PlayerMotor& motor = *w.playerMotorComponent;
    const bool fireHold = w.InputComponent->fireHold;
    const bool sprints = motor.sprintActive && !motor.sprintReload && !fireHold && !motor.cancelSprint && motor.moving;
    const bool firesIntoSteps = fireHold && StepLoaded(w) &&
                                static_cast<float>(w.bulletsReloaded) >= 2.0f * static_cast<float>(w.bulletsToReload) &&
                                now > w.reloadEndTime + w.reloadTime;
    if (sprints || firesIntoSteps || motor.hideWeapon) {
        CancelReload(w, now);
        return;
    }
    if (w.bulletsLeft > 0) return;
    if (now - w.shootStartTime > w.fireRate && (w.canShoot || motor.sprintReload) && w.doReload && w.ammo >= 1 &&
        !w.aimRigComponent->reloading && !w.weaponInventoryComponent->switching && !motor.hideWeapon &&
        now > w.startTime + w.readyTimeAmt) {
        w.StartCoroutine("Reload", w.Reload());
        if (!StepLoaded(w)) SetSpeed(w.WeaponAnimationComponent, "Reload", w.reloadAnimSpeed);
        SetSpeed(w.WeaponAnimationComponent, "Ready", w.readyAnimSpeed);
    }
}

void Raise(WeaponBehavior& w, float now) {
    if (!w.sprintState) {
        w.recoveryTime = now;
        w.sprintState = true;
    }
    w.canShoot = true;
}

void PoseDecision(WeaponBehavior& w, float now) {
    kit::PlayerMotor& motor = *w.playerMotorComponent;
    kit::AimRig& aim = *w.aimRigComponent;
    if (motor.hideWeapon) {
        w.fireOnReleaseState = false;
        w.releaseAnimState = false;
        w.pullAnimState = false;
        w.fireHoldTimer = 0;
        w.fireHoldMult = 0;
        w.hideAnimState = true;
        if (motor.lowerGunForClimb) {
            aim.climbMove = IsMelee(w) ? -1.4f : -0.4f;
            w.sprintState = false;
            w.canShoot = false;
        } else {
            Raise(w, now);
        }
        return;
    }
    if (w.hideAnimState && !w.weaponInventoryComponent->offhandThrowActive && w.WeaponAnimationComponent)
        w.hideAnimState = false;
    aim.climbMove = 0;
    if ((!motor.sprintActive && !motor.prone) || (aim.reloading && !motor.sprintReload) || motor.crouched) {
        Raise(w, now);
        w.sprintReloadState = false;
        return;
    }
    const bool zoomedGun = w.playerCharacterComponent->zoomed && !IsMelee(w);
    const bool airborne = !motor.grounded && motor.jumping;
    if (zoomedGun || motor.cancelSprint || airborne || motor.fallingDistance > 0.75f ||
        (w.InputComponent->fireHold && !motor.prone)) {
        Raise(w, now);
        w.sprintReloadState = false;
        return;
    }
    if ((motor.forwardSprintOnly && w.vertical != 0) || (!motor.forwardSprintOnly && motor.moving) ||
        (motor.prone && w.horizontal != 0)) {
        w.sprintState = false;
        w.canShoot = false;
        return;
    }
    Raise(w, now);
}

void TriggerWithoutShot(WeaponBehavior& w, float now) {
    if (w.InputComponent->fireHold) {
        if (w.cantFireState && w.canShoot && w.bulletsLeft <= 0 && w.doReload && w.ammo < 1 && !w.meleeIfNoAmmo &&
            SprintClipTime(w) < 0.35f) {
            w.PlayOtherClip(w.noammoSnd);
            w.cantFireState = false;
            w.shooting = false;
        }
        return;
    }
    w.waterFireState = false;
    w.cantFireState = true;
    if (now - w.oldTimeChecked > 2) {
        w.oldTime = engine::AudioSettings::dspTime();
        w.oldTimeChecked = now;
    }
}

void FireModeSwitch(WeaponBehavior& w) {
    const InputControl& in = *w.InputComponent;
    if (!in.fireModePress && !in.xboxDpadUpPress) {
        w.fireModeState = true;
        return;
    }
    if (!w.fireModeState || !w.canShoot || w.aimRigComponent->reloading || SprintClipTime(w) >= 0.35f) return;
    w.burstShotsFired = 0;
    w.burstState = false;
    w.doReleaseFire = false;
    if (!w.fireModeSelectable) return;
    const bool singleProjectile = w.projectileCount < 2;
    if (w.semiAuto) {
        w.semiAuto = false;
        w.fireModeState = false;
        w.muzzleFlashReduction = singleProjectile ? 6.5f : 2.0f;
        w.PlayOtherClip(w.noammoSnd);
        if (w.burstAndAuto && !w.burstFire) w.burstFire = true;
    } else {
        if (w.burstAndAuto && w.burstFire) w.burstFire = false;
        else w.semiAuto = true;
        w.fireModeState = false;
        w.muzzleFlashReduction = singleProjectile ? 3.5f : 2.0f;
        w.PlayOtherClip(w.noammoSnd);
    }
}

void SprintClip(WeaponBehavior& w, float now) {
    const kit::PlayerMotor& motor = *w.playerMotorComponent;
    const bool leave = w.canShoot || motor.hideWeapon || motor.crouched ||
                       (motor.midPos < motor.standingCamHeight && motor.proneRisen) || w.aimRigComponent->reloading ||
                       motor.cancelSprint || !motor.moving;
    engine::Animation* anim = w.AnimationComponent.get();
    const std::string_view clip = SprintClipName(w);
    engine::AnimationState* s = anim ? anim->GetState(clip) : nullptr;
    if (leave) {
        if (!w.sprintAnimState) return;
        w.weaponInventoryComponent->sprintSwitchTime = now;
        if (s) {
            if (s->normalizedTime() > 1) s->SetNormalizedTime(1);
            s->speed = w.PistolSprintAnim ? -4.0f : -2.0f;
            anim->CrossFade(clip, 0.35f);
        }
        w.sprintAnimState = false;
        return;
    }
    if (w.sprintAnimState) return;
    w.weaponInventoryComponent->sprintSwitchTime = now;
    if (s) {
        if (s->normalizedTime() < 0) s->SetNormalizedTime(0);
        s->speed = w.PistolSprintAnim ? 4.0f : 2.0f;
        anim->CrossFade(clip, 0.35f);
    }
    w.sprintAnimState = true;
    if (w.weaponInventoryComponent->switching && w.aimRigComponent->reloading && State(w.WeaponAnimationComponent, "Reload"))
        w.WeaponAnimationComponent->CrossFade("Reload", 0.35f);
}

void Pitch(WeaponBehavior& w) {
    const float scale = Time::timeScale;
    if (w.otherfx) w.otherfx->pitch = scale;
    const float firePitch = w.firePitch * scale;
    if (w.firefx) w.firefx->pitch = firePitch;
    if (w.autoFireAsource1) w.autoFireAsource1->pitch = firePitch;
    if (w.autoFireAsource2) w.autoFireAsource2->pitch = firePitch;
}

void MuzzleFlashFade(WeaponBehavior& w, bool thirdPerson) {
    engine::Renderer* flash = w.muzzleRendererComponent.get();
    if (!w.muzzleFlash || thirdPerson) {
        if (w.muzzleFlash && flash) flash->SetEnabled(false);
        return;
    }
    if (!flash || !flash->enabled()) return;
    if (w.muzzleFlashColor.a > 0) {
        w.muzzleFlashColor.a = std::max(0.0f, w.muzzleFlashColor.a - w.muzzleFlashReduction * Time::deltaTime);
        if (auto m = flash->material()) m->SetColor("_TintColor", w.muzzleFlashColor);
    } else {
        flash->SetEnabled(false);
    }
}

void MuzzleLightFade(WeaponBehavior& w, bool thirdPerson, float now) {
    engine::Light* light = w.muzzleLightComponent.get();
    if (!w.muzzleLightObj || thirdPerson || !light || !light->enabled()) return;
    if (light->intensity > 0) {
        if (now - w.shootStartTime > w.muzzleLightDelay) light->intensity -= w.muzzleLightReduction * Time::deltaTime;
    } else {
        light->SetEnabled(false);
    }
}

void ReloadOnRequest(WeaponBehavior& w, float now) {
    const InputControl& in = *w.InputComponent;
    if (in.reloadPress && !w.aimRigComponent->reloading && w.ammo >= 1 && w.doReload && w.bulletsLeft < w.bulletsPerClip &&
        now - w.shootStartTime > w.fireRate && !in.fireHold) {
        w.sprintReloadState = true;
        w.StartCoroutine("Reload", w.Reload());
    }
}

} // namespace

void WeaponFrameUpdate(WeaponBehavior& w) {
    if (MissingRig(w, "the frame update")) return;
    const float now = Time::time;
    kit::PlayerMotor& motor = *w.playerMotorComponent;
    const kit::PlayerCharacter& character = *w.playerCharacterComponent;
    const bool thirdPerson = w.cameraRigComponent && w.cameraRigComponent->thirdPersonActive;

    if (Time::timeScale > 0 && Time::deltaTime > 0) {
        // Aim ray.
        w.horizontal = motor.inputX;
        w.vertical = motor.inputY;
        const engine::Vector3 camPos = w.mainCamTransform->position();
        const engine::Transform* holder = w.transform().parent();
        w.weaponRay = engine::Ray(camPos, (holder ? holder : &w.transform())->forward());
        w.weaponLookDirection = (w.weaponRay.GetPoint(20) - camPos).normalized();

        // Third-person model.
        if (thirdPerson && !w.thirdpersonState) {
            if (w.WeaponAnimationComponent && w.weaponMesh) w.weaponMesh->transform().SetLocalScale({0.001f, 0.001f, 0.001f});
            w.thirdpersonState = true;
        } else if (!thirdPerson && w.thirdpersonState) {
            if (w.WeaponAnimationComponent && w.weaponMesh) w.weaponMesh->transform().SetLocalScale(w.initialWeaponMeshScale);
            w.thirdpersonState = false;
        }

        if (!w.doReload && !w.nonReloadWeapon && w.ammo < 1) motor.hideWeapon = true;

        Shading(w, now);

        if (w.shotOrigin) {
            w.origin = w.shotOrigin->position();
        } else if (w.muzzleFlash) {
            w.origin = w.muzzleFlash->position() - w.muzzleFlash->forward() * w.shotOriginDist;
            w.muzzleFlash->SetLocalRotation(engine::Quaternion::identity());
        }

        AmmoReadouts(w);

        if (!w.unarmed) {
            if (character.hitPoints >= 1) {
                w.lastReload = now < w.reloadLastStartTime + w.reloadLastTime;
                if (w.doReload && !w.meleeActive) ReloadCancelAndAuto(w, now);
                PoseDecision(w, now);
                TriggerWithoutShot(w, now);
                FireModeSwitch(w);
                if (now - w.shootStartTime > w.fireRate + 0.2f) w.bulletsJustFired = 0;
            }
            SprintClip(w, now);
        }
    }

    Pitch(w);
    if (Time::timeScale <= 0) return;

    if (!w.unarmed) {
        if (character.hitPoints > 0) {
            MuzzleFlashFade(w, thirdPerson);
            MuzzleLightFade(w, thirdPerson, now);
            ReloadOnRequest(w, now);
            TriggerSteps(w);
        } else {
            StopOnDeath(w);
        }
    }
    EaseGunAngles(w);
    WeaponLight(w);
}

} // namespace game

namespace game {

void WeaponBehavior::Update() { WeaponFrameUpdate(*this); }
void WeaponBehavior::LateUpdate() { WeaponLateUpdate(*this); }

} // namespace game
