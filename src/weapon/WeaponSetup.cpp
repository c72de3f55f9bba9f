// Scene start, selection and pull cancel of the weapon.
#include "core/Constants.h"
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/ui/Text.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/AmmoReadout.h"
#include "platform/kit/BodyModel.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/ImpactEffects.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Animation;
using engine::AnimationState;
using engine::Vector3;

namespace {

// A null Animation or a clip the model lacks is skipped, so callers can name clips that only some
// weapons carry.
void SetSpeed(Animation* anim, const char* clip, float speed) {
    if (!anim) return;
    if (AnimationState* s = anim->GetState(clip)) s->speed = speed;
}

// Uses the text the readout refers to and falls back to a Text on the readout's own object. If
// neither is there, nothing changes.
void DisableText(kit::AmmoReadout* readout) {
    if (!readout) return;
    engine::Text* text = readout->text ? readout->text.get() : readout->GetComponent<engine::Text>();
    if (text) text->SetEnabled(false);
}

} // namespace

void WeaponBehavior::Start() { SceneStartSetUp(); }

void WeaponBehavior::SetUpError(const char* what) {
    engine::Debug::LogError("WeaponBehavior on " + gameObject().path() + ": " + what);
}

// The preference is read again on each call, so a changed setting counts from the next clip on. A
// key that was never saved reads as 0, which means sound off.
bool WeaponBehavior::SoundOn() { return engine::PlayerPrefs::GetInt(Constants::soundPref, 0) == 1; }

// The clip is assigned even when sound is off or the clip is null; only the playing depends on
// both. Without the three audio sources otherfx is null and the call does nothing.
void WeaponBehavior::PlayOtherClip(const std::shared_ptr<engine::AudioClip>& clip) {
    if (!otherfx) return;
    otherfx->volume = 1;
    otherfx->clip = clip;
    // The volume scale undoes the source's volume, so the clip always sounds at full level.
    if (SoundOn() && clip) otherfx->PlayOneShot(clip, 1 / otherfx->volume);
}

// Walks from the main camera to its CameraRig, on to the player and weapon objects, and from the
// PlayerCharacter to its parts. It stops at the first missing link that set-up can't do without,
// logs it and returns false, leaving the later references as they were. A missing PlayerMotor is
// only logged and a missing weaponObj is not reported here, so callers must test both even after
// true.
bool WeaponBehavior::CacheRig() {
    myTransform = &transform();
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        SetUpError("no main camera (an active camera tagged \"MainCamera\")");
        return false;
    }
    mainCamTransform = &cam->transform();
    cameraRigComponent = cam->GetComponent<kit::CameraRig>();
    if (!cameraRigComponent) {
        SetUpError("no CameraRig on the main camera");
        return false;
    }
    playerObj = cameraRigComponent->playerObj;
    weaponObj = cameraRigComponent->weaponObj;
    if (!playerObj) {
        SetUpError("the CameraRig names no playerObj");
        return false;
    }
    playerCharacterComponent = playerObj->GetComponent<kit::PlayerCharacter>();
    if (!playerCharacterComponent) {
        SetUpError("no PlayerCharacter on the player object");
        return false;
    }
    kit::PlayerCharacter& pc = *playerCharacterComponent;
    playerMotorComponent = pc.playerMotor;
    aimRigComponent = pc.aimRig;
    weaponInventoryComponent = pc.weaponInventory;
    // The cast gives null for a component of another type, just as for an absent one.
    InputComponent = dynamic_cast<InputControl*>(pc.inputControl.get());
    MouseLookComponent = dynamic_cast<SmoothMouseLook*>(pc.mouseLook.get());
    impactEffectsComponent = pc.impactEffects;
    aimPivotComponent = pc.aimPivot;
    if (!playerMotorComponent) SetUpError("the PlayerCharacter has no PlayerMotor");
    return true;
}

// The order of the AudioSources on the weapon holder is a contract: index 0 is the shot, 1 the
// other sounds, 2 the second shot. With fewer than three, all four references become null, which
// PlayOtherClip and InitializeWeapon test for. firefx and autoFireAsource1 are the same source, so
// a change to one shows in the other.
void WeaponBehavior::CacheAudioSources() {
    aSources.clear();
    if (weaponObj)
        for (engine::AudioSource* s : weaponObj->GetComponents<engine::AudioSource>()) aSources.emplace_back(s);
    if (aSources.size() < 3) {
        SetUpError("the weapon holder needs three AudioSources (shot, other sounds, second shot)");
        firefx = otherfx = autoFireAsource1 = autoFireAsource2 = nullptr;
        return;
    }
    otherfx = aSources[1];
    firefx = aSources[0];
    if (firefx) firefx->clip = fireSnd;
    autoFireAsource1 = aSources[0];
    autoFireAsource2 = aSources[2];
}

// Runs its body once per weapon. The flag is set before CacheRig, so a set-up that stops there is
// not tried again by a later call. CacheRig has to come first because the steps below read the
// references it fills in.
void WeaponBehavior::SceneStartSetUp() {
    if (setUpDone_) return;
    setUpDone_ = true;

    // These flags are shared by all weapons, not held per object, so they are cleared before
    // anything that can return early.
    Constants::headShotDetect = false;
    Constants::fired = false;

    if (!CacheRig()) return;

    AnimationComponent = GetComponent<Animation>();
    WeaponAnimationComponent = weaponMesh ? weaponMesh->GetComponent<Animation>() : nullptr;
    CameraAnimationComponent = mainCamTransform->GetComponent<Animation>();
    if (!weaponMesh) SetUpError("no weaponMesh set");
    else if (!WeaponAnimationComponent) SetUpError("weaponMesh carries no Animation");

    if (playerMotorComponent && playerMotorComponent->visibleBody)
        bodyModelComponent = playerMotorComponent->visibleBody->GetComponent<kit::BodyModel>();

    if (weaponMesh) {
        weaponMeshInitalPos = weaponMesh->transform().localPosition();
        initialWeaponMeshScale = weaponMesh->transform().localScale();
    }

    ammoGuiObj = weaponInventoryComponent ? weaponInventoryComponent->ammoReadoutObject : nullptr;
    ammoReadouts.clear();
    if (ammoGuiObj) {
        ammoReadout = ammoGuiObj->GetComponent<kit::AmmoReadout>();
        for (kit::AmmoReadout* r : ammoGuiObj->GetComponentsInChildren<kit::AmmoReadout>(true))
            ammoReadouts.emplace_back(r);
    }
    // The second readout is indexed only in the else branch, where the list is known to hold at
    // least two.
    if (ammoReadouts.size() < 2) {
        SetUpError("the HUD ammo object (WeaponInventory.ammoReadoutObject) needs two AmmoReadouts");
    } else if (!playerCharacterComponent->showAmmo) {
        DisableText(ammoReadout.get());
        DisableText(ammoReadouts[1].get());
    }

    CacheAudioSources();

    if (weaponInventoryComponent) {
        shadeColor = weaponInventoryComponent->shadeColor;
        sunLightObj = weaponInventoryComponent->sunLightObj;
    }

    meshRenderers.clear();
    materialList.clear();
    if (weaponMesh) {
        for (engine::Renderer* r : weaponMesh->GetComponentsInChildren<engine::Renderer>(true)) {
            meshRenderers.emplace_back(r);
            // The excluded renderer still goes into meshRenderers; only its materials stay out of
            // materialList.
            if (ignoreMeshShading == r) continue;
            // Own copies: shading one weapon must not darken every object sharing the material.
            tempWeapMaterials = r->MaterialInstances();
            materialList.insert(materialList.end(), tempWeapMaterials.begin(), tempWeapMaterials.end());
        }
        tempWeapMaterials.clear();
    }

    capsule = playerObj->GetComponent<engine::CapsuleCollider>();

    // An explicit shotOrigin wins. Otherwise the origin lies behind the muzzle flash: with
    // shotOriginDist 0.5 it is half a unit back along the flash's forward axis. This must be
    // computed before the rotation is reset, since the reset turns that axis.
    if (shotOrigin) {
        origin = shotOrigin->position();
    } else if (muzzleFlash) {
        origin = muzzleFlash->position() - muzzleFlash->forward() * shotOriginDist;
        muzzleFlash->SetLocalRotation(engine::Quaternion::identity());
    }

    if (muzzleFlash) {
        muzzleRendererComponent = muzzleFlash->GetComponent<engine::Renderer>();
        if (muzzleLightObj) muzzleLightComponent = muzzleLightObj->GetComponent<engine::Light>();
    }
    if (muzzleSmokeParticles) muzzleSmokeComponent = muzzleSmokeParticles->GetComponent<engine::Renderer>();

    if (!unarmed) {
        // A weapon with a swing delay counts as melee here: it starts with a full clip and its
        // muzzle flash is left alone.
        if (meleeSwingDelay != 0) {
            bulletsLeft = bulletsPerClip;
        } else {
            if (muzzleFlash) {
                if (muzzleRendererComponent) {
                    muzzleRendererComponent->SetEnabled(false);
                    // The tint is remembered from the flash's own material; a renderer without one
                    // leaves muzzleFlashColor unchanged.
                    if (auto m = muzzleRendererComponent->material()) muzzleFlashColor = m->GetColor("_TintColor");
                }
                if (muzzleLightObj && muzzleLightComponent) muzzleLightComponent->SetEnabled(false);
            }
            bulletsLeft = engine::Mathf::Clamp(bulletsLeft, 0, bulletsPerClip);
        }
        // Several projectiles take precedence over the fire mode: a semi-automatic with 8 pellets
        // gets 2, one with a single projectile 3.5, and other single-projectile weapons 6.5.
        muzzleFlashReduction = projectileCount >= 2 ? 2.0f : (semiAuto ? 3.5f : 6.5f);
        // Clears bit 18 and keeps the rest: a bulletMask with bits 0 and 18 set (262145) gives a
        // liquidMask of 1.
        liquidMask = bulletMask & ~(1 << 18);
        // Starting at -1 keeps the fire interval from blocking the first shot: at time 0 the
        // elapsed time is already 1 s, which passes for a fireRate below 1.
        shootStartTime = -1;
        shotSpreadAmt = shotSpread;
        // Starting on the target leaves EaseGunAngles nothing to swing through on the first
        // frames.
        gunAngles = gunAnglesTarget;
        if (weaponMesh) initialRollAngle = weaponMesh->transform().localEulerAngles().z;
        myTransform->SetLocalEulerAngles(gunAngles);
        // A negative speed plays the clip backwards, here at one and a half times its normal rate.
        SetSpeed(AnimationComponent.get(), "RifleSprinting", -1.5f);
        if (PistolSprintAnim) SetSpeed(AnimationComponent.get(), "PistolSprinting", -1.5f);
        Animation* wa = WeaponAnimationComponent.get();
        SetSpeed(wa, "Fire", fireAnimSpeed);
        SetSpeed(wa, "Ready", readyAnimSpeed);
        SetSpeed(wa, "Reload", reloadAnimSpeed);
        if (bulletsPerClip != bulletsToReload) SetSpeed(wa, "Neutral", 1.5f);
        initialSilentShots = silentShots;
        // Reserve ammo outside the range is pulled to the nearest limit: 120 with a maxAmmo of 90
        // becomes 90, and a negative count becomes 0.
        ammo = engine::Mathf::Clamp(ammo, 0, maxAmmo);
        bulletsToReload = engine::Mathf::Clamp(bulletsToReload, 0, bulletsPerClip);
        recoveryTimeAmt = PistolSprintAnim ? 0.2f : 0.4f;
    }

    // Found by its exact name, the (Clone) suffix included, so renaming the object breaks the
    // lookup.
    crossHair = engine::GameObject::Find("Crosshair(Clone)");
}

// Readies the weapon when it is selected. It fetches the references it needs again rather than
// rely on SceneStartSetUp, then clears the trigger state and restores the light. Only a selection
// made during an inventory switch goes on to the draw, which sets startTime and readyTimeAmt.
void WeaponBehavior::InitializeWeapon() {
    if (!CacheRig()) return;
    // Replaces the inventory reference CacheRig took from the PlayerCharacter with the one on the
    // weapon holder. It may be null, so it is tested before use.
    weaponInventoryComponent = weaponObj ? weaponObj->GetComponent<kit::WeaponInventory>() : nullptr;
    WeaponAnimationComponent = weaponMesh ? weaponMesh->GetComponent<Animation>() : nullptr;

    CacheAudioSources();
    if (firefx) {
        // A blend of 0 makes the shot a plain 2D sound, so its distance from the listener doesn't
        // change its volume.
        firefx->spatialBlend = 0;
        firefx->panStereo = 0;
    }
    if (autoFireAsource2) autoFireAsource2->clip = fireSnd;

    // A pull left over from an earlier selection would otherwise go down the release branch of
    // PullAndRelease and fire.
    releaseAnimState = fireOnReleaseState = pullAnimState = false;
    fireHoldTimer = fireHoldMult = 0;
    firingPauseMinimumTime = fireRate;

    capsule = playerObj->GetComponent<engine::CapsuleCollider>();

    // An empty weapon that cannot reload is hidden; TriggerSteps skips PullAndRelease while
    // hideWeapon is set.
    if (!unarmed && !doReload && !nonReloadWeapon && ammo <= 0 && playerMotorComponent)
        playerMotorComponent->hideWeapon = true;

    if (useLight) {
        if (lightConeMesh) lightConeMesh->SetEnabled(lightOn);
        if (spot) spot->SetEnabled(lightOn);
        if (point) point->SetEnabled(lightOn);
    }

    if (unarmed) return;
    // Melee weapons pass without ammo, since they have a positive swing delay.
    if (ammo <= 0 && !doReload && !(meleeSwingDelay > 0)) return;
    if (engine::Time::timeSinceLevelLoad <= 2) return;
    if (!weaponInventoryComponent || !weaponInventoryComponent->switching) return;

    // The stopped coroutine can no longer clear the reloading flag, so it is cleared here. Left
    // set, it would cancel releases in PullAndRelease and stop bursts.
    StopCoroutine("Reload");
    if (aimRigComponent) aimRigComponent->reloading = false;
    // Opens the draw window: with startTime 10 and readyTimeAmt 0.6, releases and off-hand melee
    // wait until after 10.6.
    startTime = engine::Time::time;
    gunAngles = gunAnglesTarget;
    myTransform->SetLocalEulerAngles(gunAngles);

    Animation* wa = WeaponAnimationComponent.get();
    if (wa && (fireOnRelease || bulletsPerClip != bulletsToReload)) {
        wa->playAutomatically = true;
        // Normalized time 1 is the end of a clip, so neither clip resumes from a half-played pose.
        if (AnimationState* s = wa->GetState("Ready")) s->SetNormalizedTime(1);
        if (AnimationState* s = wa->GetState("Fire")) s->SetNormalizedTime(1);
    }

    // The flag is used up by one selection. The weapon comes back without draw sound or animation
    // and with a scaled window: readyTime 0.6 and a modifier of 0.5 give 0.3 s.
    if (isOffhandThrow) {
        isOffhandThrow = false;
        readyTimeAmt = readyTime * offhandThrowReadyMod;
        return;
    }

    readyTimeAmt = readyTime;
    PlayOtherClip(readySnd);

    if (!weaponInventoryComponent->offhandThrowActive && wa) {
        wa->Rewind("Ready");
        SetSpeed(wa, "Ready", readyAnimSpeed);
        wa->CrossFade("Ready", 0.35f, engine::PlayMode::StopSameLayer);
    }
}

// Drops a pull without a shot: with both release flags false, PullAndRelease has nothing to
// finish. Zeroing fireHoldMult also lets OffhandMelee pass its test again. The Pull clip and its
// sound are not stopped, and a trigger still held can begin a new pull.
void WeaponBehavior::CancelWeaponPull() {
    fireOnReleaseState = false;
    releaseAnimState = false;
    pullAnimState = false;
    fireHoldTimer = 0;
    fireHoldMult = 0;
}

} // namespace game
