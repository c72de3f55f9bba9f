// Reload: the motor's sprint check and the reload routine (whole clip, or one step of a step-loaded
// weapon, each step starting the next).
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/Constants.h"
#include "core/LevelCatalogue.h"
#include "input/InputControl.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Debug.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "weapon/WeaponBehavior.h"

namespace game {

namespace {

constexpr float kReloadFade = 0.35f;
// A reload asked for this soon after the level loads only takes the scope down.
constexpr float kLevelSettleTime = 2.0f;
// Movement input above this, while sprinting, is running flat out.
constexpr float kFlatOutInput = 0.75f;

std::string_view WholeClipCameraClip(bool pistolSprintAnim, int weaponNumber) {
    if (pistolSprintAnim) return "CameraReloadPistol";
    if (weaponNumber >= 5 && weaponNumber <= 7) return "CameraReloadAK47";
    return "CameraReloadMP5";
}

void RestartClip(engine::Animation* anim, std::string_view clip, float speed) {
    if (!anim) return;
    anim->Rewind(clip);
    if (engine::AnimationState* s = anim->GetState(clip)) s->speed = speed;
    anim->CrossFade(clip, kReloadFade);
}

void RestartClip(engine::Animation* anim, std::string_view clip) {
    if (!anim) return;
    anim->Rewind(clip);
    anim->CrossFade(clip, kReloadFade);
}

void SetReloading(const engine::Ref<kit::AimRig>& rig, bool on) {
    if (kit::AimRig* r = rig.get()) r->reloading = on;
}

// Weapons already reported for a step of no rounds; the frame update retries the reload every frame.
// Held by Ref, so a destroyed weapon drops out and a new one at its address is reported again.
bool FirstEmptyStepReport(WeaponBehavior& weapon) {
    static std::vector<engine::Ref<WeaponBehavior>> reported;
    std::erase_if(reported, [](const engine::Ref<WeaponBehavior>& w) { return !w; });
    for (const auto& w : reported)
        if (w.get() == &weapon) return false;
    reported.emplace_back(&weapon);
    return true;
}

} // namespace

bool WeaponBehavior::CheckForReload() {
    const kit::AimRig* rig = aimRigComponent.get();
    const InputControl* input = InputComponent.get();
    if (rig && rig->reloading) return false;
    if (ammo < 1 || !doReload || bulletsLeft >= bulletsPerClip) return false;
    if (!(engine::Time::time - shootStartTime > fireRate)) return false;
    if (input && input->fireHold) return false;
    sprintReloadState = true;
    StartCoroutine("Reload", Reload());
    return true;
}

int WeaponBehavior::GiveAmmo(int rounds) {
    if (rounds <= 0 || ammo >= maxAmmo) return 0;
    const int taken = std::min(rounds, maxAmmo - ammo);
    ammo += taken;
    return taken;
}

engine::Routine WeaponBehavior::Reload() {
    // The scope comes down whatever follows.
    if (kit::PlayerCharacter* pc = playerCharacterComponent.get())
        if (pc->zoomImage) pc->zoomImage->SetActive(false);
    if (SceneUIManager* ui = SceneUIManager::instance.get()) {
        ui->ZoomSliderActive(false);
        if (Constants::modeSelected == ModeNames::Mountain) ui->OnScopeSensitivityCall();
    }

    const kit::PlayerMotor* motor = playerMotorComponent.get();
    if (meleeActive || (motor && motor->hideWeapon) || engine::Time::timeSinceLevelLoad <= kLevelSettleTime)
        co_return;
    if (motor && motor->sprintActive) {
        const bool flatOut = std::fabs(horizontal) > kFlatOutInput || std::fabs(vertical) > kFlatOutInput;
        if (flatOut && !motor->cancelSprint && !motor->sprintReload) co_return;
    }
    if (ammo <= 0) co_return;

    const bool wholeClip = bulletsPerClip == bulletsToReload;
    // A step of no rounds would start the next step at once, for ever.
    if (!wholeClip && bulletsToReload <= 0) {
        if (FirstEmptyStepReport(*this))
            engine::Debug::LogError("WeaponBehavior on " + gameObject().path() + ": bulletsToReload is " +
                                    std::to_string(bulletsToReload) + ", a step-loaded weapon cannot reload");
        co_return;
    }

    if (kit::PlayerCharacter* pc = playerCharacterComponent.get()) pc->zoomed = false;

    if (wholeClip) {
        if (engine::AudioSource* fx = otherfx.get()) {
            fx->volume = 1;
            fx->clip = reloadSnd;
            if (SoundOn() && reloadSnd) fx->Play();
        }
        RestartClip(CameraAnimationComponent.get(), WholeClipCameraClip(PistolSprintAnim, weaponNumber), 1);
        RestartClip(WeaponAnimationComponent.get(), "Reload", reloadAnimSpeed);
    }

    SetReloading(aimRigComponent, true);
    reloadStartTime = engine::Time::time;
    burstState = false;
    burstShotsFired = 0;

    // The first step of a step-loaded reload goes in at once; every other load waits.
    if (wholeClip || bulletsReloaded > 0) co_await engine::Wait{reloadTime};

    bulletsNeeded = bulletsPerClip - bulletsLeft;

    if (wholeClip) {
        SetReloading(aimRigComponent, false);
        if (ammo < bulletsNeeded) {
            bulletsLeft += ammo;
            ammo = 0;
        } else {
            ammo -= bulletsNeeded;
            bulletsLeft = bulletsPerClip;
        }
        co_return;
    }

    if (bulletsNeeded < bulletsToReload) {
        if (ammo < bulletsNeeded) {
            bulletsLeft += ammo;
            ammo = 0;
        } else {
            ammo -= bulletsNeeded;
            bulletsLeft = bulletsPerClip;
            bulletsReloaded += bulletsToReload;
        }
    } else if (ammo < bulletsToReload) {
        bulletsLeft += ammo;
        ammo = 0;
    } else {
        ammo -= bulletsToReload;
        bulletsLeft += bulletsToReload;
        bulletsReloaded += bulletsToReload;
    }

    if (bulletsNeeded <= 0) {
        SetReloading(aimRigComponent, false);
        bulletsReloaded = 0;
        co_return;
    }

    // The next step starts now and waits its reloadTime; this one finishes its sound and clips.
    StartCoroutine("Reload", Reload());

    engine::Animation* weaponAnim = WeaponAnimationComponent.get();
    engine::AnimationState* reloadState = weaponAnim ? weaponAnim->GetState("Reload") : nullptr;
    if (bulletsToReload < bulletsNeeded && ammo > 0) {
        if (otherfx) otherfx->clip = reloadSnd;
        if (reloadState) reloadState->speed = shellRldAnimSpeed;
    } else {
        if (otherfx) otherfx->clip = reloadLastSnd;
        if (reloadState) reloadState->speed = 1;
        reloadLastStartTime = engine::Time::time;
        SetReloading(aimRigComponent, false);
    }

    if (engine::AudioSource* fx = otherfx.get()) {
        fx->volume = 1;
        fx->pitch = engine::Random::Range(0.95f * engine::Time::timeScale, engine::Time::timeScale);
        // The volume scale undoes the source's volume, so the step sounds at full level.
        if (SoundOn() && fx->clip) fx->PlayOneShot(fx->clip, 1 / fx->volume);
    }

    RestartClip(WeaponAnimationComponent.get(), "Reload");
    RestartClip(CameraAnimationComponent.get(), "CameraReloadSingle", 1);

    reloadEndTime = engine::Time::time;
}

} // namespace game
