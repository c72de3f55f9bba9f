// Spread of each pellet and the kick of each shot.
#include "input/SmoothMouseLook.h"
#include "platform/engine/Random.h"
#include "platform/kit/CameraRig.h"
#include "platform/kit/PlayerCharacter.h"
#include "platform/kit/PlayerMotor.h"
#include "weapon/WeaponBehavior.h"

namespace game {

using engine::Mathf;
using engine::Random;
using engine::Vector3;

// Picks a random sideways and vertical offset in the weapon's local space and turns the result to
// world space. The offsets are tangents of the angle, so the vector is slightly longer than 1 and
// is not normalized. The unscaled spread is also left in shotSpreadAmt.
Vector3 WeaponBehavior::SprayDirection() {
    const kit::PlayerMotor* motor = playerMotorComponent.get();
    const bool zoomed = playerCharacterComponent && playerCharacterComponent->zoomed;
    const float crouch = motor && motor->crouched ? 0.75f : 1.0f;
    const bool selectableSemi = fireModeSelectable && semiAuto;
    float base;
    // Zoom tightens the spread only for weapons without a swing delay. With shotSpread 0.06, a
    // zoomed weapon switched to semi-automatic gets 0.012, and crouching brings it to 0.009.
    if (zoomed && meleeSwingDelay == 0) base = selectableSemi ? shotSpread / 5 : shotSpread / 3;
    else base = selectableSemi ? shotSpread * 0.5f : shotSpread;
    shotSpreadAmt = crouch * base;

    float growth = 1;
    if (useRecoilIncrease) {
        // Up to shotsBeforeRecoil the factor is a flat 1.2, then it climbs with each shot. With a
        // threshold of 4 and aimDirRecoilIncrease 2, the sixth shot gives 3 to the power 0.6,
        // about 1.93. A larger aimDirRecoilIncrease slows the growth.
        growth = bulletsJustFired > shotsBeforeRecoil
                     ? Mathf::Pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1), 1.2f / aimDirRecoilIncrease)
                     : 1.2f;
    }
    const float u1 = Random::value();
    const float u2 = Random::value();
    // A square of tangents, not a disc: the forward component stays 1.
    const Vector3 local(growth * shotSpreadAmt * (1 - 2 * u1), growth * shotSpreadAmt * (1 - 2 * u2), 1);
    return myTransform ? myTransform->TransformDirection(local) : local;
}

// Turns the camera at once by a part of a random kick, then adds the lasting climb to the mouse
// look's recoil. In third person neither happens.
void WeaponBehavior::WeaponKick() {
    if (cameraRigComponent && cameraRigComponent->thirdPersonActive) return;
    if (!mainCamTransform) return;
    const kit::PlayerMotor* motor = playerMotorComponent.get();
    const bool zoomed = playerCharacterComponent && playerCharacterComponent->zoomed;
    const bool prone = motor && motor->prone;
    const bool crouched = motor && motor->crouched;
    SmoothMouseLook* look = MouseLookComponent.get();
    const bool dzAiming = look && look->dzAiming;

    // Lying prone steadies the weapon as much as zooming does.
    if ((zoomed || prone) && meleeSwingDelay == 0) {
        kickUpAmt = kickUp;
        kickSideAmt = kickSide;
        kickRollAmt = kickRoll;
    } else {
        kickRollAmt = 0.5f * kickRoll;
        // Hip fire kicks harder than aimed fire, crouch-walking harder still.
        const float f = crouched && (horizontal != 0 || vertical != 0) ? 2.75f : 1.75f;
        kickUpAmt = f * kickUp;
        kickSideAmt = f * kickSide;
    }

    // Hip fire with kickUp 2 gives kickUpAmt 3.5 and k between 5.25 and 7; the Slerp below applies
    // a tenth of that, roughly half a degree or a little more.
    const float s = Random::Range(-2 * kickSideAmt, 2 * kickSideAmt);
    const float k = Random::Range(1.5f * kickUpAmt, 2 * kickUpAmt);
    if (!dzAiming) {
        const float w = Random::value();
        // Draws from the outer half of the range on either side, so for a nonzero kickRollAmt the
        // roll is always visible: its size is 0.75 to 1.5 times that amount.
        const float r = w <= 0.5f ? Random::Range(-kickRollAmt, -0.5f * kickRollAmt)
                                  : Random::Range(0.5f * kickRollAmt, kickRollAmt);
        randZkick = 1.5f * r;
    }

    engine::Transform& cam = *mainCamTransform;
    const Vector3 e = cam.localEulerAngles();
    kickRotation = engine::Quaternion::Euler(e - Vector3(k, s, 0));
    // The camera rig turns it back; the kick only ever pushes.
    cam.SetLocalRotation(engine::Quaternion::Slerp(cam.localRotation(), kickRotation, 0.1f));

    float v = 1;
    if (useRecoilIncrease) {
        // Prone wins over the shot count, so a long burst fired lying down doesn't grow its climb.
        if (prone) v = 0.5f;
        else if (bulletsJustFired > shotsBeforeRecoil)
            v = Mathf::Pow(static_cast<float>(bulletsJustFired - shotsBeforeRecoil + 1), 1.2f / viewKickIncrease);
        else v = 1.2f;
    }

    if (!useViewClimb || dzAiming || !look) return;
    const bool climbUp = viewClimbUp > 0;
    const bool climbSide = viewClimbSide > 0 || viewClimbRight > 0;
    if (useRecoilIncrease) {
        // Reuses this shot's k, so a harder kick also climbs more. With v 1.2, k 6 and viewClimbUp
        // 1 it adds 0.15; without the recoil increase the same shot adds 0.75.
        if (climbUp) look->recoilY += (v / 6) * (k * 0.125f * viewClimbUp);
        if (climbSide) look->recoilX += (v * 0.5f) * (viewClimbRight + s * 0.25f * viewClimbSide);
    } else {
        if (climbUp) look->recoilY += k * 0.125f * viewClimbUp;
        if (climbSide) look->recoilX += viewClimbRight + s * 0.25f * viewClimbSide;
    }
}

} // namespace game
