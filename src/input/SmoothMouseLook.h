#pragma once
// Turns the player's view. It sits on the view object under the player and sets that object's local
// rotation every frame from the on-screen look pad. Alongside it keeps the character kit's look
// values (yaw and pitch with pending recoil, their rotations, this frame's yaw change), computed from
// the input state's lookX and lookY; the weapon kick writes recoilX and recoilY, the aim rig
// sensitivityAmt, the scope-sensitivity control XSensitivity and YSensitivity.
#include "input/InputControl.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/kit/LookState.h"

namespace game {

/// Degrees the look pad turns the view per unit of pad axis. The sensitivity counts linearly from
/// the default 2 up; below it each factor of ten turns a drag a fifth less far (0.02, the scope
/// toggle's value, turns it 0.6 as far), so every value the toggle stores stays aimable. The turn
/// then shrinks with the field of view, so a magnified scope turns as finely as it shows.
float PadTurn(float sensitivity, float fieldOfView, float normalFieldOfView);

class SmoothMouseLook : public kit::LookState {
    ENGINE_COMPONENT(SmoothMouseLook, kit::LookState)
public:
    /// The scene's look control, set when the component is created.
    static inline engine::Ref<SmoothMouseLook> instance;

    /// angle's remainder of a division by 360 (sign of angle, so in (-360, 360)), clamped to min..max.
    static float ClampAngle(float angle, float min, float max);

    // Kit look values, degrees.
    // sensitivity (designer; base for lookX and lookY) and sensitivityAmt (in use: sensitivity from
    // Start, the aim rig scales it while zoomed) are kit::LookState's.
    float minimumX = -360, maximumX = 360;  // yaw limits of rotationX
    float minimumY = -85, maximumY = 85;    // pitch limits of rotationY
    float rotationX = 0;  // yaw
    float rotationY = 0;  // pitch, positive looks up
    engine::Quaternion xQuaternion;  // rotationX + recoilX about world up
    engine::Quaternion yQuaternion;  // rotationY + recoilY about world left
    float inputY = 0;           // pitch with recoil
    float horizontalDelta = 0;  // signed yaw change during this frame's kit update
    float smoothSpeed = 0.35f;
    float playerMovedTime = 0;
    engine::Quaternion originalRotation;  // parent's pitch and yaw at Start, roll 0
    engine::Ref<engine::Transform> myTransform;
    float recoilX = 0, recoilY = 0;  // pending kick, added by the weapon
    bool dzAiming = false;           // dead-zone aiming: the yaw does not follow lookX
    bool invertVerticalLook = false;
    bool thirdPerson = false;  // the pad does not turn this object
    bool tpIdleCamRotate = false;

    // Pad-driven rotation, degrees per pad unit per frame.
    float XSensitivity = 2, YSensitivity = 2;
    bool clampVerticalRotation = true;
    float MinimumX = -90, MaximumX = 90, MinimumY = -90, MaximumY = 90;
    bool smooth = false;
    float smoothTime = 5;
    bool lockCursor = true;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    /// Registers the fields, private ones included.
    static void Describe(engine::ClassBuilder<SmoothMouseLook>& c);

private:
    void KeepAim();

    engine::Ref<InputControl> InputComponent;  // on the player object
    engine::Ref<engine::GameObject> playerObj;  // from the camera rig on the main camera
    engine::Quaternion m_CharacterTargetRot;    // own world rotation at Start
    engine::Quaternion m_CameraTargetRot;
    bool m_cursorIsLocked = true;
    int aimListener_ = 0;
};

} // namespace game
