#pragma once
// A simulated body. The colliders on its object and on descendants without their own Rigidbody
// form one compound shape. Dynamic bodies write their pose to the Transform after each step;
// kinematic bodies follow the Transform (or MovePosition/MoveRotation).
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// Bits of Rigidbody::constraints. Axes are world axes.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
    ENGINE_COMPONENT(Rigidbody, Component)
public:
    float mass = 1.0f;         // kg, above 0
    float drag = 0.0f;         // linear damping, 1/s
    float angularDrag = 0.05f; // 1/s
    bool useGravity = true;
    bool isKinematic = false;
    float maxAngularVelocity = 7.0f;  // rad/s
    int constraints = FreezeNone;     // RigidbodyConstraints bits
    /// Kinetic energy per kilogram (J/kg) below which a body at rest for two seconds goes to sleep;
    /// a sleeping body costs nothing until something touches it or a force wakes it.
    float sleepThreshold = 0.005f;

    ~Rigidbody() override;

    bool freezeRotation() const { return (constraints & FreezeRotation) == FreezeRotation; }
    void SetFreezeRotation(bool on) { constraints = on ? (constraints | FreezeRotation) : (constraints & ~FreezeRotation); }

    /// Velocity of the centre of mass, m/s.
    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    /// rad/s, world axes.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 w);
    /// Pose of the object as the body holds it (the Transform's until the body exists).
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 worldCenterOfMass() const;

    /// Force in newtons (Force), or m/s² (Acceleration), or N·s (Impulse), or m/s (VelocityChange).
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// The same in the object's local axes.
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point, which also turns the body.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// Kinematic: moves there during the next step (pushing what is in the way). Dynamic: teleports.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnActiveAndEnabledChanged(bool now) override;

private:
    friend class Physics;
    friend struct PhysicsInternal;
    friend class Joint;
    btRigidBody* EnsureBody() const;

    btRigidBody* body_ = nullptr;
    btCompoundShape* compound_ = nullptr;
    std::vector<Collider*> colliders_;  // compound children and colliders that follow this body
    Vector3 com_{};                     // centre of mass in the object's rotated frame
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    float builtMass_ = -1.0f;
    bool builtKinematic_ = false;
    // Settings last handed to Bullet, so a step re-applies only what changed.
    struct Applied {
        float drag = -1, angularDrag = -1, step = -1, sleepThreshold = -1;
        int constraints = -1;
        bool useGravity = false;
        Vector3 gravity{};
    } applied_;
    bool registered_ = false;
    bool pending_ = false;
    bool structureDirty_ = false;  // children added or removed
    bool posesDirty_ = false;      // a child moved relative to the body
    uint32_t syncedVersion_ = 0;
    int listIndex_ = -1;
};

} // namespace engine
