#pragma once
// The player's movement: a capsule on the physics world that walks, sprints, crouches and jumps on
// terrain and meshes, with gravity and grounding, driven by the input state. The weapon reads its
// stance and movement flags; while sprinting its fixed step asks the current weapon whether a
// reload should end the sprint.
#include "platform/engine/Collider.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace kit {

class WeaponInventory;
class AimRig;

class PlayerMotor : public engine::Behaviour {
    ENGINE_COMPONENT(PlayerMotor, engine::Behaviour)
public:
    // Tuning.
    float walkSpeed = 4;          // m/s
    float sprintSpeed = 7;        // m/s
    float crouchSpeed = 2;        // m/s
    float jumpSpeed = 5;          // m/s upward at take-off
    float gravity = 20;           // m/s²
    float slopeLimit = 45;        // degrees
    float stepOffset = 0.3f;      // m
    float standingCamHeight = 0.9f;  // camera height above the capsule centre standing, m
    float crouchingCamHeight = 0.45f;
    float crouchHeightFactor = 0.6f;  // capsule height while crouched, of standing
    bool forwardSprintOnly = true;    // sprint only while moving forward
    engine::Ref<engine::GameObject> visibleBody;  // carries the BodyModel
    engine::Ref<engine::Transform> cameraHolder;  // raised and lowered with the stance; may be null
    engine::Ref<engine::Transform> moveBasis;     // whose yaw steers the move; null: the main camera under the player, else this object
    // Layers the capsule stands on and is blocked by: all but "Ignore Raycast" (2) and the ragdolls (9), so
    // that a body left lying in a doorway or a gap between barriers never closes the way.
    int collisionMask = ~((1 << 2) | (1 << 9));
    float stanceChangeSpeed = 10;   // 1/s, exponential approach of midPos
    float airControl = 5;           // m/s² of steering while airborne

    // State the weapon and the rig read.
    float inputX = 0, inputY = 0;  // strafe and forward input, -1..1
    bool sprintActive = false;
    bool canRun = true;
    bool cancelSprint = false;
    bool sprintReload = false;
    bool moving = false;
    bool grounded = false;
    bool jumping = false;
    float fallingDistance = 0;  // m fallen since leaving the ground
    bool crouched = false;
    bool prone = false;
    bool proneRisen = false;
    float midPos = 0.9f;        // current camera height above the capsule centre
    bool hideWeapon = false;    // the weapon is lowered (the weapon sets it when it is out of ammunition)
    bool lowerGunForClimb = false;
    bool holdingObject = false;
    bool holdingBreath = false;  // head under water
    bool lowerGunForSwim = false;
    float playerHeightMod = 0;   // extra height over the default player, m
    engine::Ref<engine::CapsuleCollider> capsule;
    engine::Vector3 velocity{};

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    struct Sweep {
        bool hit = false;
        float distance = 0;   // free travel before the capsule touches
        engine::Vector3 normal{};
    };
    bool Ready();
    void ReadInput();
    void UpdateStance();
    void UpdateSprint();
    engine::Vector3 WishVelocity() const;
    /// The capsule swept from pos along dir (unit) up to dist; triggers and the player's own
    /// colliders (not tested at all) are passed through.
    Sweep Cast(engine::Vector3 pos, engine::Vector3 dir, float dist) const;
    /// Moves pos by delta, sliding along what it meets; steep surfaces count as walls when walls is set.
    engine::Vector3 Slide(engine::Vector3 pos, engine::Vector3 delta, bool walls) const;
    bool Walkable(engine::Vector3 normal) const;
    /// How far the capsule's bottom is below the walkable ground under its centre (0 when it is not).
    float SinkDepth(engine::Vector3 pos) const;
    void SetCapsuleHeight(bool crouch);
    engine::Vector3 CapsuleCentre(engine::Vector3 pos) const;

    WeaponInventory* Inventory();
    AimRig* Rig();

    bool broken_ = false;
    bool measured_ = false;  // the standing capsule has been read
    bool jumpRequested_ = false;
    bool crouchRequested_ = false;
    bool sprintRequested_ = false;
    float standHeight_ = 2, standCentreY_ = 0;
    float height_ = 2, centreY_ = 0;  // capsule in use, local
    float radius_ = 0.5f;
    float airTopY_ = -1e30f;  // highest point since leaving the ground
    engine::Ref<WeaponInventory> inventory_;
    engine::Ref<AimRig> aimRig_;
    bool rigSearched_ = false;  // the weapon inventory and aim rig were looked for
};

} // namespace kit
