/*
 * Keeps the view's yaw and pitch in rotationX and rotationY and updates them in two stages each
 * frame. The first applies the InputControl look values, recoil and limits, and publishes the
 * result as xQuaternion, yQuaternion, inputY and horizontalDelta. The second, skipped in third
 * person, adds the pad's turn and writes this object's own rotation. Pitch carries over between
 * frames in rotationY, while yaw is read back from the transform. A turn made from outside
 * therefore has to go through KeepAim, or the old pitch returns.
 */
#include "input/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/AutomationHooks.h"
#include "platform/engine/Codecs.h"
#include "platform/engine/Input.h"
#include "platform/engine/Rigidbody.h"
#include "platform/engine/Time.h"
#include "platform/engine/render/Camera.h"
#include "platform/kit/AimRig.h"
#include "platform/kit/CameraRig.h"

namespace game {

namespace {
// Pitched past straight up or down, the object's Euler angles read back with the yaw turned by 180
// degrees, and the next frame would take that yaw. However far one frame's drag overshoots the
// pitch limit, the applied pitch stops at the vertical.
constexpr float kVertical = 90;

// Euler angles read back as 0 to 360, so a pitch of 350 becomes -10; 180 and below stay as they
// are.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

constexpr float kDefaultFieldOfView = 60;   // degrees, when the look object has no camera or aim rig
constexpr float kDefaultSensitivity = 2;    // XSensitivity's default
constexpr float kLeastSensitivityScale = 0.2f;
} // namespace

// Degrees of turn per pad unit. From 2 upward the result is the sensitivity itself; below 2 it
// falls slowly on a log curve, so 0.2 still gives 2 * 0.8 = 1.6. Both branches give a scale of 1
// at exactly 2, so there is no step between them.
float PadTurn(float sensitivity, float fieldOfView, float normalFieldOfView) {
    // Written as a negated test so that NaN is caught too, along with 0 and negative values that
    // log10 cannot take.
    if (!(sensitivity > 0)) return 0;
    const float scale = sensitivity >= kDefaultSensitivity
                            ? sensitivity / kDefaultSensitivity
                            : std::max(kLeastSensitivityScale, 1 + std::log10(sensitivity / kDefaultSensitivity) / 5);
    // Zooming in slows the turn in proportion: a field of view of 30 against a normal 60 halves
    // it. A value of 0 or less on either side means no zoom factor and avoids a division by zero.
    const float zoom = normalFieldOfView > 0 && fieldOfView > 0 ? fieldOfView / normalFieldOfView : 1;
    return kDefaultSensitivity * scale * zoom;
}

void SmoothMouseLook::Describe(engine::ClassBuilder<SmoothMouseLook>& c) {
    c.field("InputComponent", &SmoothMouseLook::InputComponent, "InputControl on the player, found at Start")
        .field("playerObj", &SmoothMouseLook::playerObj, "the camera rig's player, found at Start")
        .field("sensitivity", &SmoothMouseLook::sensitivity, "4; degrees per lookX unit")
        .field("sensitivityAmt", &SmoothMouseLook::sensitivityAmt, "4; sensitivity from Start")
        .field("minimumX", &SmoothMouseLook::minimumX, "-360; degrees")
        .field("maximumX", &SmoothMouseLook::maximumX, "360; degrees")
        .field("minimumY", &SmoothMouseLook::minimumY, "-85; degrees")
        .field("maximumY", &SmoothMouseLook::maximumY, "85; degrees")
        .field("rotationX", &SmoothMouseLook::rotationX, "0; yaw, degrees")
        .field("rotationY", &SmoothMouseLook::rotationY, "0; pitch, degrees, positive up")
        .field("xQuaternion", &SmoothMouseLook::xQuaternion, "yaw with recoil about world up")
        .field("yQuaternion", &SmoothMouseLook::yQuaternion, "pitch with recoil about world left")
        .field("inputY", &SmoothMouseLook::inputY, "0; pitch with recoil, degrees")
        .field("horizontalDelta", &SmoothMouseLook::horizontalDelta, "0; degrees, -180..180")
        .field("smoothSpeed", &SmoothMouseLook::smoothSpeed, "0.35")
        .field("playerMovedTime", &SmoothMouseLook::playerMovedTime, "0")
        .field("originalRotation", &SmoothMouseLook::originalRotation, "parent's pitch and yaw at Start")
        .field("myTransform", &SmoothMouseLook::myTransform, "own transform, from Start")
        .field("recoilX", &SmoothMouseLook::recoilX, "0; pending yaw kick, degrees")
        .field("recoilY", &SmoothMouseLook::recoilY, "0; pending pitch kick, degrees")
        .field("dzAiming", &SmoothMouseLook::dzAiming, "false")
        .field("invertVerticalLook", &SmoothMouseLook::invertVerticalLook, "false")
        .field("thirdPerson", &SmoothMouseLook::thirdPerson, "false; the pad does not turn this object")
        .field("tpIdleCamRotate", &SmoothMouseLook::tpIdleCamRotate, "false")
        .field("XSensitivity", &SmoothMouseLook::XSensitivity, "2; degrees per pad unit per frame")
        .field("YSensitivity", &SmoothMouseLook::YSensitivity, "2; degrees per pad unit per frame")
        .field("clampVerticalRotation", &SmoothMouseLook::clampVerticalRotation, "true")
        .field("MinimumX", &SmoothMouseLook::MinimumX, "-90")
        .field("MaximumX", &SmoothMouseLook::MaximumX, "90")
        .field("MinimumY", &SmoothMouseLook::MinimumY, "-90")
        .field("MaximumY", &SmoothMouseLook::MaximumY, "90")
        .field("smooth", &SmoothMouseLook::smooth, "false")
        .field("smoothTime", &SmoothMouseLook::smoothTime, "5")
        .field("lockCursor", &SmoothMouseLook::lockCursor, "true")
        .field("m_CharacterTargetRot", &SmoothMouseLook::m_CharacterTargetRot, "own world rotation at Start")
        .field("m_CameraTargetRot", &SmoothMouseLook::m_CameraTargetRot, "unused")
        .field("m_cursorIsLocked", &SmoothMouseLook::m_cursorIsLocked, "true; unused");
}

ENGINE_REGISTER(SmoothMouseLook) { SmoothMouseLook::Describe(c); }

// fmod keeps the sign, so 370 becomes 10 and -370 becomes -10 before the clamp. Its result stays
// inside -360 to 360, so the default yaw limits wrap the angle and never stop it.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
    return engine::Mathf::Clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::Awake() {
    instance = this;
    active = this;
}

void SmoothMouseLook::OnEnable() {
    // The automation driver's `aim` turns the view directly; keep it rather than snap back.
    aimListener_ = engine::AutomationHooks::AddAimListener([this](float, float) { KeepAim(); });
}

void SmoothMouseLook::OnDisable() {
    // The listener captured this, so it has to go before the component does.
    engine::AutomationHooks::Remove(aimListener_);
    aimListener_ = 0;
}

// Follows main camera, camera rig, player and InputControl in turn; a gap anywhere leaves
// InputComponent null, which Update accepts.
void SmoothMouseLook::Start() {
    engine::Camera* cam = engine::Camera::main();
    kit::CameraRig* rig = cam ? cam->GetComponent<kit::CameraRig>() : nullptr;
    playerObj = rig ? rig->playerObj.get() : nullptr;
    InputComponent = playerObj ? playerObj->GetComponent<InputControl>() : nullptr;

    // Keeps physics from turning the body against the rotation that Update writes.
    if (auto* body = GetComponent<engine::Rigidbody>()) body->SetFreezeRotation(true);

    myTransform = &transform();
    const engine::Transform* parent = transform().parent();
    const engine::Vector3 e = parent ? parent->eulerAngles() : engine::Vector3::zero();
    originalRotation = engine::Quaternion::Euler(e.x, e.y, 0);

    // Update uses this copy, so a change to sensitivity after Start has no effect there.
    sensitivityAmt = sensitivity;
    m_CharacterTargetRot = transform().rotation();
}

void SmoothMouseLook::Update() {
    using engine::Input;
    using engine::Mathf;
    using engine::Quaternion;
    using engine::Time;
    using engine::Vector3;

    // The pad turn below has no time factor of its own, so without this return the view would
    // still turn while the game is paused.
    if (Time::timeScale <= 0 || Time::smoothDeltaTime <= 0) return;

    // Kit look values. Without an input state (no camera rig, no player) the look deltas read 0.
    const InputControl* input = InputComponent.get();
    const float lookX = input ? input->lookX : 0;
    const float lookY = input ? input->lookY : 0;
    const float scale = sensitivityAmt * Time::timeScale;

    // Holds the old yaw for now; after the clamp it becomes the signed shortest turn, so 359 to 1
    // reads as 2 and not -358.
    horizontalDelta = rotationX;
    if (!dzAiming) rotationX += lookX * scale;
    // A kick bigger than the room left to the limit is folded in at once.
    if (maximumY - lookY * scale < recoilY) {
        rotationY += recoilY;
        // The kick is now part of rotationY; left pending, it would be added a second time below.
        recoilY = 0;
    }
    if (maximumX - lookX * scale < recoilX) {
        rotationX += recoilX;
        recoilX = 0;
    }
    rotationX = ClampAngle(rotationX, minimumX, maximumX);
    // The limits move by the pending kick so that the sum stays in range: with recoilY at 5 and a
    // maximum of 85, rotationY stops at 80 and inputY at 85.
    rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
    inputY = rotationY + recoilY;
    xQuaternion = Quaternion::AngleAxis(rotationX + recoilX, Vector3::up());
    yQuaternion = Quaternion::AngleAxis(rotationY + recoilY, -Vector3::right());
    horizontalDelta = Mathf::DeltaAngle(horizontalDelta, rotationX);

    // The quaternions and deltas above are already up to date at this point; the transform stays
    // untouched.
    if (thirdPerson) return;

    // The pad turns the view: yaw from the object's own yaw, pitch accumulated and clamped next frame.
    engine::Transform& t = transform();
    float fov = kDefaultFieldOfView, normalFov = kDefaultFieldOfView;
    if (const auto* cam = GetComponent<engine::Camera>()) fov = cam->fieldOfView;
    if (const auto* rig = GetComponent<kit::AimRig>()) normalFov = rig->normalFOV;
    // Replaces the yaw computed above, so the lookX turn stays in xQuaternion and horizontalDelta
    // and is not added to this object on top of the pad's.
    rotationX = t.localEulerAngles().y + Input::GetAxis("Mouse X") * PadTurn(XSensitivity, fov, normalFov);
    rotationY += Input::GetAxis("Mouse Y") * PadTurn(YSensitivity, fov, normalFov);
    // Positive Euler x looks down, hence the minus sign. A drag of 10 from a pitch of 84 gives 94,
    // is applied as 90, and the next frame's clamp brings it back to 85.
    t.SetLocalEulerAngles({-Mathf::Clamp(rotationY, -kVertical, kVertical), rotationX, 0});
}

// Reverses the sign used when the angles are written: a local x of 350 is read as -10 and stored
// as a pitch of 10.
void SmoothMouseLook::KeepAim() {
    const engine::Vector3 e = transform().localEulerAngles();
    rotationY = -Signed(e.x);
    rotationX = e.y;
}

} // namespace game
