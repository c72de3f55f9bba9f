/*
 * Eases the camera's field of view and sets the look sensitivity each frame from the player's zoom
 * state and current weapon. Start looks up the player and the look control; Update retries only
 * the look control, then reads the weapon afresh, so a weapon change takes effect on the next
 * frame.
 */
#include "platform/kit/AimRig.h"

#include <cmath>

#include "platform/engine/Codecs.h"
#include "platform/engine/Time.h"
#include "platform/kit/AimPivot.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/LookState.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/Weapon.h"
#include "platform/kit/WeaponInventory.h"

namespace kit {

ENGINE_REGISTER(AimRig) {
    c.field("camera", &AimRig::camera, "null: the main camera")
        .field("normalFOV", &AimRig::normalFOV, "60; degrees, scope down")
        .field("zoomSpeed", &AimRig::zoomSpeed, "10; 1/s, exponential approach of the field of view")
        .field("reloading", &AimRig::reloading, "false; a reload is running (the weapon writes it)")
        .field("climbMove", &AimRig::climbMove, "0; gun-lowering offset while climbing")
        .field("side", &AimRig::side, "0; sideways sway, -1..1")
        .field("horizontalBobOffset", &AimRig::horizontalBobOffset, "0; sideways bob")
        .field("playerCharacter", &AimRig::playerCharacter, "null: found above this object or through the camera rig")
        .field("mouseLook", &AimRig::mouseLook, "null: the player's look control");
}

namespace {
constexpr float kFovSnap = 0.01f;  // degrees; closer than this the approach is finished
}

void AimRig::FindRig() {
    // References already set are kept; each later source is tried only while the one before it
    // found nothing.
    if (!playerCharacter) playerCharacter = GetComponentInParent<PlayerCharacter>();
    if (!playerCharacter) {
        if (engine::Camera* cam = engine::Camera::main())
            if (auto* rig = cam->GetComponent<CameraRig>(); rig && rig->playerObj)
                playerCharacter = rig->playerObj->GetComponent<PlayerCharacter>();
    }
    if (!mouseLook && playerCharacter) mouseLook = playerCharacter->mouseLook;
    if (!mouseLook) mouseLook = LookState::active;
}

Weapon* AimRig::CurrentWeapon() const {
    const PlayerCharacter* pc = playerCharacter.get();
    const WeaponInventory* inv = pc ? pc->weaponInventory.get() : nullptr;
    return inv ? inv->CurrentWeapon() : nullptr;
}

void AimRig::Start() { FindRig(); }

void AimRig::Update() {
    if (!mouseLook) mouseLook = LookState::active;
    const PlayerCharacter* pc = playerCharacter.get();
    const Weapon* weapon = CurrentWeapon();
    // Includes the null tests for pc and weapon, so the zoomed branches below dereference both
    // without testing again.
    const bool zoomed = pc && pc->zoomed && weapon;

    if (engine::Camera* cam = camera ? camera.get() : engine::Camera::main()) {
        float target = normalFOV;
        if (zoomed) {
            const AimPivot* pivot = pc->aimPivot.get();
            target = pivot && pivot->deadzoneZooming ? weapon->zoomFOVDz : weapon->zoomFOV;
        }
        // The exponential makes the approach independent of frame rate. At zoomSpeed 10 and a
        // 0.016 s frame k is about 0.148, so going from 60 toward 40 the first step lands near 57.
        const float k = 1 - std::exp(-zoomSpeed * engine::Time::deltaTime);
        cam->fieldOfView += (target - cam->fieldOfView) * k;
        // The approach only ever covers a share of the gap, so the last hundredth of a degree is
        // closed here.
        if (std::fabs(target - cam->fieldOfView) < kFovSnap) cam->fieldOfView = target;
    }
    if (LookState* look = mouseLook.get())
        look->sensitivityAmt = zoomed ? look->sensitivity * weapon->zoomSensitivity : look->sensitivity;
}

} // namespace kit
