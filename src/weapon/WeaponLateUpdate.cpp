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
#include "weapon/WeaponFrame.h"

namespace game {

using engine::Mathf;
using engine::Time;

namespace {

void SetChildActive(engine::Transform& parent, std::string_view name, bool on) {
    if (engine::Transform* child = parent.Find(name)) child->gameObject().SetActive(on);
}

void ScopeView(WeaponBehavior& w, bool zoomed) {
    engine::Transform* sniper = w.transform().Find("Sniper");
    if (!sniper) return;
    SetChildActive(*sniper, "ArmMeshes", !zoomed);
    SetChildActive(*sniper, "All", !zoomed);
    if (engine::PlayerPrefs::GetInt(Constants::gun2) == 1 && engine::PlayerPrefs::GetInt(Constants::gun3) == 1 &&
        Constants::gunSelected == 2)
        Constants::transparent = zoomed;
}

void ZoomSlider(bool on) {
    if (SceneUIManager* ui = SceneUIManager::instance.get()) ui->ZoomSliderActive(on);
}

void AimTest(WeaponBehavior& w) {
    const engine::Transform& cam = *w.mainCamTransform;
    if (!engine::Physics::Raycast(cam.position(), cam.forward(), w.hitEnemy, 1000)) {
        w.hitEnemy = {};
        return;
    }
    const engine::Collider* hit = w.hitEnemy.collider.get();
    if (!hit || !(hit->CompareTag("Flesh") || hit->CompareTag("Head"))) return;
    if (w.crossHair)
        if (auto* image = w.crossHair->GetComponent<engine::RawImage>()) image->color = engine::Color{1, 0, 0, 1};
    if (InputControl* in = InputControl::instance.get(); in && in->autoShoot) w.Fire();
}

void Roll(WeaponBehavior& w, bool zoomed) {
    if (!w.doWeaponRoll || Time::timeScale <= 0 || Time::deltaTime <= 0) return;
    if (w.MouseLookComponent && w.MouseLookComponent->dzAiming) return;
    if (!w.weaponMesh || !w.playerMotorComponent || !w.aimRigComponent) return;
    const kit::PlayerMotor& motor = *w.playerMotorComponent;
    const kit::AimRig& aim = *w.aimRigComponent;
    const kit::PlayerCharacter& character = *w.playerCharacterComponent;
    const bool melee = w.meleeSwingDelay != 0;
    const float now = Time::time;
    const float sdt = Time::smoothDeltaTime;

    if (motor.canRun) w.rollBobAmt = w.sprintRollBob;
    else if (zoomed && !aim.reloading && !melee) w.rollBobAmt = w.zoomRollBob;
    else w.rollBobAmt = w.walkRollBob;
    w.rollSmoothSpeedAmt = melee && zoomed ? 0.2f : w.rollSmoothSpeed;

    if (now - w.shootStartTime < w.fireRate) w.weapRollAmt = 0;
    else if (w.zoomIsBlock && zoomed) w.weapRollAmt = character.canBackstab ? w.backstabRoll : w.blockRoll;
    else w.weapRollAmt = character.canBackstab ? w.backstabRoll : 0;

    w.strafeSmoothed = Mathf::Lerp(w.strafeSmoothed, motor.inputX, sdt * 7);
    engine::Transform& mesh = w.weaponMesh->transform();
    // Measured from the model's roll to its neutral roll, so that rolling by it pulls the model back.
    w.rollNeutralAngle = Mathf::DeltaAngle(mesh.localEulerAngles().z, w.initialRollAngle + w.weapRollAmt);

    const float d = sdt * 60;
    float target = d * (w.rollNeutralAngle * w.rollSmoothSpeedAmt);
    if (!zoomed || w.zoomIsBlock) {
        const float pivotRoll = w.aimPivotComponent ? w.aimPivotComponent->animOffsetTarg.z : 0.0f;
        target += d * (aim.side * w.rollSwayAmt) + d * pivotRoll - d * w.strafeSmoothed * w.strafeRoll +
                  d * (aim.horizontalBobOffset * -2.5f * w.rollBobAmt);
    } else {
        mesh.SetLocalPosition(engine::Vector3::MoveTowards(mesh.localPosition(), w.weaponMeshInitalPos, sdt * 0.05f));
    }
    w.rollRot = Mathf::SmoothDampAngle(w.rollRot, target, w.rollVel, sdt, Mathf::Infinity, sdt);

    const engine::Transform* pivot = w.muzzleFlash ? w.muzzleFlash.get() : w.shotOrigin.get();
    if (!pivot) return;
    mesh.RotateAround(pivot->position(), pivot->forward(), w.rollRot);
}

} // namespace

void WeaponLateUpdate(WeaponBehavior& w) {
    if (!w.playerCharacterComponent || !w.mainCamTransform) {
        weaponframe::MissingRig(w, "the late update");
        return;
    }
    const kit::PlayerCharacter& character = *w.playerCharacterComponent;
    const bool zoomed = character.zoomed;
    ScopeView(w, zoomed);
    if (Constants::headShotDetect) {
        if (character.zoomImage) character.zoomImage->SetActive(false);
        ZoomSlider(false);
    } else if (zoomed) {
        ZoomSlider(true);
    }
    AimTest(w);
    Roll(w, zoomed);
}

} // namespace game
