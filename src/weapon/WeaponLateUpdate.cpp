// The weapon's late update, after the camera and the character have moved: the rifle's scope
// view and see-through rule, the head-shot hide and the zoom slider, the aim test that reddens the
// crosshair (and shoots automatically), and the roll of the weapon model about its muzzle.
#include "core/Constants.h"
#include "input/InputControl.h"
#include "input/SmoothMouseLook.h"
#include "mission/SceneUIManager.h"
#include "platform/engine/Physics.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/RawImage.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Mathf;
using engine::Time;

namespace {

void SetChildActive(engine::Transform& parent, std::string_view name, bool on) {
    if (engine::Transform* child = parent.Find(name)) child->gameObject().SetActive(on);
}

void ZoomSlider(bool on) {
    if (SceneUIManager* ui = SceneUIManager::instance.get()) ui->ZoomSliderActive(on);
}

} // namespace

// Called each frame with the current zoom, so the meshes come back by themselves once the zoom
// ends. A weapon with no "Sniper" child leaves here and never touches the transparent flag.
void WeaponBehavior::ScopeView(bool zoomed) {
    engine::Transform* sniper = transform().Find("Sniper");
    if (!sniper) return;
    SetChildActive(*sniper, "ArmMeshes", !zoomed);
    SetChildActive(*sniper, "All", !zoomed);
    if (engine::PlayerPrefs::GetInt(Constants::gun2) == 1 && engine::PlayerPrefs::GetInt(Constants::gun3) == 1 &&
        Constants::gunSelected == 2)
        Constants::transparent = zoomed;
}

// Dereferences the camera transform unchecked, relying on LateUpdate having returned early when it
// is null.
void WeaponBehavior::AimTest() {
    const engine::Transform& cam = *mainCamTransform;
    if (!engine::Physics::Raycast(cam.position(), cam.forward(), hitEnemy, 1000)) {
        // A miss clears the stored hit, so hitEnemy does not keep pointing at what was aimed at
        // earlier.
        hitEnemy = {};
        return;
    }
    const engine::Collider* hit = hitEnemy.collider.get();
    if (!hit || !(hit->CompareTag("Flesh") || hit->CompareTag("Head"))) return;
    // Only ever turns the crosshair red; no branch here sets the colour back.
    if (crossHair)
        if (auto* image = crossHair->GetComponent<engine::RawImage>()) image->color = engine::Color{1, 0, 0, 1};
    if (InputControl* in = InputControl::instance.get(); in && in->autoShoot) Fire();
}

void WeaponBehavior::Roll(bool zoomed) {
    // While paused the time step is zero, and the smooth-damp below divides by it.
    if (!doWeaponRoll || Time::timeScale <= 0 || Time::deltaTime <= 0) return;
    if (MouseLookComponent && MouseLookComponent->dzAiming) return;
    if (!weaponMesh || !playerMotorComponent || !aimRigComponent) return;
    const kit::PlayerMotor& motor = *playerMotorComponent;
    const kit::AimRig& aim = *aimRigComponent;
    const kit::PlayerCharacter& character = *playerCharacterComponent;
    const bool melee = meleeSwingDelay != 0;
    const float now = Time::time;
    const float sdt = Time::smoothDeltaTime;

    // Running wins over zoom, and a zoomed weapon that is reloading or has a melee swing delay
    // gets the walking bob.
    if (motor.canRun) rollBobAmt = sprintRollBob;
    else if (zoomed && !aim.reloading && !melee) rollBobAmt = zoomRollBob;
    else rollBobAmt = walkRollBob;
    rollSmoothSpeedAmt = melee && zoomed ? 0.2f : rollSmoothSpeed;

    // For fireRate seconds after a shot the extra roll is zero, overriding both the block and the
    // backstab roll.
    if (now - shootStartTime < fireRate) weapRollAmt = 0;
    else if (zoomIsBlock && zoomed) weapRollAmt = character.canBackstab ? backstabRoll : blockRoll;
    else weapRollAmt = character.canBackstab ? backstabRoll : 0;

    // Closes about 12% of the gap to the strafe input per frame at 60 frames a second.
    strafeSmoothed = Mathf::Lerp(strafeSmoothed, motor.inputX, sdt * 7);
    engine::Transform& mesh = weaponMesh->transform();
    // Measured from the model's roll to its neutral roll, so that rolling by it pulls the model back.
    rollNeutralAngle = Mathf::DeltaAngle(mesh.localEulerAngles().z, initialRollAngle + weapRollAmt);

    // Frame-rate scale: 1 at 60 frames a second, 2 at 30. With the model 10 degrees past neutral,
    // rollNeutralAngle is -10, and a smoothing speed of 0.2 gives a target of -2 at d = 1.
    const float d = sdt * 60;
    float target = d * (rollNeutralAngle * rollSmoothSpeedAmt);
    if (!zoomed || zoomIsBlock) {
        const float pivotRoll = aimPivotComponent ? aimPivotComponent->animOffsetTarg.z : 0.0f;
        target += d * (aim.side * rollSwayAmt) + d * pivotRoll - d * strafeSmoothed * strafeRoll +
                  d * (aim.horizontalBobOffset * -2.5f * rollBobAmt);
    } else {
        // Turning about the muzzle also shifts the mesh, so a plain zoom, which takes no sway or
        // bob, creeps it back to its initial position.
        mesh.SetLocalPosition(engine::Vector3::MoveTowards(mesh.localPosition(), weaponMeshInitalPos, sdt * 0.05f));
    }
    // A step for this frame, not an absolute angle: RotateAround below adds it to the model's
    // present roll.
    rollRot = Mathf::SmoothDampAngle(rollRot, target, rollVel, sdt, Mathf::Infinity, sdt);

    const engine::Transform* pivot = muzzleFlash ? muzzleFlash.get() : shotOrigin.get();
    if (!pivot) return;
    mesh.RotateAround(pivot->position(), pivot->forward(), rollRot);
}

void WeaponBehavior::LateUpdate() {
    if (!playerCharacterComponent || !mainCamTransform) {
        MissingRig("the late update");
        return;
    }
    const kit::PlayerCharacter& character = *playerCharacterComponent;
    const bool zoomed = character.zoomed;
    ScopeView(zoomed);
    // LaunchFinalKillBullet raises this flag; from then on the scope image and slider stay hidden
    // even while zoomed.
    if (Constants::headShotDetect) {
        if (character.zoomImage) character.zoomImage->SetActive(false);
        ZoomSlider(false);
    } else if (zoomed) {
        ZoomSlider(true);
    }
    AimTest();
    Roll(zoomed);
}

} // namespace game
