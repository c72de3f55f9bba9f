// Muzzle flash, muzzle and barrel smoke, ejected shells.
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/BodyModel.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/EjectedShell.h"
#include "platform/kit/ObjectPool.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "platform/kit/WeaponInventory.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Mathf;
using engine::Random;
using engine::Vector3;

namespace {

void Tint(engine::Renderer* renderer, engine::Color c) {
    if (!renderer) return;
    if (auto m = renderer->material()) m->SetColor("_TintColor", c);
}

} // namespace

// Fire calls this for gun shots outside third person. It only switches the flash and light on;
// MuzzleFlashFade and MuzzleLightFade take them down again over the following frames.
void WeaponBehavior::MuzzFlash() {
    if (!muzzleFlash || !mainCamTransform) return;
    const kit::PlayerMotor* motor = playerMotorComponent.get();
    const bool underWater = motor && motor->holdingBreath;
    const engine::Transform& cam = *mainCamTransform;
    const bool zoomed = playerCharacterComponent && playerCharacterComponent->zoomed;

    if (!underWater) {
        if (muzzleLightObj && muzzleLightComponent) {
            muzzleLightComponent->SetEnabled(true);
            muzzleLightComponent->intensity = 8;
        }
        if (useMuzzleSmoke && muzzleSmokeParticles) {
            muzzleSmokeColor.a = muzzleSmokeAlpha;
            Tint(muzzleSmokeComponent.get(), muzzleSmokeColor);
            Vector3 at = cam.position() + cam.forward() * smokeForward + weaponLookDirection * muzzleSmokeOffset.z;
            // While zoomed the sideways and upward offsets are dropped, which keeps the smoke
            // close to the view's axis.
            if (!zoomed) at = at + cam.right() * muzzleSmokeOffset.x + cam.up() * muzzleSmokeOffset.y;
            muzzleSmokeParticles->transform().SetPosition(at);
            // The rate serves as a burst size here: a rate of 12.4 emits 12 particles at once.
            muzzleSmokeParticles->Emit(Mathf::RoundToInt(muzzleSmokeParticles->emissionRate));
        }
    }

    // The count already includes this shot.
    if (barrelSmokeParticles && bulletsJustFired >= barrelSmokeShots && !barrelSmokeActive) {
        // Raised before the routine starts, so further shots do not start a second one;
        // BarrelSmoke lowers it on both of its ways out.
        barrelSmokeActive = true;
        StartCoroutine("BarrelSmoke", BarrelSmoke());
    }

    engine::Color flash{1, 1, 1, 1};
    if (underWater && weaponInventoryComponent) {
        const engine::Color& water = weaponInventoryComponent->waterMuzzleFlashColor;
        flash = {water.r, water.g, water.b, 1};
    }
    // This is the starting alpha that MuzzleFlashFade wears down: 0.42 at a muzzleFlashReduction
    // of 3.5 per second lasts about 0.12 s.
    flash.a = Random::Range(0.4f, 0.5f);
    muzzleFlashColor = flash;
    Tint(muzzleRendererComponent.get(), flash);
    muzzleFlash->SetLocalRotation(engine::Quaternion::AngleAxis(Random::value() * 360, Vector3::forward()));
    if (muzzleRendererComponent) muzzleRendererComponent->SetEnabled(true);
}

// The duration counts from before the first wait, so a barrelSmokeDuration of 2 gives about 1.55 s
// of smoke, and one of 0.45 or less gives none.
engine::Routine WeaponBehavior::BarrelSmoke() {
    const float t0 = engine::Time::time;
    co_await engine::Wait{0.45};
    while (engine::Time::time < t0 + barrelSmokeDuration) {
        const float now = engine::Time::time;
        const kit::PlayerMotor* motor = playerMotorComponent.get();
        const bool sprinting = motor && motor->sprintActive;
        const bool offhandThrow = weaponInventoryComponent && weaponInventoryComponent->offhandThrowActive;
        // These end the smoke for good instead of pausing it. The flag must drop here too, or no
        // later shot could start the smoke again.
        if (now <= lastMeleeTime + meleeAttackTime || sprinting || offhandThrow || !barrelSmokeParticles ||
            !mainCamTransform) {
            barrelSmokeActive = false;
            co_return;
        }
        const bool fireHold = InputComponent && InputComponent->fireHold;
        const bool reloading = aimRigComponent && aimRigComponent->reloading;
        // While fire is held, smoke pauses for the first 0.1 s after each shot.
        if (!fireHold || reloading || now > shootStartTime + 0.1f) {
            const engine::Transform& cam = *mainCamTransform;
            const bool zoomed = playerCharacterComponent && playerCharacterComponent->zoomed;
            const bool dzZoom = aimPivotComponent && aimPivotComponent->deadzoneZooming;
            Vector3 at = cam.position() + cam.forward() * smokeForward + weaponLookDirection * barrelSmokeOffset.z;
            if (!zoomed || dzZoom) at = at + cam.right() * barrelSmokeOffset.x + cam.up() * barrelSmokeOffset.y;
            barrelSmokeParticles->transform().SetPosition(at);
            // At time scale 0 the loop's end time cannot arrive, so emitting then would pile smoke
            // up in one place.
            if (engine::Time::timeScale > 0)
                barrelSmokeParticles->Emit(Mathf::RoundToInt(barrelSmokeParticles->emissionRate));
        }
        co_await engine::NextFrame{};
    }
    barrelSmokeActive = false;
}

// Ejects one pooled shell after the optional delay. The pool, view and eject point are read after
// the wait, so the shell leaves from where the weapon is by then.
engine::Routine WeaponBehavior::SpawnShell() {
    if (shellEjectDelay > 0) co_await engine::Wait{shellEjectDelay};
    kit::ObjectPool* pool = kit::ObjectPool::instance;
    if (!pool || !myTransform) co_return;

    const bool thirdPerson = cameraRigComponent && cameraRigComponent->thirdPersonActive;
    const bool zoomed = playerCharacterComponent && playerCharacterComponent->zoomed;
    const bool dzZoom = aimPivotComponent && aimPivotComponent->deadzoneZooming;
    engine::Transform* eject = nullptr;
    // Third person has no fallback: without the body's weapon mesh no shell appears. Deadzone zoom
    // uses the ordinary position even when a zoom position exists.
    if (thirdPerson) eject = bodyModelComponent ? bodyModelComponent->weaponMesh.get() : nullptr;
    else if (shellEjectPositionZoom && zoomed && !dzZoom) eject = shellEjectPositionZoom.get();
    else eject = shellEjectPosition.get();
    shellEjectPos = eject;
    if (!eject) co_return;

    engine::GameObject* spawned = pool->Spawn(shellRBPoolIndex, eject->position(), eject->rotation());
    shell = spawned;
    if (!spawned) co_return;
    kit::EjectedShell* ejected = spawned->GetComponent<kit::EjectedShell>();
    engine::Rigidbody* body = spawned->GetComponent<engine::Rigidbody>();
    // The shell's references are filled in before InitializeShell, which runs last, after
    // parenting, scaling and the push.
    if (ejected) {
        ejected->playerObj = playerObj;
        ejected->dzAiming = MouseLookComponent && MouseLookComponent->dzAiming;
        ejected->playerRigidbody = playerObj ? playerObj->GetComponent<engine::Rigidbody>() : nullptr;
        ejected->weapon = this;
        ejected->rb = body;
        ejected->playerCharacter = playerCharacterComponent;
        ejected->gunObj = &gameObject();
    }
    if (shellEjectPosition) spawned->transform().SetParent(shellEjectPosition->parent(), true);
    if (ejected) ejected->poolIndex = shellRBPoolIndex;

    Vector3 scale = shellScale;
    // In third person a shellScale.x of 4 shrinks to 3 and one of 1 grows to 2; the small ones
    // also get a stronger push below.
    if (thirdPerson) scale = shellScale.x > 3 ? shellScale * 0.75f : shellScale * 2.0f;
    spawned->transform().SetLocalScale(scale);

    // Drawn into locals because C++ leaves the evaluation order of constructor arguments open,
    // which would let the draws swap axes.
    const float u1 = Random::value();
    const float u2 = Random::value();
    const float u3 = Random::value();
    // A shell gets 0.7 to 1.1 times shellSide, 0.6 to 1.1 times shellUp and 0.4 to 0.6 times
    // shellForward, in the weapon's own axes.
    shellEjectDirection = Vector3(shellSide * 0.7f + shellSide * 0.4f * u1, shellUp * 0.6f + shellUp * 0.5f * u2,
                                  shellForward * 0.4f + shellForward * 0.2f * u3);
    Vector3 push = myTransform->TransformDirection(shellEjectDirection) * shellForce;
    if (thirdPerson && shellScale.x <= 3) push = push * 1.5f;
    if (body) body->AddForce(push, engine::ForceMode::Impulse);
    if (ejected) ejected->InitializeShell();
}

} // namespace game
